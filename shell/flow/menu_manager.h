// VarivAdovovOzozu::UI::MenuManager: the game's screen flow over the menu stack. It is the menu
// manager that the game context makes at start-up and hands the game to.
//
// Every change of screen is a short list of steps put into a first-in, first-out queue and run
// one at a time: a step ends when its menu transition, level load or unload, delay or custom
// work reports back, and only then does the next one start. The flow is busy from the first step
// of a list until the queue runs empty; the recipes that screens start do nothing while it is
// busy, so taps during a transition cannot interleave two flows. A step the stack refuses, a
// step that fails and a step of an unknown type are logged and skipped: the flow always goes on.
//
// Levels are loaded through an exchangeable level loader; the default one loads the active
// catalogue's level asset and makes a level player for it. At a level's end a win is merged into
// the saved progress and saved; after the level's menu delay the flow opens the next level or the
// game-over screen, or restarts a lost level. An end that comes while the flow is busy or the top
// menu still moves waits until the flow can carry it out.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/any.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/level_set.h"
#include "shell/context/base_level_player.h"
#include "shell/menus/menu_manager.h"

class AGameContext;
class GameHud;
class GameOverMenu;
class MainMenu;
class PauseMenu;

namespace VarivAdovovOzozu::UI {

class MenuManager : public ::UI::MenuManager {
public:
    enum class Operation { open = 0, close = 1, popUntil = 2 };
    enum class ActionType {
        MainMenu = 0,
        LevelSelect = 1,
        Hud = 2,
        Level = 3,
        Market = 4,
        Pause = 5,
        TimeScale = 6,
        Loading = 7,
        Null = 8,
        GameOver = 9,
        Delay = 10,
        CustomMenu = 11,
        CustomAction = 12,
    };

    /// One queued step.
    struct Action {
        using CustomStep = engine::Action<const Action&>;

        Operation operation = Operation::open;
        ActionType type = ActionType::Null;
        /// No transition animation.
        bool immediate = false;
        /// The seconds of a Delay step.
        float param1 = 0.0f;
        /// Read by no step.
        engine::Ref<BaseMenu> customMenu;
        /// The load arguments of a Level step, the menu of a CustomMenu step, free data of a
        /// CustomAction step.
        engine::Any data;
        /// The work of a CustomAction step; it ends the step by calling ConsumeQueue.
        CustomStep customAction;

        Action() = default;
        Action(Operation operation, ActionType type, bool immediate = false, engine::Any data = {});
        /// A CustomAction step.
        explicit Action(CustomStep customAction, engine::Any data = {});
        /// A Delay step of `duration` seconds of real time.
        static Action DelayAction(float duration);
        /// "(" operation " , " type ")", e.g. "(open , Loading)".
        std::string ToString() const;
    };

    /// What the end of a level left: the stored result before, this play's, and the merged one
    /// stored after a win (none after a loss).
    struct LevelEndResults {
        const std::shared_ptr<LevelResult>& OldResult() const { return _oldResult; }
        void SetOldResult(std::shared_ptr<LevelResult> result) { _oldResult = std::move(result); }
        const std::shared_ptr<LevelResult>& NewResult() const { return _newResult; }
        void SetNewResult(std::shared_ptr<LevelResult> result) { _newResult = std::move(result); }
        const std::shared_ptr<LevelResult>& MergedResult() const { return _mergedResult; }
        void SetMergedResult(std::shared_ptr<LevelResult> result) {
            _mergedResult = std::move(result);
        }
        void Clear();

    private:
        std::shared_ptr<LevelResult> _oldResult;
        std::shared_ptr<LevelResult> _newResult;
        std::shared_ptr<LevelResult> _mergedResult;
    };

    /// What the flow keeps of the level being played.
    class CurrentLevelInfo {
    public:
        LevelEndResults results;
        /// This level's own game-over and pause screens, or none.
        engine::Ref<GameOverMenu> gameOverMenu;
        engine::Ref<PauseMenu> pauseMenu;

        /// The end of this level has been handled.
        bool Handled() const { return _handled; }
        void SetHandled(bool handled) { _handled = handled; }
        /// Empties the results and clears Handled.
        void OnLevelLoad();
        /// Empties the results and the level's own screens (Handled stays).
        void OnLevelUnload();

