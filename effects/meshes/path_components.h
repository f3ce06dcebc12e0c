// Level components of paths and points: a line that bends a reference mesh along an authored
// Bezier path, a point that answers its world position, and a record of what to repeat along a
// path (data only: nothing in the level reads it yet).
#pragma once
#include <cstdint>
#include <memory>

#include "effects/meshes/line3d.h"
#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/reflect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "foundation/containers/element_reference.h"
#include "foundation/geometry/bezier_path3d.h"
#include "level/runtime/base_component.h"

class LevelPlayer;

/// One line of the level under the level's shared kinematic body.
class Line3DComponent : public ComponentDefinition<Line3DComponent> {
public:
    /// The level-player extras key of the shared line body.
    static constexpr const char* c_lineData = "l3ddt";

    /// The kinematic body every line of a level is placed under.
    class Line3DShared {
    public:
        engine::Ref<engine::Rigidbody> rigidbody;

        /// The level's holder, made on first use: a kinematic body on a "line rb" object under
        /// the player's transform.
        static std::shared_ptr<Line3DShared> GetForPlayer(const engine::Ref<LevelPlayer>& player);
    };

    class Data : public BaseComponent, public IRotationOwner {
    public:
        engine::Ref<engine::Material> material;
        std::shared_ptr<BezierPath3D> path;
        engine::Ref<engine::Mesh> referenceMesh;
        engine::Vector3 meshScale = engine::Vector3::One;
        bool hasCollider = false;
        engine::Vector3 scale = engine::Vector3::One;

        /// Creates the line under the level's shared body at the component's position and
        /// rotation (the parent transform is not used).
        void Start(const InitArgs& initData) override;
        /// A new object with a line under `parent`, drawn at once; with a mesh collider when
        /// `hasCollider`.
        engine::Ref<Line3D> CreateLine(const engine::Ref<engine::Transform>& parent);
        /// Gives `line` the component's mesh, material, path and scales and rebuilds it (marked
        /// dirty first when `forced`); nothing for none.
        void UpdateVisuals(const engine::Ref<Line3D>& line, bool forced);
        engine::Quaternion Rotation() const override { return _rotation; }
        void SetRotation(const engine::Quaternion& value) override { _rotation = value; }
        /// The line made at the start; none before it.
        const engine::Ref<Line3D>& Line() const { return _line; }

        LEVEL_COMPONENT(Line3DComponent, BaseComponent, material, path, referenceMesh, meshScale,
                        hasCollider, SERIALIZED(_rotation), scale)

    private:
        // Identity for a record that sets no rotation: an all-zero one would fold the line into
        // a point.
        engine::Quaternion _rotation = engine::Quaternion::Identity;
        engine::Ref<Line3D> _line;
    };
};

/// A point of the level that answers its world position.
class PointComponent : public ComponentDefinition<PointComponent> {
public:
    class Data : public BaseComponent, public IChild {
    public:
        ElementReference parent;
        /// Where the point lives; none before the start.
        engine::Ref<engine::Transform> ParentTr;

        void Start(const InitArgs& initData) override { ParentTr = initData.parentTr; }
        /// `position` from the parent's local space into the world; `position` itself without
        /// a parent.
        engine::Vector3 WorldPosition() const;
        /// Input 0 answers WorldPosition as a 3D vector; any other input answers none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        ElementReference Parent() const override { return parent; }

        LEVEL_COMPONENT(PointComponent, BaseComponent, parent)
    };
};

/// What to place along a path and how often; stored for the tools, not acted on.
class BezierRepeaterComponent : public ComponentDefinition<BezierRepeaterComponent> {
public:
    enum class StepType : int32_t { Percentage = 0, SmallAccurate = 1 };

    struct Step {
        StepType type = StepType::Percentage;
        float value = 0.1f;

        REFLECT_STRUCT(BezierRepeaterComponent::Step, type, value)
    };

    struct Repeater {
        engine::Array<engine::Ref<engine::Component>> prefabReferences = nullptr;
        Step sampleStep;
        int32_t stepPerSpawn = 1;
        std::shared_ptr<BezierPath3D> path;

        REFLECT_STRUCT(BezierRepeaterComponent::Repeater, prefabReferences, sampleStep,
                       stepPerSpawn, path)
    };

    class Data : public BaseComponent, public IRotationOwner {
    public:
        engine::Quaternion rotation = engine::Quaternion::Identity;
        Repeater repeater;

        void Start(const InitArgs& initData) override {}
        engine::Quaternion Rotation() const override { return rotation; }
        void SetRotation(const engine::Quaternion& value) override { rotation = value; }

        LEVEL_COMPONENT(BezierRepeaterComponent, BaseComponent, rotation, repeater)
    };

    REFLECT_MEMBER_ENUM(StepType, Percentage, SmallAccurate)
};

/// The repeater record on a scene object.
class BezierRepeater : public engine::Behaviour {
public:
    BezierRepeaterComponent::Repeater repeater;

    REFLECT_DERIVED(BezierRepeater, engine::Behaviour, repeater)
};
