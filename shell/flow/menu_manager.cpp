/*
 * Runs the game's screen flow as a queue of steps, one at a time. A recipe checks that the flow is
 * free, queues its steps and calls ConsumeQueue, which hands the front one to ExecuteAction. Each
 * step gets a number, which its end, at once or from a callback, passes to EndStep to start the
 * next; a custom step calls ConsumeQueue instead. When the queue runs dry, handlers held by
 * NotifyWhenAvailable run. The Prepare methods wire a screen's callbacks back to the recipes, and
 * a finished level comes in through OnLevelFinished and FinishLevel.
 */
#include "shell/flow/menu_manager.h"

#include <exception>
#include <utility>

#include "engine/base/errors.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "shell/context/game_context.h"
#include "shell/flow/game_hud.h"
#include "shell/flow/game_over_menu.h"
#include "shell/flow/main_menu.h"
#include "shell/flow/pause_menu.h"
#include "shell/intro/level_select_menu.h"
#include "shell/market/base_market_menu.h"

REFLECT_DEFINE(VarivAdovovOzozu::UI::MenuManager)

namespace VarivAdovovOzozu::UI {

namespace {

using Op = MenuManager::Operation;
using Type = MenuManager::ActionType;

const char* NameOf(Op op) {
    switch (op) {
        case Op::open:
            return "open";
        case Op::close:
            return "close";
        case Op::popUntil:
            return "popUntil";
    }
    return "?";
}

const char* NameOf(Type type) {
    static const char* const kNames[] = {
        "MainMenu", "LevelSelect", "Hud",      "Level", "Market",     "Pause",       "TimeScale",
        "Loading",  "Null",        "GameOver", "Delay", "CustomMenu", "CustomAction"};
    // The enum's number is the index into the table, so the names must keep the order of
    // ActionType, and a new type needs both a name and a higher bound than 13.
    const auto index = static_cast<int32_t>(type);
    return index >= 0 && index < 13 ? kNames[index] : "?";
}

}  // namespace

// --- Steps and records ---------------------------------------------------------------------

MenuManager::Action::Action(Operation operation, ActionType type, bool immediate, engine::Any data)
    : operation(operation), type(type), immediate(immediate), data(std::move(data)) {}

// An empty customAction is accepted here and refused only when the step runs.
MenuManager::Action::Action(CustomStep customAction, engine::Any data)
    : type(ActionType::CustomAction),
      data(std::move(data)),
      customAction(std::move(customAction)) {}

// The seconds travel in param1, which RunStep hands to the Delay routine; the operation has no
// effect on this type.
MenuManager::Action MenuManager::Action::DelayAction(float duration) {
    Action a(Operation::open, ActionType::Delay);
    a.param1 = duration;
    return a;
}

std::string MenuManager::Action::ToString() const {
    return std::string("(") + NameOf(operation) + " , " + NameOf(type) + ")";
}

void MenuManager::LevelEndResults::Clear() {
    _oldResult = nullptr;
    _newResult = nullptr;
    _mergedResult = nullptr;
}

// Clearing _handled lets FinishLevel act once more, for the new level. The level's own menus are
// left alone here, since only an unload drops them.
void MenuManager::CurrentLevelInfo::OnLevelLoad() {
    results.Clear();
    _handled = false;
}

void MenuManager::CurrentLevelInfo::OnLevelUnload() {
    results.Clear();
    gameOverMenu = nullptr;
    pauseMenu = nullptr;
}

// --- Start ---------------------------------------------------------------------------------

MenuManager::MenuManager() = default;
MenuManager::~MenuManager() = default;

// Uses the assigned component if it implements ILevelLoader; otherwise the flow creates a default
// loader and owns it through _defaultLoader, while _levelLoader is just a plain pointer to
// whichever is active.
void MenuManager::Awake() {
    if (auto* loader = dynamic_cast<ILevelLoader*>(levelLoaderComponent.Get())) {
        SetLevelLoader(loader);
    } else {
        _defaultLoader = std::make_unique<DefaultLevelLoader>();
        SetLevelLoader(_defaultLoader.get());
    }
}

void MenuManager::OnDestroy() {
    // Set before anything else, so that a step or transition ending during or after the teardown
    // reaches ConsumeQueue and starts nothing.
    _going = true;
    _queue.clear();
    ::UI::MenuManager::OnDestroy();
}

// The old loader is deactivated before the new one is activated, so two are not active for this
// flow together. Setting the same loader again does nothing, and null leaves the flow without one.
void MenuManager::SetLevelLoader(ILevelLoader* loader) {
    if (loader == _levelLoader) return;
    if (_levelLoader) _levelLoader->Deactivate();
    _levelLoader = loader;
    if (_levelLoader) _levelLoader->Activate(Self());
}

void MenuManager::StartGame(const engine::Ref<BaseGameContext<>>& context, bool& testMode) {
    ::UI::MenuManager::StartGame(context, testMode);
    _gameContext = context.As<AGameContext>();
    // A context of the wrong type throws, while a null one passes and leaves _gameContext empty.
    if (context && !_gameContext) engine::detail::ThrowInvalidCast();

    // These four are listed whether or not they have a resource; the optional three below join
    // only when theirs is set.
    _allMenus = {&levelSelectMenu, &gameHud, &pauseMenu, &gameOverMenu};
    for (MenuReference* optional : {&mainMenu, &marketMenu, &loadingMenu}) {
        if (optional->menuRes) _allMenus.push_back(optional);
    }
    for (MenuReference* menu : _allMenus) {
        // Made now and destroyed with the flow; the loading screen toggles through it.
        if (const engine::Ref<BaseMenu>& instance = menu->InstanceSafe())
            EnsureRegistration(instance);
    }

    for (const auto& placed : engine::Object::FindObjectsOfType<BaseLevelPlayer<>>()) {
        if (!placed->level) continue;
        // A level opened directly for testing plays on its own; the flow does not watch it.
        testMode = true;
        // The context must be in place before LoadLevel runs. The return below then leaves the
        // queue empty, so no menu opens over the placed level.
        placed->SetContext(_gameContext);
        if (_levelLoader) _levelLoader->SetCurrentPlayer(placed);
        (void)placed->LoadLevel(placed->level, nullptr, true, nullptr);
        return;
    }

    // A recipe already running keeps its queue; the opening steps would otherwise be added behind
    // it.
    if (_isBusy) return;
    if (mainMenu.menuRes) {
        Enqueue({Operation::open, ActionType::MainMenu});
    } else {
        // Without a main menu the game goes straight into the level that the progress names, with
        // the loading screen around the load and the HUD shown last.
        UpdateNextLevelToPlay();
        Enqueue({Operation::open, ActionType::Loading});
        Enqueue({Operation::open, ActionType::Level});
        Enqueue({Operation::close, ActionType::Loading});
        Enqueue({Operation::open, ActionType::Hud, true});
    }
    ConsumeQueue();
}

// --- Properties ----------------------------------------------------------------------------

engine::Ref<LevelPlayer> MenuManager::CurrentLevel() const { return CurrentPlayer(); }

engine::Ref<BaseLevelPlayer<>> MenuManager::CurrentPlayer() const {
    return _levelLoader ? _levelLoader->CurrentPlayer() : engine::Ref<BaseLevelPlayer<>>();
}

// The running level's own game over menu wins over the flow's general one. FinishLevel also uses
// this to learn whether there is one to show.
engine::Ref<GameOverMenu> MenuManager::CurrentGameOverMenu() const {
    if (_currentLevelInfo.gameOverMenu) return _currentLevelInfo.gameOverMenu;
    return gameOverMenu.GetTyped<GameOverMenu>();
}

engine::Ref<ALevelSet> MenuManager::Catalogue() const {
    return _gameContext ? _gameContext->LevelData() : engine::Ref<ALevelSet>();
}

// True only when `m` is on top, fully open and no step is running. A null `m` passes when the
// stack is empty, which lets FinishLevel go on with no menu open.
bool MenuManager::IsTopAndReady(const engine::Ref<BaseMenu>& m) const {
    if (TopMenu() != m) return false;
    if (m && m->CurrentState() != BaseMenu::State::Open) return false;
    return !_isBusy;
}

// Looks up _lastId, the level last sent to the loader, not _id, which may already name the next
// one. `index` stays -1 when there is no catalogue.
bool MenuManager::TryGetLastOpenedLinearIndex(int32_t& index) const {
    index = -1;
    const engine::Ref<ALevelSet> catalogue = Catalogue();
    return catalogue && catalogue->TryGetLinearIndex(_lastId, index);
}

// Overwrites _id from the saved progress, and throws when the context or its progress is missing.
// Recipes call it before queuing anything, so a throw leaves no half-built queue.
void MenuManager::UpdateNextLevelToPlay() {
    if (!_gameContext) engine::ThrowNullReference();
    const auto progress = _gameContext->GameProgressValue();
    if (!progress) engine::ThrowNullReference();
    _id = progress->NextLevelToPlay();
}

// Runs `action` at once on a free flow, otherwise holds it until the queue is empty. Another
// handler may have started a new recipe by then, so the action should check the state again.
void MenuManager::NotifyWhenAvailable(engine::Action<>::Handler action) {
    if (!_isBusy) {
        if (action) action();
        return;
    }
    _onAvailable += std::move(action);
}

// --- Recipes -------------------------------------------------------------------------------

bool MenuManager::TryOpenLevel(ALevelSet::ID id, const engine::Ref<BaseMenu>& hud,
                               const engine::Ref<GameOverMenu>& gameOver,
                               const engine::Ref<PauseMenu>& pause, engine::Any args) {
    // A HUD of another type throws before any state changes; a null one is accepted and simply
    // adds no HUD step.
    const engine::Ref<GameHud> typedHud = hud.As<GameHud>();
    if (hud && !typedHud) engine::detail::ThrowInvalidCast();
    if (_isBusy) return false;
    _id = id;
    _currentHud = typedHud;
    Enqueue({Operation::open, ActionType::Loading});
    // popUntil with no target empties the whole stack. It is immediate because the loading screen
    // is already up.
    Enqueue({Operation::popUntil, ActionType::Null, true});
    Enqueue({Operation::close, ActionType::Level});
    Enqueue({Operation::open, ActionType::Level, false, std::move(args)});
    const engine::Ref<MenuManager> self = Self();
    // The level's own menus are set after the close step, since CloseLevel clears them through
    // OnLevelUnload; set any earlier, they would be lost when one level replaces another.
    Enqueue(Action([self, gameOver, pause](const Action&) {
        if (!self) return;
        self->_currentLevelInfo.gameOverMenu = gameOver;
        self->_currentLevelInfo.pauseMenu = pause;
        // A custom step has no automatic end: without this call the queue would stop here with the
        // flow still busy.
        self->ConsumeQueue();
    }));
    Enqueue({Operation::close, ActionType::Loading});
    // Wraps `hud` rather than `typedHud`, because the CustomMenu step reads its data back as a Ref
    // to BaseMenu.
    if (typedHud) Enqueue({Operation::open, ActionType::CustomMenu, false, engine::Any(hud)});
    ConsumeQueue();
    return true;
}

bool MenuManager::TryOpenLevel(ALevelSet::ID id) {
    // With null for both menus, pause and game over fall back to the flow's general ones.
    return TryOpenLevel(id, gameHud.InstanceSafe(), nullptr, nullptr, {});
}

bool MenuManager::LevelRestart(engine::Any args) {
    if (_isBusy) return false;
    // Goes back to the level last opened, as a win may already have moved _id on to the next one.
    _id = _lastId;
    Enqueue({Operation::open, ActionType::Loading});
    // Opening TimeScale sets it to 1; a restart from the pause menu starts with time stopped at 0.
    Enqueue({Operation::open, ActionType::TimeScale});
    Enqueue({Operation::popUntil, ActionType::Null, true});
    Enqueue({Operation::close, ActionType::Level});
    Enqueue({Operation::open, ActionType::Level, false, std::move(args)});
    Enqueue({Operation::open, ActionType::Hud});
    Enqueue({Operation::close, ActionType::Loading});
    ConsumeQueue();
    return true;
}

// Closing TimeScale stops time before the pause menu opens. It returns false, with nothing queued,
// unless `hud` is the top menu, is open and the flow is free.
bool MenuManager::PauseGame(const engine::Ref<BaseMenu>& hud) {
    if (!IsTopAndReady(hud)) return false;
    Enqueue({Operation::close, ActionType::TimeScale});
    Enqueue({Operation::open, ActionType::Pause});
    ConsumeQueue();
    return true;
}

void MenuManager::PauseMenuContinue(const engine::Ref<PauseMenu>& menu) {
    if (!IsTopAndReady(menu)) return;
    // The pause menu goes first and time starts after it, so the game stays still until the menu's
    // closing transition has ended.
    Enqueue({Operation::close, ActionType::Pause});
    Enqueue({Operation::open, ActionType::TimeScale});
    ConsumeQueue();
}

void MenuManager::GameToMenu(const engine::Ref<BaseMenu>& menu) {
    if (!IsTopAndReady(menu)) return;
    // Time is restored first because this recipe serves the pause menu as well as the game over
    // menu, and the main menu should not open with time at 0.
    Enqueue({Operation::open, ActionType::TimeScale});
    Enqueue({Operation::open, ActionType::Loading});
    Enqueue({Operation::popUntil, ActionType::Null, true});
    Enqueue({Operation::close, ActionType::Level});
    Enqueue({Operation::open, ActionType::MainMenu, true});
    Enqueue({Operation::close, ActionType::Loading});
    ConsumeQueue();
}

void MenuManager::OpenNextLevel(const engine::Ref<BaseMenu>& menu) {
    if (!IsTopAndReady(menu)) return;
    // Reads the progress, where OnLevelFinished has stored the following level after a win; on the
    // last level the stored value is unchanged.
    UpdateNextLevelToPlay();
    Enqueue({Operation::open, ActionType::TimeScale});
    Enqueue({Operation::popUntil, ActionType::Null});
    Enqueue({Operation::open, ActionType::Loading});
    Enqueue({Operation::close, ActionType::Level});
    Enqueue({Operation::open, ActionType::Level});
    Enqueue({Operation::close, ActionType::Loading});
    Enqueue({Operation::open, ActionType::Hud});
    ConsumeQueue();
}

void MenuManager::MainMenuPlayAction(const engine::Ref<MainMenu>& menu) {
    if (!IsTopAndReady(menu)) return;
    UpdateNextLevelToPlay();
    Enqueue({Operation::open, ActionType::Loading});
    Enqueue({Operation::popUntil, ActionType::Null, true});
    // With no level loaded this step ends at once, so the same recipe works on first entry and
    // with a level still open behind the menu.
    Enqueue({Operation::close, ActionType::Level});
    Enqueue({Operation::open, ActionType::Level});
    Enqueue({Operation::close, ActionType::Loading});
    Enqueue({Operation::open, ActionType::Hud, true});
    ConsumeQueue();
}

void MenuManager::MainMenuToLevelSelect(const engine::Ref<MainMenu>& menu) {
    if (!IsTopAndReady(menu)) return;
    Enqueue({Operation::popUntil, ActionType::Null});
    Enqueue({Operation::open, ActionType::LevelSelect});
    ConsumeQueue();
}

void MenuManager::MainMenuToMarket(const engine::Ref<MainMenu>& menu) {
    if (!IsTopAndReady(menu)) return;
    Enqueue({Operation::popUntil, ActionType::Null});
    Enqueue({Operation::open, ActionType::Market});
    ConsumeQueue();
}

// Serves both the level select and the market screens: it clears the stack, then opens the main
// menu.
void MenuManager::LevelMenuBack(const engine::Ref<BaseMenu>& menu) {
    if (!IsTopAndReady(menu)) return;
    Enqueue({Operation::popUntil, ActionType::Null});
    Enqueue({Operation::open, ActionType::MainMenu});
    ConsumeQueue();
}

void MenuManager::MarketToMain(const engine::Ref<BaseMenu>& market) { LevelMenuBack(market); }

bool MenuManager::TryPopMenu(const engine::Ref<BaseMenu>& menu) {
    // Null is refused separately, since IsTopAndReady accepts it on an empty stack.
    if (!menu || !IsTopAndReady(menu)) return false;
    Enqueue({Operation::close, ActionType::CustomMenu, false, engine::Any(menu)});
    ConsumeQueue();
    return true;
}

// --- The queue -----------------------------------------------------------------------------

void MenuManager::Enqueue(Action a) { _queue.push_back(std::move(a)); }

// Starts the next step if none is running, and doubles as the end signal of a custom step. Steps
// that end at once come back here from inside ExecuteAction, so a run of them nests instead of
// looping.
void MenuManager::ConsumeQueue(const engine::Ref<::UI::MenuManager>&) {
    if (_going) return;
    if (_stepRunning) {
        // A custom step ends by calling here; any other running step goes on and starts the
        // next one when it ends.
        if (_stepType != ActionType::CustomAction) return;
        _stepRunning = false;
    }
    if (!_queue.empty()) {
        // Moved out and popped before it runs, because the step may end at once and take the next
        // entry from the queue within this call.
        const Action next = std::move(_queue.front());
        _queue.pop_front();
        ExecuteAction(next);
        return;
    }
    // The flow is marked free and the waiting list emptied before the handlers run, so a handler
    // can start a recipe, and one that it registers meanwhile waits for the next idle moment
    // instead of being lost.
    _isBusy = false;
    const engine::Action<> waiting = std::exchange(_onAvailable, {});
    waiting.Invoke();
}

void MenuManager::ExecuteAction(const Action& a) {
    _isBusy = true;
    const uint32_t step = ++_step;
    _stepType = a.type;
    // Number, type and running flag are all set before RunStep, since a step such as TimeScale
    // ends inside that call and EndStep checks them.
    _stepRunning = true;
    onStepStarted.Invoke(Self(), a);
    try {
        RunStep(a, step);
    } catch (const std::exception& error) {
        // A step that fails is skipped like a refused one: the flow goes on.
        engine::Debug::LogException(error);
        // If the step had already ended before the throw, EndStep ignores its number and the queue
        // does not advance twice.
        NotHandled(a, step);
    }
}

// Accepts only the end of the step now running. If step 3 reports twice, the second report arrives
// while step 4 runs, 3 differs from 4, and it is dropped; without this check step 4 would be cut
// short.
void MenuManager::EndStep(uint32_t step) {
    if (!_stepRunning || step != _step) return;
    _stepRunning = false;
    ConsumeQueue();
}

::UI::MenuManager::TransitionEnd MenuManager::StepEnd(uint32_t step) {
    // The callback carries the step's number, so a late call can be told from that of the current
    // step.
    return [self = Self(), step](engine::Ref<::UI::MenuManager>) {
        if (self) self->EndStep(step);
    };
}

// Logs the refusal and still ends the step, so one that cannot run does not block those behind it.
void MenuManager::NotHandled(const Action& a, uint32_t step) {
    engine::Debug::LogError("action is not handled: " + a.ToString());
    EndStep(step);
}

// Every path must end the step or pass `step` to something that will; otherwise the flow stays
// busy and the recipes refuse to start. What throws here is caught in ExecuteAction and counts as
// not handled.
void MenuManager::RunStep(const Action& a, uint32_t step) {
    switch (a.type) {
        case ActionType::MainMenu:
            return RunMenuStep(a, step, PrepareMainMenu());
        case ActionType::LevelSelect:
            return RunMenuStep(a, step, PrepareLevelSelectMenu());
        case ActionType::Hud: {
            const engine::Ref<GameHud> hud = PrepareGameHud(CurrentPlayer());
            _currentHud = hud;
            return RunMenuStep(a, step, hud);
        }
        case ActionType::Level:
            return a.operation == Operation::open ? OpenLevel(a, step) : CloseLevel(step);
        case ActionType::Market:
            return RunMenuStep(a, step, PrepareMarket());
        case ActionType::Pause: {
            const engine::Ref<PauseMenu> own = _currentLevelInfo.pauseMenu;
            // The level's own pause menu comes first, then the general one. With neither, the null
            // menu makes the step refused and logged.
            const engine::Ref<PauseMenu> pm = own ? own : pauseMenu.InstanceSafe().As<PauseMenu>();
            return RunMenuStep(a, step, pm ? PreparePauseMenu(CurrentPlayer(), pm) : nullptr);
        }
        case ActionType::TimeScale:
            // Open means normal speed, 1, and close means stopped, 0.
            engine::Time::SetTimeScale(a.operation == Operation::open ? 1.0f : 0.0f);
            return EndStep(step);
        case ActionType::Loading:
            return ToggleLoading(a, step);
        case ActionType::Null:
            // Useful with popUntil, where no menu means the whole stack; open and close refuse a
            // null menu.
            return RunMenuStep(a, step, nullptr);
        case ActionType::GameOver: {
            const engine::Ref<GameOverMenu> gm = CurrentGameOverMenu();
            return RunMenuStep(a, step, gm ? PrepareGameOver(gm) : nullptr);
        }
        case ActionType::Delay:
            // A flow that cannot run routines (its object inactive) cannot wait.
            if (!StartCoroutine(Delay(a.param1, step))) NotHandled(a, step);
            return;
        case ActionType::CustomMenu: {
            engine::Ref<BaseMenu> menu;
            // Missing data leaves `menu` null, which open and close refuse; data of another type
            // throws.
            if (a.data.HasValue() && !a.data.TryGet(menu)) engine::detail::ThrowInvalidCast();
            return RunMenuStep(a, step, menu);
        }
        case ActionType::CustomAction:
            if (a.customAction.IsEmpty()) return NotHandled(a, step);
            // Returns without ending the step: the action has to call ConsumeQueue, now or later.
            a.customAction.Invoke(a);
            return;
    }
    NotHandled(a, step);
}

void MenuManager::RunMenuStep(const Action& a, uint32_t step, const engine::Ref<BaseMenu>& menu) {
    const bool popsAnEmptyStack =
        a.operation == Operation::popUntil && !menu && MenuStack().empty();
    if (popsAnEmptyStack) return EndStep(step);  // nothing is open: popped already
    // An accepted request ends the step from the transition's callback; a refused one is logged
    // and ended here.
    if (!HandleMenuAction(menu, a.operation, a.immediate, StepEnd(step))) NotHandled(a, step);
}

bool MenuManager::HandleMenuAction(const engine::Ref<BaseMenu>& menu, Operation op,
                                   bool immediate) {
    // The end goes to ConsumeQueue with no step number, so a custom step can finish through a menu
    // transition. While a step of another type runs, that call does nothing.
    return HandleMenuAction(menu, op, immediate, [self = Self()](engine::Ref<::UI::MenuManager>) {
        if (self) self->ConsumeQueue();
    });
}

bool MenuManager::HandleMenuAction(const engine::Ref<BaseMenu>& menu, Operation op, bool immediate,
                                   TransitionEnd onEnd) {
    // Open and close need a menu and return false without one; popUntil passes null on to mean no
    // target.
    switch (op) {
        case Operation::close:
            return menu && PopMenuControlled(menu, std::move(onEnd), !immediate);
        case Operation::popUntil:
            return PopUntil(menu, std::move(onEnd), !immediate);
        case Operation::open:
            return menu && PushMenu(menu, std::move(onEnd), !immediate);
    }
    return false;
}

// --- Level steps ---------------------------------------------------------------------------

void MenuManager::OpenLevel(const Action& a, uint32_t step) {
    const engine::Ref<ALevelSet> catalogue = Catalogue();
    // A missing catalogue or loader throws, and ExecuteAction then logs and skips the step.
    if (!catalogue || !_levelLoader) engine::ThrowNullReference();
    // _id is replaced by an id the catalogue has, and _lastId records it before the load starts,
    // so a restart reopens this level whatever _id becomes later.
    _id = catalogue->ToNearestLevelId(_id);
    _lastId = _id;
    const engine::Ref<MenuManager> self = Self();
    _levelLoader->LoadLevel(
        _id,
        [self, step](engine::Ref<BaseLevelPlayer<>> player) {
            if (self) self->OnLevelLoaded(player, step);
        },
        a.data);
}

// A null player still ends the step, so the loading screen queued behind it gets closed.
void MenuManager::OnLevelLoaded(const engine::Ref<BaseLevelPlayer<>>& player, uint32_t step) {
    if (player) {
        // Bound weakly, so the player's event does not keep the flow alive.
        player->OnLevelFinish += BaseLevelPlayer<>::LevelFinish::Handler::BindWeak(
            std::static_pointer_cast<MenuManager>(shared_from_this()),
            &MenuManager::OnLevelFinished);
        _currentLevelInfo.OnLevelLoad();
    }
    EndStep(step);
}

void MenuManager::CloseLevel(uint32_t step) {
    if (!_levelLoader || !_levelLoader->CurrentPlayer()) return EndStep(step);
    // Results and the level's own menus are dropped before the unload starts, so nothing reads
    // them while the level goes away.
    _currentLevelInfo.OnLevelUnload();
    const engine::Ref<MenuManager> self = Self();
    _levelLoader->UnloadLevel([self, step] {
        if (self) self->EndStep(step);
    });
}

void MenuManager::ToggleLoading(const Action& a, uint32_t step) {
    const engine::Ref<BaseMenu>& loading = loadingMenu.Instance();
    // With no loading screen the step ends at once, and recipes need not check for one.
    if (!loading) return EndStep(step);
    const engine::Ref<MenuManager> self = Self();
    // The step ends when the toggle reports, finished, refused or not.
    (void)loading->SetEnabledWithAnimation(a.operation == Operation::open,
                                           [self, step](bool, engine::Any) {
                                               if (self) self->EndStep(step);
                                           });
}

engine::Coroutine MenuManager::Delay(float seconds, uint32_t step) {
    // Waits in real time, so the delay also passes while the time scale is 0.
    co_yield engine::WaitForSecondsRealtime(seconds);
    EndStep(step);
}

// --- The end of a level --------------------------------------------------------------------

void MenuManager::OnLevelFinished(engine::Ref<BaseLevelPlayer<>> player,
                                  BaseLevelPlayer<>::LevelFinishParams params) {
    const auto progress = _gameContext ? _gameContext->GameProgressValue() : nullptr;
    std::shared_ptr<LevelResult> old;
    // Read before the new result is stored below; afterwards the progress would return the merged
    // one and the game over menu would have no earlier result to compare with.
    if (progress) (void)progress->TryGetLevelResult(_id, old);
    LevelEndResults& results = _currentLevelInfo.results;
    results.SetOldResult(old);
    results.SetNewResult(player->SaveData());
    results.SetMergedResult(nullptr);
    // Only a won level changes the progress. After a loss the old and new results are still kept,
    // and the merged one stays null.
    if (params.success && progress) {
        const std::shared_ptr<LevelResult> merged =
            progress->MergeLevelResult(_id, player->SaveData());
        progress->SetLevelResult(_gameContext.Get(), _id, merged);
        const engine::Ref<ALevelSet> catalogue = Catalogue();
        // Moves _id to the following level, so the merge and store above must come first to land
        // on the level just played. On the last level it fails and the next level to play stays as
        // it was.
        if (catalogue && catalogue->TryIncreaseLevel(_id)) progress->SetNextLevelToPlay(_id);
        // Saved once, after both the result and the next level are set.
        _gameContext->GameProgress()->SaveValue(progress);
        results.SetMergedResult(merged);
    }
    const engine::Ref<MenuManager> self = Self();
    player->RoutineManager().DoAction(
        [self](bool completed, engine::Any) {
            // A wait that is broken off reports false, and the end of the level is then not
            // handled from here.
            if (completed && self) self->FinishLevel();
        },
        params.menuDelay);
}

// Can run again after a deferral, so it checks everything anew: the level may have been closed or
// restarted meanwhile, and _handled keeps one end from being acted on twice.
void MenuManager::FinishLevel() {
    const engine::Ref<BaseLevelPlayer<>> player = CurrentPlayer();
    if (!player || !player->IsFinished() || _currentLevelInfo.Handled()) return;
    if (!IsTopAndReady(TopMenu())) return DeferFinish();
    // Marked only once the flow is ready; set earlier, it would make the deferred call return
    // without doing anything.
    _currentLevelInfo.SetHandled(true);
    const bool success = player->SaveData() && player->SaveData()->completed;
    // A win with no game over menu to show goes straight to the next level.
    if (success && !CurrentGameOverMenu()) return OpenNextLevel(TopMenu());
    // Queued but not started: Enqueue does not make the flow busy, so LevelRestart below still
    // passes its check and adds its steps behind the half-second wait. A loss therefore runs
    // Delay, Loading, TimeScale and so on; a win runs Delay, popUntil, GameOver.
    Enqueue(Action::DelayAction(0.5f));
    if (success) {
        Enqueue({Operation::popUntil, ActionType::Null});
        Enqueue({Operation::open, ActionType::GameOver});
        ConsumeQueue();
    } else {
        (void)LevelRestart({});
    }
}

// The end waits for the running steps, or for the top menu to finish its transition.
void MenuManager::DeferFinish() {
    if (_isBusy) {
        NotifyWhenAvailable(engine::Action<>::Handler::Bind(this, &MenuManager::FinishLevel));
    } else {
        StartCoroutine(FinishWhenTopReady());
    }
}

engine::Coroutine MenuManager::FinishWhenTopReady() {
    // Also wakes when a new step starts. FinishLevel then finds the flow busy and defers again,
    // this time through NotifyWhenAvailable.
    co_yield engine::WaitUntil([this] { return _isBusy || IsTopAndReady(TopMenu()); });
    FinishLevel();
}

// --- Screens -------------------------------------------------------------------------------

engine::Ref<MainMenu> MenuManager::PrepareMainMenu() {
    // With no resource the empty result makes the menu step refused and logged, not thrown.
    if (!mainMenu.menuRes) return {};
    const engine::Ref<MainMenu> main = mainMenu.InstanceSafe().As<MainMenu>();
    if (!main) engine::detail::ThrowInvalidCast();
    const engine::Ref<MenuManager> self = Self();
    // Assigned, not added, so preparing the same instance at each step replaces the handler and
    // one click starts one recipe.
    main->onPlayGame = [self](engine::Ref<MainMenu> m) {
        if (self) self->MainMenuPlayAction(m);
    };
    main->openLevelsMenu = [self](engine::Ref<MainMenu> m) {
        if (self) self->MainMenuToLevelSelect(m);
    };
    main->openMarket = [self](engine::Ref<MainMenu> m) {
        if (self) self->MainMenuToMarket(m);
    };
    return main;
}

engine::Ref<BaseMenu> MenuManager::PrepareLevelSelectMenu() {
    const engine::Ref<BaseMenu>& menu = levelSelectMenu.InstanceSafe();
    // A screen of another type is still returned and opened, but without these callbacks.
    if (const auto select = menu.As<LevelSelectMenu>()) {
        const engine::Ref<MenuManager> self = Self();
        select->onLevelSelected = [self](ALevelSet::ID id) {
            // The result tells the screen whether the level is being opened; it is false while the
            // flow is busy.
            return self && self->TryOpenLevel(id);
        };
        select->onBackPressed = [self](engine::Ref<LevelSelectMenu> m) {
            if (self) self->LevelMenuBack(m);
        };
        select->SetParameters(_gameContext);
    }
    return menu;
}

engine::Ref<GameHud> MenuManager::PrepareGameHud(const engine::Ref<BaseLevelPlayer<>>&) {
    const engine::Ref<BaseMenu>& hud = gameHud.InstanceSafe();
    const engine::Ref<GameHud> typed = hud.As<GameHud>();
    // No HUD at all is allowed and returns null; one of another type throws.
    if (hud && !typed) engine::detail::ThrowInvalidCast();
    return typed;
}

engine::Ref<PauseMenu> MenuManager::PreparePauseMenu(const engine::Ref<BaseLevelPlayer<>>& player,
                                                     const engine::Ref<PauseMenu>& pm) {
    // The menu is prepared for the current player each time a Pause step runs, closing steps
    // included.
    pm->Prepare(player);
    const engine::Ref<MenuManager> self = Self();
    pm->onContinueClicked = [self](engine::Ref<PauseMenu> m) {
        if (self) self->PauseMenuContinue(m);
    };
    pm->onMenuClicked = [self](engine::Ref<PauseMenu> m) {
        if (self) self->GameToMenu(m);
    };
    // The pause screen passes itself, which reaches the level as no arguments.
    pm->onRestartClicked = [self](engine::Ref<PauseMenu> m) {
        return self && self->LevelRestart(engine::Any(m));
    };
    return pm;
}

engine::Ref<GameOverMenu> MenuManager::PrepareGameOver(const engine::Ref<GameOverMenu>& gm) {
    // Hands over the results gathered by OnLevelFinished, which last until the level is unloaded
    // or another is loaded.
    gm->Prepare(_gameContext, CurrentResults());
    const engine::Ref<MenuManager> self = Self();
    gm->onMenuClicked = [self](engine::Ref<GameOverMenu> m) {
        if (self) self->GameToMenu(m);
    };
    gm->openNextLevel = [self](engine::Ref<BaseMenu> m) {
        if (self) self->OpenNextLevel(m);
    };
    gm->onRestartClicked = [self](engine::Ref<GameOverMenu> m) {
        return self && self->LevelRestart(engine::Any(m));
    };
    return gm;
}

engine::Ref<BaseMenu> MenuManager::PrepareMarket() {
    const engine::Ref<BaseMenu> menu = marketMenu.InstanceSafe();
    // Only a BaseMarketMenu gets the way back to the main menu; another kind of screen opens as it
    // is.
    if (const auto market = menu.As<BaseMarketMenu>()) {
        const engine::Ref<MenuManager> self = Self();
        market->backButtonAction = [self](engine::Ref<BaseMarketMenu> m) {
            if (self) self->MarketToMain(m);
        };
    }
    return menu;
}

}  // namespace VarivAdovovOzozu::UI
