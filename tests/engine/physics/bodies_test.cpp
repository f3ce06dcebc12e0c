/*
 * Drives rigid bodies, joints, collision filters and materials through a fixed-step world and
 * checks the poses, velocities and callbacks that result. A typical test builds objects with the
 * fixture's helpers, steps the world, then compares the outcome with a value worked out by hand. A
 * step lasts 0.02 seconds, so the step counts are really durations, and changing the step length
 * would upset many expected numbers. Tests of callbacks attach a listener first and read the
 * shared log afterwards. The determinism and layer name tests run without the fixture and look
 * after static state themselves.
 */
#include <cmath>
#include <cstring>

#include "engine/physics/joint.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/physics_material.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

using engine::ForceMode;
using engine::Quaternion;
using engine::Rigidbody;
using engine::RigidbodyConstraints;
using Lines = std::vector<std::string>;

class Bodies : public PhysicsTest {
protected:
    // Adds the collider before the body and returns the body; callers reach the object through
    // GetGameObject. Gravity and dynamic motion are left at their defaults, so tests that want a
    // floating or kinematic box switch that themselves.
    Ref<Rigidbody> DynamicBox(const std::string& name, const Vector3& at,
                              const Vector3& size = {1, 1, 1}) {
        auto go = Object(name, at);
        Box(go, size);
        return go->AddComponent<Rigidbody>();
    }
};

