// The contract of every level component: the run-time data class that a level record is read
// into, its start arguments, and the small interfaces by which the level player recognises
// parents, children, rotations and extension behaviours.
#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/assets/asset_reference.h"
#include "engine/core/any.h"
#include "engine/core/dictionary.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/element_reference.h"
#include "level/runtime/component_definition.h"
#include "level/runtime/level_player.h"
#include "level/runtime/logic_connections.h"

class BaseComponent;

/// Key -> component of one piece, as components receive it when they start.
using ComponentDictionary = LogicConnections::Components<BaseComponent>;

/// The run-time data of a level component: read from a stored record, loaded, started once,
/// ended when the level is destroyed.
class BaseComponent : public ILogicComponent, public std::enable_shared_from_this<BaseComponent> {
public:
    /// What a component receives when it starts.
    struct InitArgs {
        /// Every component of the piece being started, by key.
        std::shared_ptr<ComponentDictionary> components;
        /// Where the component's scene objects go: the parent's node for a child, else the
        /// level player's transform.
        engine::Ref<engine::Transform> parentTr;
        engine::Ref<LevelPlayer> player;
        /// The start index: how many components had started before this one.
        int32_t id = 0;
        /// The component's key in `components`.
        int32_t componentId = 0;

        /// components[id] when it is a T, else none; KeyNotFoundException when the key is
        /// absent.
        template <class T>
        std::shared_ptr<T> GetComponent(int32_t id) const {
            if (!components) engine::ThrowNullReference();
            return std::dynamic_pointer_cast<T>(components->At(id));
        }
        /// The component being started, as a T.
        template <class T>
        std::shared_ptr<T> GetOwnComponent() const {
            return GetComponent<T>(componentId);
        }
    };

    /// Authored position in the piece's space; rewritten to the placed position before Start.
    engine::Vector3 position;

    BaseComponent() = default;
    ~BaseComponent() override = default;

    /// The object template the component places (none for components that place none).
    virtual engine::Ref<engine::Transform> PrefabReference() const { return {}; }
    /// The component's links; none by default (no outputs).
    std::shared_ptr<LogicConnections> Connections() const override { return nullptr; }
    /// Ignored by components without outputs.
    void SetConnections(std::shared_ptr<LogicConnections> connections) override {}
    /// Runs once while the level loads, before any component starts; adds the component's
    /// asynchronous loads to `loadArgs.operationGroup`.
    virtual void Load(const LevelPlayer::LoadArgs& loadArgs) {}
    /// Runs once when the level starts, parent before child, in key order.
    virtual void Start(const InitArgs& initData) = 0;
    /// Runs once when the level is destroyed, in start order.
    virtual void End() {}
    /// Answers the component itself, whatever the input.
    engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                            const engine::Any& input) override {
        return Boxed();
    }

    /// This component boxed as its own class (std::shared_ptr of the most derived registered
    /// data class), so that the answer unboxes as any of its bases.
    virtual engine::Any Boxed() { return engine::Any(shared_from_this()); }
    /// The registered type of the component's data class.
    virtual const engine::Type& GetType() const { return engine::TypeOf<BaseComponent>(); }

    REFLECT(BaseComponent, position)
};

/// A component that can be authored under a parent component.
class IChild {
public:
    virtual ~IChild() = default;
    /// The parent's key; -1 for none.
    virtual ElementReference Parent() const = 0;
};

/// A component whose scene object hosts the objects of its children.
class IParent {
public:
    virtual ~IParent() = default;
    /// Where child components place their objects; none before the component started.
    virtual engine::Ref<engine::Transform> Transform() const = 0;
};

/// A component with an authored rotation, which the player turns with its piece.
class IRotationOwner {
public:
    virtual ~IRotationOwner() = default;
    virtual engine::Quaternion Rotation() const = 0;
    virtual void SetRotation(const engine::Quaternion& rotation) = 0;
};

/// A component whose assets load with the level and are released when it ends.
class IResourceOwner {
public:
    virtual ~IResourceOwner() = default;
    virtual int32_t ResourceCount() const = 0;
    /// The reference of resource `index` (0 to ResourceCount() - 1).
    virtual engine::AssetReference& GetResource(int32_t index) = 0;
};

/// A behaviour on an object template that the placing component starts with its own start
/// arguments.
class IComponentExtension {
public:
    virtual ~IComponentExtension() = default;
    virtual void Start(const BaseComponent::InitArgs& initData) = 0;
};

/// Marks component data whose state belongs to the level's game state.
class ISaveable {
public:
    virtual ~ISaveable() = default;
};
