/*
 * Loads a level, builds its live components and starts them. LoadLevel passes the level to the
 * loading module, which decodes the records, gathers their asset loads in one operation group and,
 * once that completes, waits for a routine tick before it tells the listeners. StartLevel can be
 * one of these, and it leads to StartGame, which makes the root nodes and then starts the
 * components, parents ahead of children. The component maps built while loading are the ones
 * started later, so loading must come first. DestroyLevel ends the started components, releases
 * their assets and destroys the owning object.
 */
#include "level/runtime/level_player.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/matrix4x4.h"
#include "engine/physics2d/rigidbody2d.h"
#include "foundation/containers/exposed_list.h"
#include "foundation/pools/pool.h"
#include "foundation/relays/engine_extensions.h"
#include "level/context/base_game_context.h"
#include "level/runtime/async_operation_group.h"
#include "level/runtime/base_component.h"
#include "level/runtime/level.h"

REFLECT_DEFINE(LevelPlayer)

namespace {

// Lists of started flags, reused across starts (a start inside a start takes its own).
BasicPool<ExposedList<bool>> s_startedIndexesPool;

}  // namespace

// What one InitComponents pass shares across the StartElement recursion. `starteds` is indexed by
// component key; `matrix` and `rotation` place only the components that have no parent node.
struct LevelPlayer::StartParams {
    BaseComponent::InitArgs initArgs;
    std::shared_ptr<ExposedList<bool>> starteds;
    engine::Matrix4x4 matrix;
    engine::Quaternion rotation;
};

LevelPlayer::LevelPlayer() = default;
LevelPlayer::~LevelPlayer() { ReleaseComponents(); }

void LevelPlayer::OnDestroy() { ReleaseComponents(); }

// The maps are cleared and not just dropped: a component that kept its InitArgs holds the very map
// that holds it, and the cycle would keep both alive. The list is swapped out first, so clearing
// works on a local copy. A second call, as when the destructor follows OnDestroy, finds nothing
// left to do.
void LevelPlayer::ReleaseComponents() {
    std::vector<std::weak_ptr<ComponentMap>> maps;
    maps.swap(_loadedMaps);
    for (const auto& weak : maps)
        if (auto map = weak.lock()) map->Clear();
    _components = engine::List<std::shared_ptr<BaseComponent>>();
    RootComponents = nullptr;
}

void LevelPlayer::Awake() {
    // Children already under the player are removed even when there is no level to load.
    ResetData();
    if (!level) return;
    if (!_gameContext) {
        const auto contexts = engine::Object::FindObjectsOfType<BaseGameContext<>>();
        // Only a player without a context looks for one; it takes the first found, or stays
        // without.
        if (!contexts.empty()) _gameContext = contexts.front();
    }
    // Refused when the player was loaded before it woke.
    (void)LoadLevel(level, nullptr, true, nullptr);
}

// Returns false while another load is under way. That test comes before any member is written, so
// a refused call leaves the running load's level, session and extras alone. An accepted call drops
// the extras of the load before it, even when `args` is none.
bool LevelPlayer::LoadLevel(const engine::Ref<Level>& level, const std::shared_ptr<Args>& args,
                            bool startGame, OnLoad onLoad) {
    if (!level) engine::ThrowNullReference();
    if (!_loadingModule->IsIdle()) return false;
    this->level = level;
    _session = s_nextSession++;
    if (_extras) _extras->Clear();
    if (args)
        for (const auto& entry : *args) SetExtra(entry.key, entry.value);
    // Joins the caller's handlers and does not replace them, so both hear of the load.
    if (startGame)
        onLoad += OnLoad::Handler::Bind(_loadingModule.get(), &LoadingModule::StartLevel);
    return _loadingModule->StartLoading(level, *this, std::move(onLoad));
}