    private:
        bool _handled = false;
    };

    /// Loads and unloads the levels the flow plays.
    class ILevelLoader {
    public:
        using OnLoad = engine::Delegate<void(engine::Ref<BaseLevelPlayer<>>)>;
        using OnUnload = engine::Delegate<void()>;

        virtual ~ILevelLoader() = default;
        virtual engine::Ref<BaseLevelPlayer<>> CurrentPlayer() const = 0;
        virtual void SetCurrentPlayer(const engine::Ref<BaseLevelPlayer<>>& player) = 0;
        virtual void Activate(const engine::Ref<MenuManager>& manager) = 0;
        virtual void Deactivate() = 0;
        /// Loads level `id` and calls `onLoad` once: with the level's player after the level
        /// started, or with none when the level could not be loaded.
        virtual void LoadLevel(ALevelSet::ID id, OnLoad onLoad, engine::Any loadParameters) = 0;
        /// Destroys the current level and calls `onUnload` once afterwards.
        virtual void UnloadLevel(OnUnload onUnload) = 0;
    };

    class DefaultLevelLoader;

    using PlayerCreated = engine::Action<engine::Ref<MenuManager>, engine::Ref<LevelPlayer>>;
    using StepStarted = engine::Action<engine::Ref<MenuManager>, const Action&>;

    ::UI::MenuManager::MenuReference gameHud;
    ::UI::MenuManager::MenuReference pauseMenu;
    /// Shown outside the stack; may be unset.
    ::UI::MenuManager::MenuReference loadingMenu;
    /// May be unset.
    ::UI::MenuManager::MenuReference gameOverMenu;
    /// May be unset.
    ::UI::MenuManager::MenuReference mainMenu;
    ::UI::MenuManager::MenuReference levelSelectMenu;
    /// May be unset.
    ::UI::MenuManager::MenuReference marketMenu;
    /// The level loader when it is an ILevelLoader.
    engine::Ref<engine::Component> levelLoaderComponent;
    /// Raised right after the loader made a level player, before the player loads its level.
    PlayerCreated onPlayerCreated;
    /// Raised as each step starts, with the step.
    StepStarted onStepStarted;

    MenuManager();
    ~MenuManager() override;

    /// The loader's current player as a level player.
    engine::Ref<LevelPlayer> CurrentLevel() const override;
    /// Keeps the context (InvalidCastException when it is no AGameContext), makes the menus,
    /// then plays a level already placed in the scene (test mode) or starts the flow: the main
    /// menu when there is one, else the next level to play.
    void StartGame(const engine::Ref<BaseGameContext<>>& context, bool& testMode) override;

    /// The screens of the flow; a game may override them to supply its own.
    virtual engine::Ref<BaseMenu> PrepareLevelSelectMenu();
    virtual engine::Ref<GameHud> PrepareGameHud(const engine::Ref<BaseLevelPlayer<>>& player);
    virtual engine::Ref<PauseMenu> PreparePauseMenu(const engine::Ref<BaseLevelPlayer<>>& player,
                                                    const engine::Ref<PauseMenu>& pm);
    virtual engine::Ref<MainMenu> PrepareMainMenu();

    engine::Ref<BaseLevelPlayer<>> CurrentPlayer() const;
    const engine::Ref<GameHud>& CurrentHud() const { return _currentHud; }
    void SetCurrentHud(const engine::Ref<GameHud>& hud) { _currentHud = hud; }
    ALevelSet::ID LastOpenedId() const { return _lastId; }
    /// The level the next open Level step loads.
    ALevelSet::ID NextId() const { return _id; }
    const engine::Ref<AGameContext>& Context() const { return _gameContext; }
    /// A copy of the current level's results.
    LevelEndResults CurrentResults() const { return _currentLevelInfo.results; }
    /// The level's own game-over screen, else the existing instance of gameOverMenu (none
    /// before it was made). InvalidCastException when that is no GameOverMenu.
    engine::Ref<GameOverMenu> CurrentGameOverMenu() const;
    /// The active level loader; it must outlive its use by the flow.
    ILevelLoader* LevelLoader() const { return _levelLoader; }
    /// Deactivates the old loader and activates `loader`; nothing when it is the same.
    void SetLevelLoader(ILevelLoader* loader);
    /// Whether a step list is running.
    bool IsBusy() const { return _isBusy; }

