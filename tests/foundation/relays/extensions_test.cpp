/*
 * Checks small helpers for destroying objects, finding components, ray and pose arithmetic,
 * smoothing, and physics bodies. Most cases are worked examples with values that can be followed
 * by hand, next to the edge cases a caller may run into: null arguments, a ray parallel to the
 * plane, NaN, a zero time step or a quaternion that is not a rotation. The tests that need objects
 * create their own world, and they step it where an effect is due only at the end of a frame or in
 * a physics step. The pure arithmetic runs without a world.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "foundation/relays/axis.h"
#include "foundation/relays/engine_extensions.h"
#include "foundation/relays/math_extensions.h"
#include "foundation/relays/physics_extensions.h"
#include "foundation/relays/pose_extensions.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

TEST(EngineExtensions, DestroyHelpersWaitForTheFrameEndAndTakeChildrenLastFirst) {
    engine::TestWorld world;
    auto parent = GameObject::Create("parent");
    std::vector<std::string> order;
    // Writes down its object's name on destruction, so the test can read the order afterwards. The
    // vector belongs to the test and has to outlive these components.
    struct Goodbye : engine::Behaviour {
        std::vector<std::string>* order = nullptr;
        void OnDestroy() override { order->push_back(Name()); }
    };
    for (const char* name : {"a", "b", "c"}) {
        auto child = GameObject::Create(name);
        child->GetTransform()->SetParent(parent->GetTransform());
        child->AddComponent<Goodbye>()->order = &order;
    }
    EngineExtensions::DestroyAllChildren(parent->GetTransform());
    EXPECT_TRUE(order.empty()) << "destruction waits for the end of the frame";
    // The raw list still holds the three children, while ChildCount already leaves them out. Code
    // that runs between the call and the frame's end can therefore see two different answers.
    EXPECT_EQ(parent->GetTransform()->ChildrenRaw().size(), 3u);
    EXPECT_EQ(parent->GetTransform()->ChildCount(), 0) << "the doomed children are not found";
    world.Step();
    EXPECT_EQ(order, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(parent->GetTransform()->ChildCount(), 0);
    // A parent without children and a null parent are both accepted and do nothing.
    EngineExtensions::DestroyAllChildren(parent->GetTransform());
    EngineExtensions::DestroyAllChildren(nullptr);
    EngineExtensions::DestroySelf(parent);
    EngineExtensions::DestroyObj(nullptr);
    world.Step();
    EXPECT_FALSE(parent);
}

TEST(EngineExtensions, GetOrAddComponentReusesAndAddsAndPositionOnZMeetsThePlane) {
    engine::TestWorld world;
    auto go = GameObject::Create("thing");
    auto first = EngineExtensions::GetOrAddComponent<engine::BoxCollider>(go);
    EXPECT_EQ(EngineExtensions::GetOrAddComponent<engine::BoxCollider>(go), first);
    // The overload that takes a component searches the object it sits on, so it finds the same
    // collider.
    EXPECT_EQ(
        EngineExtensions::GetOrAddComponent<engine::BoxCollider>(Ref<engine::Component>(first)),
        first);
    // Immediate destruction needs no step, so the very next call already has to treat the collider
    // as gone.
    engine::Object::DestroyImmediate(first);
    auto second = EngineExtensions::GetOrAddComponent<engine::BoxCollider>(go);
    EXPECT_TRUE(second);
    EXPECT_NE(second, first) << "a destroyed component counts as none";
    EXPECT_THROW(EngineExtensions::GetOrAddComponent<engine::BoxCollider>(Ref<GameObject>()),
                 engine::NullReferenceException);

    // From z = -10 to the plane at 0 is 10 units along z. The ray rises 0.5 per unit, so it meets
    // the plane at y = 5.
    EXPECT_TRUE(EngineExtensions::PositionOnZ(engine::Ray({0, 0, -10}, {0, 0.5f, 1}), 0) ==
                Vector3(0, 5, 0));
    // The plane lies 2 units behind the origin, so the factor is -2 and y becomes -1.
    EXPECT_TRUE(EngineExtensions::PositionOnZ(engine::Ray({0, 0, -10}, {0, 0.5f, 1}), -12) ==
                Vector3(0, -1, -12))
        << "behind the origin too";
    // The ray runs parallel to the plane, so the distance is divided by zero. Callers must check
    // for a result that is not finite, as nothing is thrown.
    EXPECT_FALSE(
        std::isfinite(EngineExtensions::PositionOnZ(engine::Ray({0, 0, 0}, {1, 0, 0}), 1).x));
}

TEST(MathExtensions, LerpAmountsAndCloseness) {
    // The rate is meant per frame of 1/60 s. Two such frames at 0.1 leave 0.9 * 0.9 = 0.81 of the
    // way, so 1/30 s gives 0.19. A rate of 1 arrives at once however short the step.
    const struct {
        float rate, dt, expected;
    } lerps[] = {{0.1f, 1.0f / 60, 0.1f},
                 {0.1f, 1.0f / 30, 0.19f},
                 {0.1f, 0, 0},
                 {1, 0.5f, 1},
                 {1, 1e-4f, 1}};
    for (const auto& c : lerps)
        EXPECT_NEAR(MathExtensions::CalculateLerpAmount(c.rate, c.dt), c.expected, 1e-5f)
            << c.rate << " " << c.dt;
    // The tolerance lies between a difference of 0.00005, which passes, and 0.0002, which does
    // not. The order of the arguments makes no difference, and NaN on either side counts as not
    // close.
    const struct {
        float a, b;
        bool close;
    } pairs[] = {{1, 1.00005f, true}, {1, 1.0002f, false},       {1.00005f, 1, true},
                 {-2, -2, true},      {std::nanf(""), 1, false}, {1, std::nanf(""), false}};
    for (const auto& c : pairs)
        EXPECT_EQ(MathExtensions::ApproximatelyClose(c.a, c.b), c.close) << c.a << " " << c.b;
}

TEST(PoseAndAxis, FramesAsDocumented) {
    const engine::Pose source({1, 0, 0}, Quaternion::Euler(0, 90, 0));
    const engine::Pose pose({1, 0, 2}, Quaternion::Euler(0, 90, 0));
    // The offset between the poses is (0, 0, 2). Undoing the source's 90 degree yaw turns +Z into
    // -X, which gives (-2, 0, 0), and the equal rotations cancel out.
    const engine::Pose local = PoseExtensions::GetInverseTransformedBy(pose, source);
    EXPECT_TRUE(local.position == Vector3(-2, 0, 0)) << local.position.ToString();
    EXPECT_TRUE(local.rotation == Quaternion::Identity);
    EXPECT_TRUE(PoseExtensions::InverseTransformPoint(source, {1, 0, 2}) == Vector3(-2, 0, 0));

    const Axis axis({0, 0, 1}, {0, 1, 0});
    // The right vector is forward cross up: (0, 0, 1) x (0, 1, 0) = (-1, 0, 0).
    EXPECT_TRUE(axis.right.Equals(Vector3(-1, 0, 0)));
    // The inputs are neither unit length nor at right angles, and they are not corrected. A caller
    // who needs a clean frame must pass one.
    const Axis raw({0, 0, 2}, {1, 1, 0});
    EXPECT_TRUE(raw.forward.Equals(Vector3(0, 0, 2))) << "kept as given";
    EXPECT_TRUE(raw.up.Equals(Vector3(1, 1, 0)));
}

TEST(PhysicsExtensions, RotationArithmetic) {
    Quaternion q = Quaternion::Identity;
    // The angular velocity is in radians per second. A hundred steps of 0.01 s add up to one
    // second at PI / 2, and the tolerance of one degree leaves room for the error that builds up
    // over the steps.
    for (int i = 0; i < 100; ++i)
        PhysicsExtensions::ApplyAngularVelocity(q, 0.01f, {0, engine::Mathf::PI / 2, 0});
    EXPECT_NEAR(Quaternion::Angle(q, Quaternion::Euler(0, 90, 0)), 0.0f, 1.0f)
        << "a quarter turn in a second";

    // The odd starting value shows that a zero result was really written and was not just left
    // over.
    Vector3 velocity(9, 9, 9);
    EXPECT_TRUE(PhysicsExtensions::TryCalculateRequiredAngularVelocity(q, q, 0.02f, velocity));
    EXPECT_TRUE(velocity == Vector3::Zero);
    const Quaternion step = Quaternion::Euler(0, 1, 0);
    EXPECT_TRUE(PhysicsExtensions::TryCalculateRequiredAngularVelocity(Quaternion::Identity, step,
                                                                       0.02f, velocity));
    // One degree is about 0.01745 rad, and over 0.02 s that makes roughly 0.873 rad/s.
    EXPECT_NEAR(velocity.y, engine::Mathf::Deg2Rad / 0.02f, 0.01f);
    const Quaternion flipped(-step.x, -step.y, -step.z,
                             -step.w);  // the same turn, other hemisphere
    EXPECT_TRUE(PhysicsExtensions::TryCalculateRequiredAngularVelocity(Quaternion::Identity,
                                                                       flipped, 0.02f, velocity));
    // A quaternion and its negative describe the same rotation. Read naively, the negated one
    // would look like a turn of 359 degrees, so the speed must match the short way round.
    EXPECT_NEAR(velocity.Magnitude(), engine::Mathf::Deg2Rad / 0.02f, 0.01f);
    // What the estimate cannot serve: no time to turn in, or a target that is not a rotation.
    EXPECT_FALSE(PhysicsExtensions::TryCalculateRequiredAngularVelocity(Quaternion::Identity, step,
                                                                        0.0f, velocity));
    // A quaternion of length 3 is refused through the return value, so callers must check it
    // before they use the velocity.
    EXPECT_FALSE(PhysicsExtensions::TryCalculateRequiredAngularVelocity(
        Quaternion::Identity, Quaternion(0, 3, 0, 0), 0.02f, velocity));
}

TEST(PhysicsExtensions, CentresOfCollidersAndMovesByTheCentreOfMass) {
    engine::TestWorld world;
    // Physics settings are shared through static calls, so they are reset here to keep other tests
    // from affecting this one.
    engine::Physics::ResetSettings();
    auto go = GameObject::Create("body");
    auto box = go->AddComponent<engine::BoxCollider>();
    box->SetCenter({0, 2, 0});
    auto sphere = go->AddComponent<engine::SphereCollider>();
    sphere->SetCenter({1, 0, 0});
    auto capsule = go->AddComponent<engine::CapsuleCollider>();
    capsule->SetCenter({0, 0, 3});
    auto controller = GameObject::Create("player")->AddComponent<engine::CharacterController>();
    controller->SetCenter({0, 1, 0});
    EXPECT_TRUE(PhysicsExtensions::GetLocalCenter(box) == Vector3(0, 2, 0));
    EXPECT_TRUE(PhysicsExtensions::GetLocalCenter(sphere) == Vector3(1, 0, 0));
    EXPECT_TRUE(PhysicsExtensions::GetLocalCenter(capsule) == Vector3(0, 0, 3));
    EXPECT_TRUE(PhysicsExtensions::GetLocalCenter(controller) == Vector3::Zero)
        << "not a box, capsule or sphere";
    // Null gives the same zero as an unsupported collider, so the result cannot tell the two
    // apart.
    EXPECT_TRUE(PhysicsExtensions::GetLocalCenter(nullptr) == Vector3::Zero);

    // With these two switched off, the box alone decides the centre of mass, which puts it at (0,
    // 2, 0) from the body.
    sphere->SetEnabled(false);
    capsule->SetEnabled(false);
    auto body = go->AddComponent<engine::Rigidbody>();
    // A kinematic body is not pulled by gravity, so the requested move is the one thing that
    // changes its position.
    body->SetIsKinematic(true);
    PhysicsExtensions::MoveByCenterOfMass(body, {5, 5, 5});
    world.Step();
    EXPECT_TRUE(body->WorldCenterOfMass() == Vector3(5, 5, 5))
        << body->WorldCenterOfMass().ToString();
    // The target applies to the centre of mass, so the body itself ends up 2 lower: (5, 5, 5) -
    // (0, 2, 0) = (5, 3, 5).
    EXPECT_TRUE(body->Position() == Vector3(5, 3, 5));
}

}  // namespace
