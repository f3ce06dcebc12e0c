// The root game context: the one behaviour of the start scene that boots the application. It
// owns the save file, waits until the file has been read, then makes the menu manager and the
// other start-up objects from their templates and hands control to the menu manager. It applies
// the stored audio volumes and writes pending saves when the application loses focus, pauses or
// quits.
//
// BaseGameContext<> knows no progress type; BaseGameContext<T> keeps a save file whose record
// is a T (a class derived from BaseGameProgress).
#pragma once
#include <memory>
#include <string>
#include <utility>

#include "engine/assets/asset_reference.h"
#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "engine/render/camera.h"
#include "foundation/serialization/base_game_progress.h"
#include "foundation/serialization/game_progress_data.h"
#include "foundation/timing/routine_manager.h"
#include "level/context/audio_mixer_control.h"
#include "level/context/base_game_context_fwd.h"
#include "level/context/menu_manager_interface.h"
#include "level/runtime/async_operation_group.h"
#include "level/runtime/level_player.h"
#include "level/runtime/level_set.h"

template <>
class BaseGameContext<void> : public engine::Behaviour {
public:
    /// A start-up object whose root carries this is initialised with the context as soon as it
    /// has been made.
    class IGameContextExtension {
    public:
        virtual ~IGameContextExtension() = default;
        virtual void Init(const engine::Ref<BaseGameContext<>>& context) = 0;
    };

    using MenuListener = engine::Action<engine::Ref<IMenuManager>>;

    /// Authored; nothing here reads it.
    engine::Ref<engine::Camera> mainCamera;
    /// The menu manager's object template; its root carries the menu manager.
    engine::AssetReferenceTyped<engine::GameObject> menuManagerRes;
    /// Further objects made at start-up, in this order.
    engine::Array<engine::AssetReferenceTyped<engine::GameObject>> instantiateOnAwake = nullptr;
    /// The volume settings; may be none.
    engine::Ref<AudioMixerControl> audioControl;
    /// The level catalogue.
    engine::Ref<ALevelSet> levelData;

    /// The player's context as a T; none when there is none or it is of another type.
    template <class T>
    static engine::Ref<T> Get(const engine::Ref<LevelPlayer>& player) {
        if (!player) engine::ThrowNullReference();
        return player->GameContext().template As<T>();
    }

    virtual engine::Ref<ALevelSet> LevelData() const { return levelData; }
    /// The save file; none before the context was created.
    virtual GameProgressData<>* BaseGameProgress() const = 0;
    /// A new save file for the context's file path on `manager`, which the caller keeps.
    virtual std::unique_ptr<GameProgressData<>> editor_LoadGameProgress(
        RoutineManager& manager) = 0;

    /// The saved record as the keyed store; none before the save file exists.
    std::shared_ptr<::BaseGameProgress> BaseGameProgressValue() const;

    /// The menu manager; none until the game has started.
    const engine::Ref<IMenuManager>& MenuManager() const { return _menuManager; }
    void SetMenuManager(const engine::Ref<IMenuManager>& manager) { _menuManager = manager; }
    /// Ticked with the scaled frame time in every frame update of the context.
    ::RoutineManager& RoutineManager() const { return *_routineManager; }

protected:
    /// Adds the instantiation of the menu manager's object (operation 0) and of every start-up
    /// object to `group`; a start-up object whose root carries an extension is initialised once
    /// made, before the group hears of it.
    void AddStartupObjects(AsyncOperationGroup& group);
    /// The menu manager on the root made by operation 0 of `group`; none (with an error logged)
    /// when the object could not be made or carries none.
    engine::Ref<IMenuManager> FindMenuManager(const AsyncOperationGroup& group) const;

    std::unique_ptr<::RoutineManager> _routineManager = std::make_unique<::RoutineManager>();
    engine::Ref<IMenuManager> _menuManager;

    REFLECT_DERIVED(BaseGameContext, engine::Behaviour, mainCamera, menuManagerRes,
                    instantiateOnAwake, audioControl, levelData)
};

namespace engine::detail {
/// The untyped context registers as plain "BaseGameContext".
template <>
struct TemplateName<::BaseGameContext<void>> {
    static std::string Suffix() { return {}; }
};
}  // namespace engine::detail

template <class T>
class BaseGameContext : public BaseGameContext<> {
public:
    /// The context's save file: readiness goes on to the context's OnGameDataReady.
    class GameProgressData : public ::GameProgressData<T> {
    public:
        GameProgressData(BaseGameContext& context, ::RoutineManager& manager,
                         const std::string& filePath)
            : ::GameProgressData<T>(manager, filePath), _context(&context) {}

        void BecomeReady(bool dataNewlyCreated) override {
            ::GameProgressData<T>::BecomeReady(dataNewlyCreated);
            if (_context) _context->OnGameDataReady(dataNewlyCreated);
        }