    /// Opens level `id` behind the loading screen, with `hud` (a GameHud or none:
    /// InvalidCastException otherwise) as the in-game display and the level's own game-over
    /// and pause screens. False while the flow is busy.
    [[nodiscard]] bool TryOpenLevel(ALevelSet::ID id, const engine::Ref<BaseMenu>& hud,
                                    const engine::Ref<GameOverMenu>& gameOverMenu,
                                    const engine::Ref<PauseMenu>& pauseMenu, engine::Any args);
    /// The same with the in-game display of the flow and no screens or arguments of the level.
    [[nodiscard]] bool TryOpenLevel(ALevelSet::ID id);
    /// Replays the last opened level; `args` reach its player when they are a
    /// LevelPlayer::Args dictionary. False while the flow is busy.
    bool LevelRestart(engine::Any args);
    /// Stops game time and opens the pause screen; false unless `gameHud` is the top and ready.
    bool PauseGame(const engine::Ref<BaseMenu>& gameHud);
    /// From the game to the main menu, the level unloaded.
    void GameToMenu(const engine::Ref<BaseMenu>& menu);
    /// From a finished level to the next level to play.
    void OpenNextLevel(const engine::Ref<BaseMenu>& menu);
    void PauseMenuContinue(const engine::Ref<PauseMenu>& menu);
    void MainMenuPlayAction(const engine::Ref<MainMenu>& menu);
    void MainMenuToLevelSelect(const engine::Ref<MainMenu>& menu);
    void MainMenuToMarket(const engine::Ref<MainMenu>& menu);
    void LevelMenuBack(const engine::Ref<BaseMenu>& menu);
    void MarketToMain(const engine::Ref<BaseMenu>& market);
    /// Closes `menu` when it is the top and ready; false otherwise.
    bool TryPopMenu(const engine::Ref<BaseMenu>& menu);

    /// Calls `action` at once when the flow is idle, else when the queue next runs empty.
    void NotifyWhenAvailable(engine::Action<>::Handler action);
    /// `m` is the top of the stack (none for an empty stack), none or Open, and the flow is idle.
    bool IsTopAndReady(const engine::Ref<BaseMenu>& m) const;
    /// The active catalogue's linear index of the last opened level.
    [[nodiscard]] bool TryGetLastOpenedLinearIndex(int32_t& index) const;
    /// The next level to load becomes the progress record's next level to play.
    void UpdateNextLevelToPlay();

    /// Asks the stack for `op` on `menu` (animated unless `immediate`), the step ending with
    /// the transition; false when the stack refuses or an open has no menu.
    [[nodiscard]] bool HandleMenuAction(const engine::Ref<BaseMenu>& menu, Operation op,
                                        bool immediate);
    /// Starts the next step when none runs (a running custom step counts as ended by this
    /// call); with an empty queue the flow becomes idle and the waiting callbacks run.
    void ConsumeQueue(const engine::Ref<::UI::MenuManager>& obj = {});
    /// Starts step `a` (the flow becomes busy).
    void ExecuteAction(const Action& a);
    /// Puts `a` at the end of the queue; it starts when the steps before it ended.
    void Enqueue(Action a);

    void Awake() override;
    /// Drops the steps not yet started; the screens go with the flow.
    void OnDestroy() override;

private:
    [[nodiscard]] bool HandleMenuAction(const engine::Ref<BaseMenu>& menu, Operation op,
                                        bool immediate, TransitionEnd onEnd);
    /// Ends step number `step` when it is the running one and starts the next.
    void EndStep(uint32_t step);
    /// A transition-end callback that ends step number `step`.
    ::UI::MenuManager::TransitionEnd StepEnd(uint32_t step);
    /// Logs that `a` was not carried out and ends it.
    void NotHandled(const Action& a, uint32_t step);
    void RunStep(const Action& a, uint32_t step);
    void RunMenuStep(const Action& a, uint32_t step, const engine::Ref<BaseMenu>& menu);
    void OpenLevel(const Action& a, uint32_t step);
    void CloseLevel(uint32_t step);
    void ToggleLoading(const Action& a, uint32_t step);
    engine::Coroutine Delay(float seconds, uint32_t step);