bool LevelPlayer::LoadingModule::StartLoading(const engine::Ref<Level>& level, LevelPlayer& player,
                                              OnLoad onLoad) {
    if (!IsIdle()) return false;
    _player = engine::Ref<LevelPlayer>(&player);
    const std::shared_ptr<AsyncOperationGroup> group = AsyncOperationGroup::New();
    _loadingOperation = group;
    // An error while decoding does not leave this method. It fails the group instead, so the load
    // ends by the usual path, the listeners are told none, and LoadLevel still returns true.
    try {
        level->LoadReferences(group);
        player.RootComponents = player.LoadComponents(group, level);
    } catch (const std::exception& error) {
        player.RootComponents = nullptr;
        engine::Debug::LogError("Level \"" + level->Name() +
                                "\" cannot be loaded: " + error.what());
        group->Fail(std::current_exception());
    }
    // The listeners and the completion handler are set before Start, in case the group completes
    // inside that call.
    _onLoad = std::move(onLoad);
    group->AddCompleted(
        AsyncOperationGroup::Completed::Handler::Bind(this, &LoadingModule::PreLoaded));
    group->Start();
    return true;
}

void LevelPlayer::LoadingModule::PreLoaded(std::shared_ptr<AsyncOperationGroup> group) {
    if (!_player) return;
    // The rest runs in a frame tick of the player, never inside the asset layer's callback.
    _player->RoutineManager().DoAction(
        ::RoutineManager::RoutineFinish::Bind(this, &LoadingModule::Loaded), 0.0f);
}

// The state is moved into locals and cleared before the listeners run, and nothing is written
// after them, so a listener that begins a new load does not have its state overwritten. The status
// is stored first because StartLevel reads it. Listeners get the player on success and none
// otherwise.
void LevelPlayer::LoadingModule::Loaded(bool complete, engine::Any data) {
    if (!complete || !_loadingOperation) return;
    const engine::AsyncOperationStatus status = _loadingOperation->Status();
    _loadingOperation = nullptr;
    _levelLoadStatus = status;
    const engine::Ref<LevelPlayer> player = _player;
    _player = nullptr;
    const OnLoad onLoad = std::move(_onLoad);
    onLoad.Invoke(status == engine::AsyncOperationStatus::Succeeded ? player
                                                                    : engine::Ref<LevelPlayer>());
}

// Also called after a failed load, which the test turns away.
void LevelPlayer::LoadingModule::StartLevel(engine::Ref<LevelPlayer> player) {
    if (_levelLoadStatus == engine::AsyncOperationStatus::Succeeded && player) player->StartGame();
}

// Actions advance before routines, here and in FixedUpdate, so a routine sees them already moved
// on by this tick.
void LevelPlayer::Update() {
    const float dt = engine::Time::DeltaTime();
    _actionManager.Update(dt);
    _routineManager.Update(dt);
}

void LevelPlayer::FixedUpdate() {
    const float dt = engine::Time::FixedDeltaTime();
    _fixedActionManager.Update(dt);
    _fixedRoutineManager.Update(dt);
}

// The roots exist before any component starts, and OnGameStart is raised after all have. If a
// component throws, OnGameStart is not raised, but `_levelStarted` is already true, so
// DestroyLevel still ends the components that were reached.
void LevelPlayer::StartGame() {
    _levelStarted = true;
    _levelStateManager = std::make_shared<LevelStateManager>();
    InitPhysicsRoot();
    InitDecorationRoot();
    InitComponents();
    OnGameStart.Invoke(engine::Ref<LevelPlayer>(this));
}

void LevelPlayer::DestroyLevel() {
    if (_levelStarted) {
        // Cleared before the loop, so a component that calls DestroyLevel from its End does not
        // begin a second round.
        _levelStarted = false;
        for (int32_t i = 0; i < _components.Count(); ++i) {
            const std::shared_ptr<BaseComponent> component = _components[i];
            component->End();
            if (auto* owner = dynamic_cast<IResourceOwner*>(component.get()))
                for (int32_t r = 0; r < owner->ResourceCount(); ++r)
                    owner->GetResource(r).ReleaseAsset();
        }
    }
    // Done for a level that never started as well.
    if (engine::GameObject* owner = Owner())
        engine::Object::Destroy(engine::Ref<engine::Object>(owner));
}

