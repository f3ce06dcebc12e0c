// LevelPlayer: the behaviour that plays one level. It turns the level's stored component
// records into live components, starts them parent-first in key order at the player's place,
// ticks four timers for them and keeps the per-level registry of shared objects (the extras).
// One player plays one level once; a new level gets a new player.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/assets/async_operation.h"
#include "engine/core/any.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/dictionary.h"
#include "engine/core/game_object.h"
#include "engine/core/list.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "foundation/timing/action_manager.h"
#include "foundation/timing/routine_manager.h"
#include "level/context/base_game_context_fwd.h"
#include "level/runtime/level.h"
#include "level/runtime/level_state_manager.h"

class AsyncOperationGroup;
class BaseComponent;

class LevelPlayer : public engine::Behaviour {
public:
    /// What a component receives while the level loads.
    struct LoadArgs {
        engine::Ref<LevelPlayer> levelPlayer;
        /// Collects every asynchronous load of the level; the level starts once all completed.
        std::shared_ptr<AsyncOperationGroup> operationGroup;
    };

    /// Steps over AllComponents in start order, yielding the components that are a T.
    template <class T>
    class ComponentEnumerator;
    /// The one load of a player: the loading group and what follows its completion.
    class LoadingModule;

    using ComponentMap = engine::Dictionary<int32_t, std::shared_ptr<BaseComponent>>;

    /// Keys of the extras registry: strings by their text, type pointers by identity, other
    /// values by their equality.
    struct ExtraHash {
        size_t operator()(const engine::Any& key) const;
    };
    struct ExtraEqual {
        bool operator()(const engine::Any& a, const engine::Any& b) const { return a.Equals(b); }
    };
    /// Objects for the extras registry, by key (what a caller hands a level it loads).
    using Args = engine::Dictionary<engine::Any, engine::Any, ExtraHash, ExtraEqual>;
    using OnLoad = engine::Action<engine::Ref<LevelPlayer>>;

    /// The level to play; a player created with it set loads it by itself.
    engine::Ref<Level> level;
    /// The level's top piece by key, filled while loading.
    std::shared_ptr<ComponentMap> RootComponents;
    /// Raised with the player after every component started.
    engine::Action<engine::Ref<LevelPlayer>> OnGameStart;

    LevelPlayer();
    ~LevelPlayer() override;

    /// Binds `level`, gives this load the next load number, empties the extras and stores
    /// `args` in them, and starts loading (see LoadingModule::StartLoading); with `startGame`
    /// the game starts after `onLoad` ran. False, and nothing changes, when this player has
    /// loaded before: a player plays one level once.
    [[nodiscard]] bool LoadLevel(const engine::Ref<Level>& level, const std::shared_ptr<Args>& args,
                                 bool startGame, OnLoad onLoad);
    const LoadingModule& Loading() const { return *_loadingModule; }

    /// Starts every component of the bound level (see InitComponents); raises the first error a
    /// component's Start raised, after logging it.
    virtual void StartGame();
    /// Ends every started component in start order, then destroys the player's object.
    virtual void DestroyLevel();

    /// Makes and loads the components of `root` in ascending key order (an empty map is made
    /// first when the piece has none); none for no piece. A record that cannot be read raises
    /// FormatException naming the piece and the key (InvalidCastException when it reads as
    /// something other than a component), as does a piece that embeds itself.
    std::shared_ptr<ComponentMap> LoadComponents(
        const std::shared_ptr<AsyncOperationGroup>& operationGroup, const engine::Ref<Piece>& root);
    /// Starts the components of `root` placed at `offset` and `rotation`: for each key in
    /// ascending order a parent first, then the component, each once.
    void InitComponents(const Piece& root, const engine::Vector3& offset,
                        const engine::Quaternion& rotation,
                        const std::shared_ptr<ComponentMap>& rootComponents);

    /// Stores or replaces `extra` under `key` (keys compare by value: strings by their text,
    /// type pointers by identity).
    void SetExtra(const engine::Any& key, engine::Any extra);
    /// True when `key` is present, with `t` the value when it is a T, else T's default.
    template <class T>
    [[nodiscard]] bool TryGetExtra(const engine::Any& key, T& t) const {
        t = T{};
        const engine::Any* value = FindExtra(key);
        if (!value) return false;
        (void)value->TryGet(t);  // a value that is not a T leaves T's default
        return true;
    }
    /// Removes `key`; answers its former value when it is a T, else T's default.
    template <class T>
    T RemoveExtra(const engine::Any& key) {
        T t{};
        engine::Any value;
        // A value that is not a T leaves T's default.
        if (TakeExtra(key, value)) (void)value.TryGet(t);
        return t;
    }
    /// The first value, in the registry's order, that is a T.
    template <class T>
    [[nodiscard]] bool TryGetExtraByType(T& t) const {
        t = T{};
        if (!_extras) return false;
        for (const auto& entry : *_extras)
            if (!entry.value.IsNone() && entry.value.TryGet(t)) return true;
        t = T{};
        return false;
    }

    /// AllComponents in start order, only those that are a T.
    template <class T>
    ComponentEnumerator<T> AllComponentsOfType() const {
        return ComponentEnumerator<T>(&_components);
    }
    /// The component named by `go`'s key (LevelStateManager::GetKey) as a T; none when the name
    /// carries no key or the component is of another type; ArgumentOutOfRangeException when the
    /// owner index is outside AllComponents.
    template <class T>
    std::shared_ptr<T> GetOwner(const engine::Ref<engine::GameObject>& go) const {
        const LevelStateManager::Key key = LevelStateManager::GetKey(go);
        if (key.id < 0) return nullptr;
        return std::dynamic_pointer_cast<T>(_components[key.owner]);
    }
    /// A new dictionary start index -> component of every saveable component.
    engine::Any GameState() const;