    void OnLevelLoaded(const engine::Ref<BaseLevelPlayer<>>& player, uint32_t step);
    void OnLevelFinished(engine::Ref<BaseLevelPlayer<>> player,
                         BaseLevelPlayer<>::LevelFinishParams params);
    void FinishLevel();
    /// Runs FinishLevel again once the flow is idle and the top menu is ready.
    void DeferFinish();
    engine::Coroutine FinishWhenTopReady();

    engine::Ref<BaseMenu> PrepareMarket();
    engine::Ref<GameOverMenu> PrepareGameOver(const engine::Ref<GameOverMenu>& gm);
    /// The catalogue of the game context; none when there is none.
    engine::Ref<ALevelSet> Catalogue() const;
    engine::Ref<MenuManager> Self() { return engine::RefTo(this); }

    engine::Ref<AGameContext> _gameContext;
    ILevelLoader* _levelLoader = nullptr;
    std::unique_ptr<DefaultLevelLoader> _defaultLoader;
    std::vector<::UI::MenuManager::MenuReference*> _allMenus;
    engine::Ref<GameHud> _currentHud;
    CurrentLevelInfo _currentLevelInfo;
    ALevelSet::ID _id;
    ALevelSet::ID _lastId;
    std::deque<Action> _queue;
    bool _isBusy = false;
    engine::Action<> _onAvailable;
    // The running step: its number, its type, and whether it has not yet ended.
    uint32_t _step = 0;
    ActionType _stepType = ActionType::Null;
    bool _stepRunning = false;
    bool _going = false;

    REFLECT_DERIVED(VarivAdovovOzozu::UI::MenuManager, ::UI::MenuManager, gameHud, pauseMenu,
                    loadingMenu, gameOverMenu, mainMenu, levelSelectMenu, marketMenu,
                    levelLoaderComponent, PRIVATE(_lastId))
};

/// Loads the active catalogue's level asset by its address and plays it on a new object with a
/// player of the level's player type; unloads over the following frame ends.
class MenuManager::DefaultLevelLoader : public MenuManager::ILevelLoader {
public:
    DefaultLevelLoader();
    ~DefaultLevelLoader() override;

    engine::Ref<BaseLevelPlayer<>> CurrentPlayer() const override { return _player; }
    void SetCurrentPlayer(const engine::Ref<BaseLevelPlayer<>>& player) override {
        _player = player;
    }
    void Activate(const engine::Ref<MenuManager>& manager) override { _manager = manager; }
    void Deactivate() override { _manager = nullptr; }
    /// Loads the level asset of `id`; "Cannot load level!" is logged (and `onLoad` hears none)
    /// when it cannot be loaded or is not a shell level.
    void LoadLevel(ALevelSet::ID id, OnLoad onLoad, engine::Any loadParameters) override;
    /// Destroys the level at once; at the following frame ends the level asset is given back,
    /// then unused assets and memory are left to go, then `onUnload` is called.
    void UnloadLevel(OnUnload onUnload) override;

    /// The manager's game context.
    engine::Ref<AGameContext> Context() const;

private:
    void LevelLoaded(engine::AsyncOperationHandle<engine::Object> handle);
    void PlayerStarted(engine::Ref<LevelPlayer> player);
    void PlayerLoaded(engine::Ref<LevelPlayer> player);
    /// Calls the pending load callback once, with `player`.
    void ReportLoad(const engine::Ref<BaseLevelPlayer<>>& player);
    engine::Coroutine UnloadSequence(engine::Ref<BaseLevelPlayer<>> player);

    engine::Ref<MenuManager> _manager;
    ALevelSet::AddressableLevel _levelResource;
    engine::Any _loadParam;
    OnLoad _onLoad;
    engine::Ref<BaseLevelPlayer<>> _player;
    OnUnload _onUnload;
    // Callbacks held by the engine point here weakly, so they do nothing once this is gone.
    std::shared_ptr<DefaultLevelLoader*> _self;
};

}  // namespace VarivAdovovOzozu::UI