engine::Ref<engine::Transform> LevelPlayer::MakeChildNode(const std::string& name) {
    engine::Ref<engine::GameObject> node = engine::GameObject::Create(name);
    node->GetTransform()->SetParent(GetTransform(), false);
    return node->GetTransform();
}

void LevelPlayer::InitPhysicsRoot() {
    if (_physicsRoot)
        throw engine::InvalidOperationException("Physics root cannot be created multiple times.");
    _physicsRoot = MakeChildNode("physics");
    _physicsRoot->GetGameObject()->AddComponent<engine::Rigidbody2D>()->SetBodyType(
        engine::RigidbodyType2D::Static);
}

// Unlike the physics root this one can be made again. DecorationRoot may have created it before
// StartGame, in which case the old node goes, with what was put under it.
void LevelPlayer::InitDecorationRoot() {
    if (_decorationRoot) EngineExtensions::DestroyObj(_decorationRoot->GetGameObject());
    _decorationRoot = MakeChildNode("decoration");
}

engine::Ref<engine::Transform> LevelPlayer::DecorationRoot() {
    if (!_decorationRoot) InitDecorationRoot();
    return _decorationRoot;
}

void LevelPlayer::ResetData() { EngineExtensions::DestroyAllChildren(GetTransform()); }

void LevelPlayer::InitComponents() {
    if (!level) return;
    _components = engine::List<std::shared_ptr<BaseComponent>>();
    engine::Ref<engine::Transform> transform = GetTransform();
    // The player's position becomes the offset of the parentless components, and the player itself
    // moves to the origin so the distance is not counted twice. With the player at (5, 0, 0), a
    // component at (1, 0, 0) is placed at (6, 0, 0).
    const engine::Vector3 offset = transform->Position();
    transform->SetPosition(engine::Vector3::Zero);
    InitComponents(*level, offset, engine::Quaternion::Identity, RootComponents);
}

namespace {

std::string Describe(const Piece& piece) {
    return std::string(dynamic_cast<const Level*>(&piece) ? "Level" : "Piece") + " \"" +
           piece.Name() + "\"";
}

std::string DescribeRecord(const Piece& piece, int32_t key, const LevelComponentData* record) {
    std::string text = Describe(piece) + ": the component record under key " + std::to_string(key);
    if (record && record->definition && !record->definition->Name().empty())
        text += " (" + record->definition->Name() + ")";
    return text;
}

}  // namespace

