// The generic object-template spawner: at start it places an instance of its template under its
// parent node at its authored pose and scale, then hands its own start arguments to the
// instance's extension behaviour. Its data classes are the base of the spawners of the game.
#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "level/runtime/base_component.h"

class PrefabSpawnerComponent : public ComponentDefinition<PrefabSpawnerComponent> {
public:
    /// What every spawner shares: pose, scale, parent and the placed instance.
    class BaseData : public BaseComponent, public IChild, public IRotationOwner {
    public:
        engine::Quaternion Rotation() const override { return _rotation; }
        void SetRotation(const engine::Quaternion& rotation) override { _rotation = rotation; }
        ElementReference Parent() const override { return _parent; }
        /// Input 1: the instance's 3D body; 2: activates the instance; 3: deactivates it; 4: its
        /// 2D body; any other: its transform. Before the start, inputs 1 to 4 raise
        /// NullReferenceException and the others answer none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        /// The placed instance's transform; none before the start.
        const engine::Ref<engine::Transform>& Instance() const { return _instance; }

        /// The component-wise quotient of `a` by `b`.
        static engine::Vector3 Divide(const engine::Vector3& a, const engine::Vector3& b) {
            return {a.x / b.x, a.y / b.y, a.z / b.z};
        }

        REFLECT_DERIVED(PrefabSpawnerComponent::BaseData, BaseComponent,
                        SERIALIZED_PROTECTED(_rotation), SERIALIZED_PROTECTED(_scale),
                        SERIALIZED_PROTECTED(_parent), PRIVATE(_instance))

    protected:
        engine::Quaternion _rotation = engine::Quaternion::Identity;
        engine::Vector3 _scale = engine::Vector3::One;
        ElementReference _parent;
        engine::Ref<engine::Transform> _instance;
    };

    class Data : public BaseData, public IParent {
    public:
        /// The template to spawn: a component of the template asset.
        engine::Ref<engine::Component> res;

        /// The template's transform; none without one or when the template's class is hidden
        /// from editors.
        engine::Ref<engine::Transform> PrefabReference() const override;
        /// Places an instance of `res` under `initData.parentTr`, then starts the first
        /// extension behaviour of the instance with `initData`.
        void Start(const InitArgs& initData) override;
        engine::Ref<engine::Transform> Transform() const override { return _instance; }

        LEVEL_COMPONENT(PrefabSpawnerComponent, PrefabSpawnerComponent::BaseData, res)
    };
};
