// A rope: a chain of 2D physics links (capsule bodies hung on hinges) drawn as one skinned
// strip. RopePhysics turns a list of link transforms into the chain and lays it along a
// polyline; Rope keeps a LineRendererPlus and a RopePhysics on the same polyline, the strip's
// pieces being the chain's links, so that the physics moves the drawing. A rope keeps the shape
// it was last given: nothing rebuilds it by itself.
#pragma once
#include <cstdint>
#include <span>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/joint2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/reflect/reflect.h"
#include "level/components/line_renderer_plus.h"
#include "level/runtime/base_component.h"

class RopePhysics : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::GameObject>> linkObjects;
    engine::Array<engine::Ref<engine::Transform>> linkTransforms;
    engine::Array<engine::Ref<engine::Rigidbody2D>> linkBodies;
    engine::Array<engine::Ref<engine::CapsuleCollider2D>> linkCapsules;
    /// One fewer than the links: hinge i, on link i, holds link i + 1.
    engine::Array<engine::Ref<engine::HingeJoint2D>> linkHinges;
    /// False: the links are this object's own children; true: someone else's transforms.
    bool useExternalTransforms = false;
    int32_t linkCount = 10;
    float length = 2.0f;
    float thickness = 1.0f;

    /// Makes `transforms` the links (linkCount becomes their number), adding a capsule and a 2D
    /// body to each where missing and a hinge on each but the last, connected to the next. In
    /// external mode the object's own children (left from its own mode) are destroyed first,
    /// except those among `transforms`.
    void Construct(std::span<const engine::Ref<engine::Transform>> transforms);
    /// Own mode only: replaces the children with `linkCount` links "piece 0", "piece 1", ...
    /// laid `length` x `thickness` apart along x. In external mode an error is logged instead.
    void Construct(int32_t linkCount);
    /// Lays the links along `points` (linkCount + 1 of them) with capsules `thickness` wide:
    /// link i at point i turned toward point i + 1, at rest, its hinge at its far end. Another
    /// number of points or a thickness of 0 or less is logged as an error and changes nothing;
    /// false then.
    bool UpdatePoints(std::span<const engine::Vector2> points, float thickness);

    REFLECT_DERIVED(RopePhysics, engine::Behaviour, linkObjects, linkTransforms, linkBodies,
                    linkCapsules, linkHinges, useExternalTransforms, linkCount, length, thickness)
};

class Rope : public engine::Behaviour, public IComponentExtension {
public:
    engine::Ref<LineRendererPlus> line;
    engine::Ref<RopePhysics> physics;
    /// One more than the links.
    engine::Array<engine::Vector2> pointPositions;
    int32_t linkCount = 2;
    float thickness = 1.0f;

    int32_t LinkCount() const { return linkCount; }
    /// At least 1; a changed count rebuilds the rope straight (Reconstruct).
    void SetLinkCount(int32_t count);
    float Thickness() const { return thickness; }
    /// At least 0; a changed value lays the rope again along its points (SetPoints).
    void SetThickness(float value);

    /// A straight rope of `linkCount` links as long as it is wide: the thickness goes back to
    /// 1, point i at (2 i, 0), the strip 2 wide, its pieces made the chain's links.
    void Reconstruct(int32_t linkCount);
    /// Lays the chain and the strip (2 x `thickness` wide) along `points`. Points that do not
    /// number one more than the links are refused with the chain's error, and nothing changes;
    /// a thickness the chain refuses leaves the chain as it was and redraws the strip.
    void SetPoints(std::span<const engine::Vector2> points, float thickness);

    /// Placed by a level component: builds the rope along its authored points when they number
    /// one more than its links, else straight with its link count.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;

    REFLECT_DERIVED(Rope, engine::Behaviour, line, physics, pointPositions, linkCount, thickness)
};