std::shared_ptr<LevelPlayer::ComponentMap> LevelPlayer::LoadComponents(
    const std::shared_ptr<AsyncOperationGroup>& operationGroup, const engine::Ref<Piece>& root) {
    if (!root) return nullptr;
    Piece& piece = *root;
    // This is the stack of pieces being loaded, not a list of those seen: a piece may be embedded
    // twice side by side, but A inside B inside A is refused before it recurses without end.
    if (std::find(_loadingPieces.begin(), _loadingPieces.end(), &piece) != _loadingPieces.end())
        throw engine::FormatException(Describe(piece) + " embeds itself.");
    const Piece::LevelComponentMap& map = *piece.Components();
    if (!map.IsConsistent())
        throw engine::FormatException(Describe(piece) + ": the component map is damaged.");

    _loadingPieces.push_back(&piece);
    // Pops on an exception too; a piece left on the stack would be refused as embedding itself at
    // the next load.
    struct Pop {
        std::vector<const Piece*>& pieces;
        ~Pop() { pieces.pop_back(); }
    } pop{_loadingPieces};

    auto components = std::make_shared<ComponentMap>();
    // Noted before it is filled, so ReleaseComponents can still reach it if a later record throws
    // while something holds the map.
    _loadedMaps.push_back(components);
    const LoadArgs loadArgs{engine::Ref<LevelPlayer>(this), operationGroup};
    for (auto keys = map.GetKeyEnumerator(); keys.MoveNext();) {
        const int32_t key = keys.Current();
        const std::shared_ptr<LevelComponentData>& record = map[key];
        std::shared_ptr<BaseComponent> component;
        // Covers only the decoding. Errors from Load, further down, pass up with their own type
        // and text.
        try {
            if (!record) throw engine::FormatException("there is no record");
            if (!record->definition) throw engine::FormatException("it names no definition");
            component = record->GetObject<BaseComponent>();
            if (!component) throw engine::FormatException("it holds no object");
        } catch (const engine::InvalidCastException&) {
            throw engine::InvalidCastException(DescribeRecord(piece, key, record.get()) +
                                               " is not a component.");
        } catch (const std::exception& error) {
            throw engine::FormatException(DescribeRecord(piece, key, record.get()) +
                                          " cannot be read: " + error.what());
        }
        components->Add(key, component);
        component->Load(loadArgs);
        // Asked after Load, so resources that a component settles there are counted.
        if (auto* owner = dynamic_cast<IResourceOwner*>(component.get())) {
            for (int32_t r = 0; r < owner->ResourceCount(); ++r) {
                // A missing group is accepted until a resource really needs loading.
                if (!operationGroup) engine::ThrowNullReference();
                operationGroup->Add(owner->GetResource(r).LoadAssetAsync());
            }
        }
    }
    return components;
}

// Starts the components of one piece. `rootComponents` must be the map LoadComponents built from
// the same piece, since the keys come from the stored map and the objects from this one. A piece
// without a stored map has nothing to start.
void LevelPlayer::InitComponents(const Piece& root, const engine::Vector3& offset,
                                 const engine::Quaternion& rotation,
                                 const std::shared_ptr<ComponentMap>& rootComponents) {
    const std::shared_ptr<Piece::LevelComponentMap>& map = root.StoredComponents();
    if (!map) return;
    if (!rootComponents) engine::ThrowNullReference();
    StartParams params;
    params.initArgs.components = rootComponents;
    params.initArgs.parentTr = GetTransform();
    params.initArgs.player = engine::Ref<LevelPlayer>(this);
    params.starteds = s_startedIndexesPool.Get();
    // Sized by capacity and not by count, because the index is the key: keys 0, 1 and 3 are three
    // entries but need a flag at index 3. The pass relies on each key being below the capacity. A
    // pooled list may carry flags from an earlier start, hence the clearing.
    params.starteds->SetCountFast(map->Capacity());
    for (bool& flag : *params.starteds) flag = false;
    params.matrix = engine::Matrix4x4::TRS(offset, rotation, engine::Vector3::One);
    params.rotation = rotation;
    try {
        for (auto keys = map->GetKeyEnumerator(); keys.MoveNext();)
            StartElement(params, keys.Current());
    } catch (...) {
        // The list goes back to the pool on failure as well.
        s_startedIndexesPool.Release(std::move(params.starteds));
        throw;
    }
    s_startedIndexesPool.Release(std::move(params.starteds));
}