TEST_F(Bodies, FallUnderGravityAndWriteTheirPoseToTheTransform) {
    auto body = DynamicBox("box", {0, 10, 0});
    world.Step(50);  // one second
    const float y = body->GetTransform()->Position().y;
    // Summing the speed over 50 steps gives a drop of about 5.0, where the exact formula gives
    // 4.905. The tolerance of 0.15 leaves room for that stepping error.
    EXPECT_NEAR(y, 10 - 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(body->Velocity().y, -9.81f, 0.05f);
    EXPECT_FLOAT_EQ(body->Position().y, y);

    // Both calls are needed to hold the box still: without gravity alone it would coast on at
    // about 9.8 units per second, some 2 units in the next ten steps.
    body->SetUseGravity(false);
    body->SetVelocity(Vector3::Zero);
    world.Step(10);
    EXPECT_NEAR(body->GetTransform()->Position().y, y, 1e-4f);
}

TEST_F(Bodies, MovingTheTransformByHandTeleportsTheBody) {
    auto body = DynamicBox("box", {0, 10, 0});
    body->SetUseGravity(false);
    world.Step();
    body->GetTransform()->SetPosition({3, 4, 5});
    // A pose set on the transform reaches the body at the next step. The other way round,
    // SetPosition on the body shows in the transform at once, which is why no step follows it
    // below.
    world.Step();
    EXPECT_TRUE(body->Position() == Vector3(3, 4, 5));
    body->SetPosition({-1, 2, 0});
    EXPECT_TRUE(body->GetTransform()->Position() == Vector3(-1, 2, 0));
    EXPECT_TRUE(body->Position() == Vector3(-1, 2, 0));
}

TEST_F(Bodies, AKinematicBodyMovesWhereItIsToldAndPushesDynamicOnes) {
    Floor();
    auto pusher = DynamicBox("pusher", {-3, 0.5f, 0});
    pusher->SetIsKinematic(true);
    auto crate = DynamicBox("crate", {0, 0.5f, 0});
    world.Step(10);
    // The pusher covers 3 units in 50 steps. Its right face starts at -2.5 and meets the crate's
    // left face at -0.5 around step 34, then ends at 0.5, which puts the crate's centre near 1.0.
    for (int i = 1; i <= 50; ++i) {
        pusher->MovePosition({-3 + 0.06f * static_cast<float>(i), 0.5f, 0});
        world.Step();
    }
    EXPECT_NEAR(pusher->Position().x, 0.0f, 1e-4f);
    EXPECT_GT(crate->Position().x, 0.9f) << "the crate was pushed ahead";
    EXPECT_NEAR(pusher->Position().y, 0.5f, 1e-4f) << "a kinematic body ignores gravity";
}

// Force and Impulse are divided by the mass, and Force and Acceleration are scaled by the step
// time. With 10 on a mass of 2 this gives speeds of 0.1, 0.2, 5 and 10 in table order.
TEST_F(Bodies, ForceModesChangeVelocityAsDocumented) {
    const struct {
        ForceMode mode;
        float expected;  // velocity after one step of a force of 10 on a body of mass 2
    } cases[] = {
        {ForceMode::Force, 10.0f / 2 * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const auto& c : cases) {
        // The rows build their box at the same spot, so the engine is reset to keep one row from
        // disturbing the next.
        engine::ResetEngine();
        auto body = DynamicBox("box", {0, 0, 0});
        body->SetMass(2);
        body->SetUseGravity(false);
        body->AddForce({10, 0, 0}, c.mode);
        world.Step();
        EXPECT_NEAR(body->Velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    }
}

// Gravity stays on here, so the frozen y axis has to withstand both the upward push and the fall.
// The free x axis moves about 0.2 in ten steps at speed 1.
TEST_F(Bodies, ConstraintsFreezeTheNamedAxes) {
    auto body = DynamicBox("box", {0, 5, 0});
    body->SetConstraints(RigidbodyConstraints::FreezePositionY |
                         RigidbodyConstraints::FreezeRotation);
    body->AddForce({1, 1, 0}, ForceMode::VelocityChange);
    body->AddTorque({0, 0, 5}, ForceMode::VelocityChange);
    world.Step(10);
    EXPECT_NEAR(body->Position().y, 5.0f, 1e-5f);
    EXPECT_GT(body->Position().x, 0.1f);
    EXPECT_TRUE(body->Rotation() == Quaternion::Identity);
}

TEST_F(Bodies, DragSlowsAndBodiesAtRestFallAsleepUntilWoken) {
    Floor();
    auto body = DynamicBox("box", {0, 0.5f, 0});
    body->SetDrag(10);
    body->SetVelocity({5, 0, 0});
    world.Step();
    // Damping divides the speed by 1 + drag * step, here 1 + 10 * 0.02 = 1.2, so one step takes 5
    // down to about 4.17 before floor friction slows it further.
    EXPECT_LT(body->Velocity().x, 5.0f / 1.2f + 1e-3f);
    world.Step(200);
    EXPECT_TRUE(body->IsSleeping());
    body->WakeUp();
    EXPECT_FALSE(body->IsSleeping());
    body->Sleep();
    EXPECT_TRUE(body->IsSleeping());
    // The force must wake the body at the call itself; no step runs before the check.
    body->AddForce({0, 5, 0}, ForceMode::VelocityChange);
    EXPECT_FALSE(body->IsSleeping()) << "a force wakes the body";
}

// The centre of mass is given in the object's own space. The collider centre (0, 2, 0) on an
// object at x = 1 therefore lies at (1, 2, 0) in the world. An explicit value replaces the one
// derived from colliders until it is reset.
TEST_F(Bodies, CentreOfMassFollowsTheCollidersUnlessSet) {
    auto go = Object("body", {1, 0, 0});
    auto box = Box(go, {1, 1, 1});
    box->SetCenter({0, 2, 0});
    auto body = go->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    EXPECT_TRUE(body->CenterOfMass() == Vector3(0, 2, 0));
    EXPECT_TRUE(body->WorldCenterOfMass() == Vector3(1, 2, 0));
    body->SetCenterOfMass({0, -1, 0});
    EXPECT_TRUE(body->WorldCenterOfMass() == Vector3(1, -1, 0));
    body->ResetCenterOfMass();
    EXPECT_TRUE(body->CenterOfMass() == Vector3(0, 2, 0));
    world.Step(5);
    EXPECT_TRUE(body->Position() == Vector3(1, 0, 0))
        << "the pose is the object's, not the centre's";
}

// Two policies are fixed here: a value with no usable meaning (NaN, layer 32, axis 3, a null
// collider) throws, while a merely negative mass or drag is pulled back into range, the mass to
// something above zero and the drag to exactly zero.
TEST_F(Bodies, BadValuesAreRefusedOrKeptInRange) {
    auto body = DynamicBox("box", {0, 0, 0});
    EXPECT_THROW(body->SetMass(std::nanf("")), engine::ArgumentException);
    body->SetMass(-3);
    EXPECT_GT(body->Mass(), 0.0f);
    body->SetDrag(-1);
    EXPECT_EQ(body->Drag(), 0.0f);
    EXPECT_THROW(engine::Physics::IgnoreLayerCollision(0, 32), engine::ArgumentException);
    EXPECT_THROW(engine::Physics::IgnoreCollision(body->GetComponent<engine::Collider>(), nullptr),
                 engine::NullReferenceException);
    auto capsule = body->GetGameObject()->AddComponent<engine::CapsuleCollider>();
    EXPECT_THROW(capsule->SetDirection(3), engine::ArgumentException);
}

TEST_F(Bodies, CollisionRecordsCarryContactsPointingTowardTheReceiver) {
    auto floor = Floor();
    Listen(floor);
    auto ball = Object("ball", {0, 2, 0});
    Sphere(ball, 0.5f);
    auto body = ball->AddComponent<Rigidbody>();
    auto ballLog = Listen(ball);
    // The ball falls 1.5 units to the floor in about 0.55 seconds, some 28 steps, so 60 steps
    // include the landing.
    world.Step(60);
    // Reading the log also empties it, so the later check sees just the lines of the separation.
    // At least two lines are accepted because small bounces may add more.
    const Lines changes = calls.TakeChanges();
    ASSERT_GE(changes.size(), 2u);
    EXPECT_EQ(changes[0], "floor: hit ball");
    EXPECT_EQ(changes[1], "ball: hit floor");
    ASSERT_FALSE(ballLog->collisions.empty());
    const engine::Collision& first = ballLog->collisions.front();
    EXPECT_EQ(first.collider, floor->GetComponent<engine::Collider>());
    // The floor has a collider but no body, so this field is empty while the collider and object
    // fields still name it.
    EXPECT_FALSE(first.rigidbody);
    EXPECT_EQ(first.gameObject, floor);
    ASSERT_GT(first.ContactCount(), 0);
    EXPECT_NEAR(first.GetContact(0).normal.y, 1.0f, 1e-3f);
    EXPECT_EQ(first.GetContact(0).thisCollider, ball->GetComponent<engine::Collider>());
    // Relative velocity is the other side's minus the receiver's. The ball lands at about 5.4
    // downward, so seen from the ball the floor comes up at +5.4.
    EXPECT_GT(first.relativeVelocity.y, 4.0f) << "the floor approaches the falling ball from below";
    EXPECT_GT(first.impulse.y, 0.0f);
    EXPECT_THROW(first.GetContact(first.ContactCount()), engine::ArgumentOutOfRangeException);

    body->SetPosition({0, 5, 0});
    // Teleporting away does not report the parting by itself; the next step finds that the contact
    // is gone and sends both exit calls.
    world.Step();
    EXPECT_EQ(calls.TakeChanges(), (Lines{"floor: part ball", "ball: part floor"}));
}

// Ignoring works for a pair of layers or a pair of colliders, and both are symmetric: they are set
// in one order and read back in the other.
TEST_F(Bodies, IgnoredLayersAndPairsPassThroughEachOther) {
    auto floor = Floor();
    auto ball = DynamicBox("ball", {0, 1, 0});
    ball->GetGameObject()->SetLayer(8);
    engine::Physics::IgnoreLayerCollision(8, 0);
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(0, 8));
    // In 0.6 seconds a free fall covers about 1.8 units, from 1 to roughly -0.8. A box stopped by
    // the floor would rest at 0.5.
    world.Step(30);
    EXPECT_LT(ball->Position().y, -0.5f) << "fell through the floor";

    engine::Physics::IgnoreLayerCollision(8, 0, false);
    auto other = DynamicBox("other", {3, 1, 0});
    auto floorCollider = floor->GetComponent<engine::Collider>();
    auto otherCollider = other->GetComponent<engine::Collider>();
    engine::Physics::IgnoreCollision(floorCollider, otherCollider);
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(otherCollider, floorCollider));
    world.Step(30);
    EXPECT_LT(other->Position().y, -0.5f);

    // The box has sunk into the floor, which spans y from -1 to 0. It is lifted clear and stopped
    // before the pair may collide again, so that it lands from above instead of starting in
    // overlap.
    other->SetPosition({3, 1, 0});
    other->SetVelocity(Vector3::Zero);
    engine::Physics::IgnoreCollision(floorCollider, otherCollider, false);
    world.Step(50);
    EXPECT_NEAR(other->Position().y, 0.5f, 0.05f) << "rests on the floor again";

    other->GetGameObject()->SetLayer(9);
    engine::Physics::IgnoreLayerCollision(9, 0);
    world.Step(30);
    EXPECT_LT(other->Position().y, 0.0f) << "a layer change is picked up at the next step";
}

// One body owns two child boxes on different layers. Filtering goes by the layer of the collider,
// not of the body's object, so the right box passes through the floor while the left one is held
// up.
TEST_F(Bodies, ChildCollidersOfOneBodyAreToldApartInContactsAndFilters) {
    auto floor = Floor();
    auto floorLog = Listen(floor);
    auto root = Object("root", {0, 1, 0});
    auto body = root->AddComponent<Rigidbody>();
    auto makePart = [&](const std::string& name, float x, int32_t layer) {
        auto part = Object(name, {x, 1, 0});
        part->GetTransform()->SetParent(root->GetTransform());
        part->SetLayer(layer);
        return Box(part, {1, 1, 1});
    };
    auto left = makePart("left", -1, 8);
    auto right = makePart("right", 1, 9);
    engine::Physics::IgnoreLayerCollision(9, 0);
    world.Step(60);
    EXPECT_EQ(left->AttachedRigidbody(), body);
    EXPECT_EQ(right->AttachedRigidbody(), body);
    bool leftTouched = false, rightTouched = false;
    // In the floor's records the collider field is the other side, which lets the test tell the
    // two parts of the same body apart.
    for (const auto& c : floorLog->collisions) {
        leftTouched = leftTouched || c.collider == left;
        rightTouched = rightTouched || c.collider == right;
    }
    EXPECT_TRUE(leftTouched) << "the contact names the part that touched";
    EXPECT_FALSE(rightTouched) << "its layer keeps the other part off the floor";
    EXPECT_LT(right->GetTransform()->Position().y, left->GetTransform()->Position().y)
        << "the body tips over its free side";
}

TEST_F(Bodies, AFixedJointHoldsUntilItsForceIsExceeded) {
    auto hanging = DynamicBox("hanging", {0, 5, 0});
    hanging->SetMass(2);
    auto joint = hanging->GetGameObject()->AddComponent<engine::FixedJoint>();
    auto log = Listen(hanging->GetGameObject());
    world.Step(20);
    EXPECT_NEAR(hanging->Position().y, 5.0f, 0.01f);
    // With no connected body the joint holds the box in place in the world, so its force equals
    // the weight: 2 * 9.81 = 19.62.
    EXPECT_NEAR(joint->CurrentForce().Magnitude(), 2 * 9.81f, 0.5f);

    // The limit of 10 is below the 19.62 already carried, so the very next step breaks the joint,
    // without added load.
    joint->SetBreakForce(10);
    world.Step();
    EXPECT_EQ(calls.TakeChanges(), (Lines{"hanging: break"}));
    EXPECT_GT(log->breakForce, 10.0f);
    EXPECT_FALSE(joint) << "a broken joint is destroyed at the end of the frame it broke in";
    // Once released, the box drops about 0.8 units in 0.4 seconds, well past the 4.5 limit.
    world.Step(20);
    EXPECT_LT(hanging->Position().y, 4.5f);
}

TEST_F(Bodies, AJointAddsTheBodyItNeedsAndTiesTwoBodiesTogether) {
    auto a = Object("a", {0, 5, 0});
    Box(a, {1, 1, 1});
    // Adding the joint to an object without a body gives it one, which the next lines fetch. That
    // body is dynamic, so the joint also has to carry it against gravity.
    auto joint = a->AddComponent<engine::FixedJoint>();
    auto bodyA = a->GetComponent<Rigidbody>();
    ASSERT_TRUE(bodyA);
    auto b = DynamicBox("b", {1, 5, 0});
    b->SetIsKinematic(true);
    joint->SetConnectedBody(b);
    // The leader goes from x = 1 to 2.5 in 30 moves of 0.05. The follower started one unit behind
    // it and so must end at 1.5.
    for (int i = 1; i <= 30; ++i) {
        b->MovePosition({1 + 0.05f * static_cast<float>(i), 5, 0});
        world.Step();
    }
    EXPECT_NEAR(bodyA->Position().x, 1.5f, 0.05f) << "a follows b";
    EXPECT_NEAR(bodyA->Position().y, 5.0f, 0.05f);
}

TEST_F(Bodies, ABoxThrownIntoAnAreaComesToRestInsideIt) {
    Floor();
    auto area = Object("area", {5, 0.5f, 0});
    Box(area, {4, 1, 4}, true);
    const struct {
        Vector3 at, size;
    } walls[] = {{{3, 0.15f, 0}, {0.2f, 0.3f, 4}},
                 {{7, 0.15f, 0}, {0.2f, 0.3f, 4}},
                 {{5, 0.15f, -2}, {4, 0.3f, 0.2f}},
                 {{5, 0.15f, 2}, {4, 0.3f, 0.2f}}};
    // The walls are 0.3 high, and the box passes the near one at a height of about 2, so it drops
    // in from above. Their inner faces at x = 3.1 and 6.9 and z = -1.9 and 1.9 are the limits
    // checked below.
    for (const auto& w : walls) Box(Object("wall", w.at), w.size);

    // Boxes settle faster once they touch the area, as the game's boxes do.
    struct Settler : engine::Behaviour {
        int entered = 0;
        void OnTriggerEnter(const Ref<engine::Collider>& other) override {
            if (other->Name() != "area") return;
            ++entered;
            GetComponent<Rigidbody>()->SetDrag(10);
        }
    };
    auto box = DynamicBox("box", {0, 2, 0}, {0.5f, 0.5f, 0.5f});
    auto settler = box->GetGameObject()->AddComponent<Settler>();
    box->SetVelocity({5, 3, 0});
    box->SetAngularVelocity({0, 0, -2});
    world.RunFor(5.0f);

    const Vector3 p = box->Position();
    EXPECT_GT(p.x, 3.1f);
    EXPECT_LT(p.x, 6.9f);
    EXPECT_LT(std::fabs(p.z), 1.9f);
    EXPECT_NEAR(p.y, 0.25f, 0.05f) << "lying on the floor";
    EXPECT_LT(box->Velocity().Magnitude(), 0.05f);
    // Enter is reported once per visit, so tumbling about inside the area must not count again.
    EXPECT_EQ(settler->entered, 1);
}

/// A pile of boxes dropped onto a floor; the bytes of every final pose.
std::vector<float> RunPile() {
    // A world local to the call, so the two runs compared below do not share one.
    engine::TestWorld run(0.02f, 0.02f);
    auto floor = GameObject::Create("floor");
    floor->GetTransform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
    std::vector<Ref<Rigidbody>> bodies;
    // The x offset repeats after 4 bodies and the z offset after 3, so a spot is used again only
    // 12 bodies later, 7.2 units higher. No two bodies start in overlap, yet they collide on the
    // way down.
    for (int i = 0; i < 40; ++i) {
        auto go = GameObject::Create("box");
        go->GetTransform()->SetPosition({static_cast<float>(i % 4) * 0.7f,
                                         1.0f + static_cast<float>(i) * 0.6f,
                                         static_cast<float>(i % 3) * 0.5f});
        go->GetTransform()->SetRotation(
            Quaternion::Euler(static_cast<float>(i * 17), static_cast<float>(i * 31), 0));
        // Spheres and boxes alternate, so the pile contains contacts between like and unlike
        // shapes.
        if (i % 2) {
            go->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
        } else {
            go->AddComponent<engine::BoxCollider>()->SetSize({0.6f, 0.4f, 0.5f});
        }
        bodies.push_back(go->AddComponent<Rigidbody>());
    }
    run.Step(200);
    std::vector<float> poses;
    for (const auto& b : bodies) {
        const Vector3 p = b->Position();
        const Quaternion r = b->Rotation();
        poses.insert(poses.end(), {p.x, p.y, p.z, r.x, r.y, r.z, r.w});
    }
    return poses;
}

TEST(PhysicsDeterminism, TwoIdenticalRunsEndInTheSamePoses) {
    // This test does not use the fixture, so it puts the static physics settings back to their
    // defaults itself.
    engine::Physics::ResetSettings();
    const std::vector<float> first = RunPile();
    const std::vector<float> second = RunPile();
    ASSERT_EQ(first.size(), second.size());
    // The bytes are compared, which is stricter than comparing values: even 0.0 against -0.0 would
    // fail. The size check above must come first, since one length is used for reading both
    // buffers.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

TEST_F(Bodies, MaterialsDecideBounceAndSliding) {
    Floor();
    auto bouncy = Object("bouncy", {0, 2, 0});
    auto material = engine::Object::Create<engine::PhysicsMaterial>();
    material->SetBounciness(1.0f);
    // Maximum lets the ball's bounciness of 1 win over the lower value of the floor.
    material->SetBounceCombine(engine::PhysicsMaterialCombine::Maximum);
    Sphere(bouncy, 0.5f)->SetSharedMaterial(material);
    auto bouncyBody = bouncy->AddComponent<Rigidbody>();
    auto dull = Object("dull", {3, 2, 0});
    Sphere(dull, 0.5f);
    auto dullBody = dull->AddComponent<Rigidbody>();
    float highest = 0;
    // The fall takes about 0.55 seconds, so these 30 steps (0.6 seconds) carry the ball past its
    // landing. Recording from the start would catch the starting height of 2 and prove nothing
    // about the bounce.
    world.Step(30);
    for (int i = 0; i < 60; ++i) {
        world.Step();
        highest = std::max(highest, bouncyBody->Position().y);
    }
    EXPECT_GT(highest, 1.2f) << "the bouncy ball comes back up";
    EXPECT_NEAR(dullBody->Position().y, 0.5f, 0.05f);
}

// Reading tolerates bad input: an unknown name gives -1, layer 40 gives an empty name, and an
// unknown name in GetMask adds no bit, so the mask is 1 + 4096 = 4097. Writing to layer -1 throws.
TEST(LayerMasks, NamesAndMasks) {
    EXPECT_EQ(engine::LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(engine::LayerMask::NameToLayer("Nowhere"), -1);
    engine::LayerMask::SetLayerName(12, "CargoBox");
    EXPECT_EQ(engine::LayerMask::NameToLayer("CargoBox"), 12);
    EXPECT_EQ(engine::LayerMask::LayerToName(12), "CargoBox");
    EXPECT_EQ(engine::LayerMask::GetMask({"Default", "CargoBox", "Nowhere"}), 1 | (1 << 12));
    EXPECT_EQ(engine::LayerMask::LayerToName(40), "");
    EXPECT_THROW(engine::LayerMask::SetLayerName(-1, "x"), engine::ArgumentException);
    // Layer names are static and outlast the test, so the name is taken away again.
    engine::LayerMask::SetLayerName(12, "");
}

}  // namespace
}  // namespace physics_test
