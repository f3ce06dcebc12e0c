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
#include "foundation/relays/engine_extensions.h"
#include "level/runtime/base_component.h"
#include "level/runtime/level.h"

namespace {

// Lists of started flags, reused across starts (a start inside a start takes its own).
class StartedFlagsPool {
public:
    ExposedList<bool>* Get() {
        if (_stack.empty()) return new ExposedList<bool>();
        ExposedList<bool>* list = _stack.back().release();
        _stack.pop_back();
        return list;
    }
    void Release(ExposedList<bool>* list) { _stack.emplace_back(list); }

private:
    std::vector<std::unique_ptr<ExposedList<bool>>> _stack;
};

StartedFlagsPool& s_startedIndexesPool() {
    static StartedFlagsPool pool;
    return pool;
}

}  // namespace

struct LevelPlayer::StartParams {
    BaseComponent::InitArgs initArgs;
    ExposedList<bool>* starteds = nullptr;
    engine::Matrix4x4 matrix;
    engine::Quaternion rotation;
};

LevelPlayer::LevelPlayer() = default;
LevelPlayer::~LevelPlayer() { ReleaseComponents(); }

void LevelPlayer::OnDestroy() { ReleaseComponents(); }

void LevelPlayer::ReleaseComponents() {
    std::vector<std::weak_ptr<ComponentMap>> maps;
    maps.swap(_loadedMaps);
    for (const auto& weak : maps)
        if (auto map = weak.lock()) map->Clear();
    _components = engine::List<std::shared_ptr<BaseComponent>>();
    RootComponents = nullptr;
}

void LevelPlayer::Awake() {
    _levelStarted = false;
    _actionManager = std::make_unique<::ActionManager>();
    _fixedActionManager = std::make_unique<::ActionManager>();
    _routineManager = std::make_unique<::RoutineManager>();
    _fixedRoutineManager = std::make_unique<::RoutineManager>();
    ResetData();
}

void LevelPlayer::Update() {
    const float dt = engine::Time::DeltaTime();
    _actionManager->Update(dt);
    _routineManager->Update(dt);
}

void LevelPlayer::FixedUpdate() {
    const float dt = engine::Time::FixedDeltaTime();
    _fixedActionManager->Update(dt);
    _fixedRoutineManager->Update(dt);
}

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
        _levelStarted = false;
        for (int32_t i = 0; i < _components.Count(); ++i) _components[i]->End();
    }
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
    if (std::find(_loadingPieces.begin(), _loadingPieces.end(), &piece) != _loadingPieces.end())
        throw engine::FormatException(Describe(piece) + " embeds itself.");
    const Piece::LevelComponentMap& map = *piece.Components();
    if (!map.IsConsistent())
        throw engine::FormatException(Describe(piece) + ": the component map is damaged.");

    _loadingPieces.push_back(&piece);
    struct Pop {
        std::vector<const Piece*>& pieces;
        ~Pop() { pieces.pop_back(); }
    } pop{_loadingPieces};

    auto components = std::make_shared<ComponentMap>();
    _loadedMaps.push_back(components);
    const LoadArgs loadArgs{engine::Ref<LevelPlayer>(this), operationGroup};
    for (auto keys = map.GetKeyEnumerator(); keys.MoveNext();) {
        const int32_t key = keys.Current();
        const std::shared_ptr<LevelComponentData>& record = map[key];
        std::shared_ptr<BaseComponent> component;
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
    }
    return components;
}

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
    params.starteds = s_startedIndexesPool().Get();
    params.starteds->SetCountFast(map->Capacity());
    for (bool& flag : *params.starteds) flag = false;
    params.matrix = engine::Matrix4x4::TRS(offset, rotation, engine::Vector3::One);
    params.rotation = rotation;
    try {
        for (auto keys = map->GetKeyEnumerator(); keys.MoveNext();)
            StartElement(params, keys.Current());
    } catch (...) {
        s_startedIndexesPool().Release(params.starteds);
        throw;
    }
    s_startedIndexesPool().Release(params.starteds);
}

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
            const std::shared_ptr<BaseComponent>* parent = components.TryFind(parentKey);
            if (parent && *parent) {
                if (auto* parentNode = dynamic_cast<IParent*>(parent->get())) {
                    StartElement(params, parentKey);
                    node = parentNode->Transform();
                }
            }
        }
    }
    if (!node) {
        node = GetTransform();
        component->position = params.matrix.MultiplyPoint3x4(component->position);
        if (auto* rotated = dynamic_cast<IRotationOwner*>(component.get()))
            rotated->SetRotation(params.rotation * rotated->Rotation());
    }

    BaseComponent::InitArgs args = params.initArgs;
    args.parentTr = node;
    args.id = _components.Count();
    args.componentId = key;
    _components.Add(component);
    try {
        component->Start(args);
    } catch (const std::exception& error) {
        engine::Debug::LogError("Exception on component start (" + component->GetType().Name() +
                                " id: " + std::to_string(key) +
                                " pos:" + component->position.ToString() + ")");
        engine::Debug::LogError(error.what());
        throw;
    }
}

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
    return key.Type().hash_code();
}

void LevelPlayer::SetExtra(const engine::Any& key, engine::Any extra) {
    if (!_extras) _extras = std::make_unique<Extras>();
    (*_extras)[key] = std::move(extra);
}

const engine::Any* LevelPlayer::FindExtra(const engine::Any& key) const {
    return _extras ? _extras->TryFind(key) : nullptr;
}

bool LevelPlayer::TakeExtra(const engine::Any& key, engine::Any& value) {
    engine::Any* found = _extras ? _extras->TryFind(key) : nullptr;
    if (!found) return false;
    value = std::move(*found);
    _extras->Remove(key);
    return true;
}