// Starts one component, its parent first. The flag is set before the recursion, which ends cycles:
// if 1 and 2 name each other, starting 1 goes to 2, whose call for 1 returns at once, so 2 starts
// before 1.
void LevelPlayer::StartElement(StartParams& params, int32_t key) {
    ExposedList<bool>& starteds = *params.starteds;
    if (starteds.array[key]) return;
    starteds.array[key] = true;

    ComponentMap& components = *params.initArgs.components;
    const std::shared_ptr<BaseComponent> component = components.At(key);
    if (!component) engine::ThrowNullReference();

    engine::Ref<engine::Transform> node;
    if (auto* child = dynamic_cast<IChild*>(component.get())) {
        const int32_t parentKey = child->Parent().id;
        // Only a component of this piece can be a parent (the embedding bridge is not one).
        if (parentKey >= 0 && parentKey < starteds.Count()) {
            // A key in range may have no component (2 among 0, 1 and 3), and a component that is
            // not an IParent offers no node. Both cases fall back to the player's transform.
            const std::shared_ptr<BaseComponent>* parent = components.TryFind(parentKey);
            if (parent && *parent) {
                if (auto* parentNode = dynamic_cast<IParent*>(parent->get())) {
                    // Must precede the Transform call, so that a node the parent makes in its
                    // Start is there to be used.
                    StartElement(params, parentKey);
                    node = parentNode->Transform();
                }
            }
        }
    }
    // Components under a parent keep their position as stored. For the others, an offset of (5, 0,
    // 0) and a quarter turn about z take (1, 0, 0) to (5, 1, 0), and their own rotation is applied
    // before that of the piece. The result is written into the component itself, so a loaded map
    // is meant to be started once.
    if (!node) {
        node = GetTransform();
        component->position = params.matrix.MultiplyPoint3x4(component->position);
        if (auto* rotated = dynamic_cast<IRotationOwner*>(component.get()))
            rotated->SetRotation(params.rotation * rotated->Rotation());
    }

    // Copied, so this component's node and numbers do not reach the next one through the shared
    // parameters.
    BaseComponent::InitArgs args = params.initArgs;
    args.parentTr = node;
    // `id` is the place in start order over the whole level, `componentId` the key within the
    // piece. With keys 0, 1 and 3 where 3 is the parent of 0, the order is 3, 0, 1 and the ids are
    // 0, 1, 2, if no Start adds more.
    args.id = _components.Count();
    args.componentId = key;
    // Added before Start, so components started from within it get later ids, and DestroyLevel
    // also ends one whose Start threw.
    _components.Add(component);
    try {
        component->Start(args);
    } catch (const std::exception& error) {
        engine::Debug::LogError("Exception on component start (" + component->GetType().Name() +
                                " id: " + std::to_string(key) +
                                " pos:" + component->position.ToString() + ")");
        engine::Debug::LogError(error.what());
        // Thrown on after logging, so the remaining components of the pass are not started.
        throw;
    }
}

// Keyed by place in start order and not by component key, so two states match only if the
// components started in the same order.
engine::Any LevelPlayer::GameState() const {
    auto state = std::make_shared<engine::Dictionary<int32_t, engine::Any>>();
    for (int32_t i = 0; i < _components.Count(); ++i)
        if (dynamic_cast<ISaveable*>(_components[i].get())) state->Add(i, _components[i]->Boxed());
    return engine::Any(state);
}

size_t LevelPlayer::ExtraHash::operator()(const engine::Any& key) const {
    if (const auto* text = key.Peek<std::string>()) return std::hash<std::string>()(*text);
    if (const auto* type = key.Peek<const engine::Type*>()) return std::hash<const void*>()(*type);
    if (const auto* number = key.Peek<int32_t>()) return std::hash<int32_t>()(*number);
    // Keys of other types all share the hash of their type: lookups stay correct through the
    // equality test but grow slower with their number.
    return key.Type().hash_code();
}

void LevelPlayer::SetExtra(const engine::Any& key, engine::Any extra) {
    if (!_extras) _extras = std::make_unique<Args>();
    (*_extras)[key] = std::move(extra);
}

// None when the key is missing or no extra was ever set. The pointer leads into the dictionary, so
// use it before the extras change.
const engine::Any* LevelPlayer::FindExtra(const engine::Any& key) const {
    return _extras ? _extras->TryFind(key) : nullptr;
}

// `value` is left untouched when the key is missing. The extra is moved out before Remove, because
// `found` points into the entry being removed.
bool LevelPlayer::TakeExtra(const engine::Any& key, engine::Any& value) {
    engine::Any* found = _extras ? _extras->TryFind(key) : nullptr;
    if (!found) return false;
    value = std::move(*found);
    _extras->Remove(key);
    return true;
}