    /// The "decoration" node, made when missing.
    engine::Ref<engine::Transform> DecorationRoot();
    engine::Ref<engine::Transform> PhysicsRoot() const { return _physicsRoot; }
    /// Destroys every child object of the player's transform.
    void ResetData();

    /// Every started component, in start order.
    const engine::List<std::shared_ptr<BaseComponent>>& AllComponents() const {
        return _components;
    }
    const std::shared_ptr<LevelStateManager>& StateManager() const { return _levelStateManager; }
    const engine::Ref<BaseGameContext<>>& GameContext() const { return _gameContext; }
    void SetGameContext(const engine::Ref<BaseGameContext<>>& context) { _gameContext = context; }
    /// This player's load number.
    uint32_t Session() const { return _session; }
    bool IsLevelStarted() const { return _levelStarted; }
    ::ActionManager& ActionManager() { return _actionManager; }
    ::ActionManager& FixedActionManager() { return _fixedActionManager; }
    ::RoutineManager& RoutineManager() { return _routineManager; }
    ::RoutineManager& FixedRoutineManager() { return _fixedRoutineManager; }

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    /// Lets go of the level's components (the dictionaries they may keep are emptied).
    void OnDestroy() override;

private:
    struct StartParams;

    void StartElement(StartParams& params, int32_t key);
    /// Makes the "physics" node; raises when it exists.
    void InitPhysicsRoot();
    void InitDecorationRoot();
    /// Top piece: starts the bound level at the player's place, moving the player to the origin.
    void InitComponents();
    engine::Ref<engine::Transform> MakeChildNode(const std::string& name);
    const engine::Any* FindExtra(const engine::Any& key) const;
    [[nodiscard]] bool TakeExtra(const engine::Any& key, engine::Any& value);
    void ReleaseComponents();

    // The pieces whose components are being loaded, outermost first.
    std::vector<const Piece*> _loadingPieces;
    // Every component dictionary this player made; components may keep the one they started
    // with, so these are emptied when the player goes.
    std::vector<std::weak_ptr<ComponentMap>> _loadedMaps;
    engine::Ref<engine::Transform> _decorationRoot;
    engine::Ref<engine::Transform> _physicsRoot;
    engine::List<std::shared_ptr<BaseComponent>> _components;
    std::shared_ptr<LevelStateManager> _levelStateManager;
    bool _levelStarted = false;
    std::unique_ptr<Args> _extras;
    uint32_t _session = 0;
    engine::Ref<BaseGameContext<>> _gameContext;
    // Made with the player, so that a player whose object has not woken yet can load a level
    // and take timers; they first tick once it is awake.
    ::ActionManager _actionManager;
    ::ActionManager _fixedActionManager;
    ::RoutineManager _routineManager;
    ::RoutineManager _fixedRoutineManager;
    std::unique_ptr<LoadingModule> _loadingModule = std::make_unique<LoadingModule>();

    static inline uint32_t s_nextSession = 1;

    REFLECT_DERIVED(LevelPlayer, engine::Behaviour, level, SERIALIZED(_decorationRoot))
};

/// The one load of a player: the loading group and what follows its completion.
class LevelPlayer::LoadingModule {
public:
    /// Starts loading `level` for `player`: makes the loading group, adds the level's own
    /// loads and the components' loads to it, and calls `onLoad` (with the player on
    /// success, none otherwise) in the player's frame tick after the group completed. A
    /// record that cannot be read fails the load (the error is logged). False when this
    /// module has loaded before.
    [[nodiscard]] bool StartLoading(const engine::Ref<Level>& level, LevelPlayer& player,
                                    OnLoad onLoad);
    /// Starts the game of `player` when the load succeeded.
    void StartLevel(engine::Ref<LevelPlayer> player);
    /// Whether no load was ever started.
    bool IsIdle() const {
        return _levelLoadStatus == engine::AsyncOperationStatus::None && !_loadingOperation;
    }
    /// None until the load ended, then Succeeded or Failed.
    engine::AsyncOperationStatus LevelLoadStatus() const { return _levelLoadStatus; }
    /// The group of the running load; none when idle or done.
    const std::shared_ptr<AsyncOperationGroup>& LoadingOperation() const {
        return _loadingOperation;
    }

private:
    void PreLoaded(std::shared_ptr<AsyncOperationGroup> group);
    void Loaded(bool complete, engine::Any data);

    std::shared_ptr<AsyncOperationGroup> _loadingOperation;
    engine::AsyncOperationStatus _levelLoadStatus = engine::AsyncOperationStatus::None;
    engine::Ref<LevelPlayer> _player;
    OnLoad _onLoad;
};

/// Steps over AllComponents in start order, yielding the components that are a T.
template <class T>
class LevelPlayer::ComponentEnumerator {
public:
    explicit ComponentEnumerator(const engine::List<std::shared_ptr<BaseComponent>>* components)
        : _components(components) {}
    bool MoveNext() {
        const int32_t count = _components->Count();
        while (++_index < count) {
            _current = std::dynamic_pointer_cast<T>((*_components)[_index]);
            if (_current) return true;
        }
        _index = count;
        _current = nullptr;
        return false;
    }
    const std::shared_ptr<T>& Current() const { return _current; }
    void Reset() {
        _index = -1;
        _current = nullptr;
    }

private:
    const engine::List<std::shared_ptr<BaseComponent>>* _components;
    int32_t _index = -1;
    std::shared_ptr<T> _current;
};