    private:
        engine::Ref<BaseGameContext> _context;
    };

    using ProgressListener = engine::Action<GameProgressData*>;

    /// The save file's path under the persistent data folder.
    std::string saveFile = ::GameProgressData<>::kDefaultFilePath;
    /// The least time in seconds between two writes of the save file.
    float saveCooldown = 0.0f;

    GameProgressData* GameProgress() const { return _gameProgress.get(); }
    /// True from creation until the menu manager reports otherwise at game start.
    bool TestMode() const { return _testMode; }

    ::GameProgressData<>* BaseGameProgress() const override { return _gameProgress.get(); }
    std::unique_ptr<::GameProgressData<>> editor_LoadGameProgress(
        ::RoutineManager& manager) override {
        return std::make_unique<GameProgressData>(*this, manager, saveFile);
    }

    /// Calls `menuListener` at once when the menu manager exists, otherwise at game start.
    void GetMenuManagerSafe(typename MenuListener::Handler menuListener) {
        if (_menuManager) {
            menuListener(_menuManager);
            return;
        }
        _menuListener += std::move(menuListener);
    }
    /// Calls `handleResult` at once when the save file exists, otherwise once it is ready.
    void NotifyOnDataReady(typename ProgressListener::Handler handleResult) {
        if (_gameProgress) {
            handleResult(_gameProgress.get());
            return;
        }
        _gameProgressListeners += std::move(handleResult);
    }
    /// Calls `contextInitialized` at once when the save file exists, otherwise at game start.
    /// The file is made when the context is, so only a call from inside its creation waits.
    void NotifyOnGameStart(engine::Action<>::Handler contextInitialized) {
        if (_gameProgress) {
            contextInitialized();
            return;
        }
        _gameStartHandlers += std::move(contextInitialized);
    }

    void Awake() override {
        _testMode = true;
        EnsureGameProgress();
    }
    void Start() override {
        if (audioControl) audioControl->Initialize(engine::Ref<BaseGameContext<>>(this));
    }
    void Update() override { _routineManager->Update(); }

    void OnApplicationFocus(bool focused) override {
        if (!focused) ForceSave();
    }
    void OnApplicationPause(bool paused) override {
        if (paused) ForceSave();
    }
    void OnApplicationQuit() override { ForceSave(); }

protected:
    /// The save file has been read: the progress listeners hear of it, then loading starts.
    virtual void OnGameDataReady(bool dataNewlyCreated) {
        const ProgressListener listeners = std::exchange(_gameProgressListeners, {});
        listeners.Invoke(_gameProgress.get());

        const std::shared_ptr<AsyncOperationGroup> group = AsyncOperationGroup::New();
        _startupGroup = group;  // operations hold their group weakly
        StartLoading(group);
        const engine::Ref<BaseGameContext> self(this);
        group->AddCompleted([self](std::shared_ptr<AsyncOperationGroup> done) {
            if (!self) return;
            self->_startupGroup = nullptr;
            self->StartGame(std::move(done));
        });
        group->Start();
    }
    /// Every start-up object has been made (or failed): the menu manager takes over.
    virtual void StartGame(std::shared_ptr<AsyncOperationGroup> group) {
        _menuManager = FindMenuManager(*group);
        if (_menuManager) {
            bool testMode = _testMode;
            _menuManager->StartGame(engine::Ref<BaseGameContext<>>(this), testMode);
            _menuListener.Invoke(_menuManager);
            _testMode = testMode;
        }
        const engine::Action<> handlers = std::exchange(_gameStartHandlers, {});
        handlers.Invoke();
    }
    /// Adds the instantiations of the menu manager and of the start-up objects to `group`.
    virtual void StartLoading(const std::shared_ptr<AsyncOperationGroup>& group) {
        AddStartupObjects(*group);
    }
    /// Makes the save file when there is none.
    virtual void EnsureGameProgress() {
        if (_gameProgress) return;
        _gameProgress = std::make_unique<GameProgressData>(*this, *_routineManager, saveFile);
        _gameProgress->cooldown = saveCooldown;
    }

private:
    void ForceSave() {
        if (_gameProgress) _gameProgress->ForceSave();
    }

    ProgressListener _gameProgressListeners;
    MenuListener _menuListener;
    engine::Action<> _gameStartHandlers;
    std::unique_ptr<GameProgressData> _gameProgress;
    std::shared_ptr<AsyncOperationGroup> _startupGroup;
    bool _testMode = true;

    REFLECT_DERIVED(BaseGameContext, BaseGameContext<>, saveFile, saveCooldown)
};

REFLECT_DEFINE_TEMPLATE((class T), BaseGameContext<T>)
