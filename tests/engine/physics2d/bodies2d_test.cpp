/*
 * Checks how 2D rigid bodies move, turn, take forces, get their mass, fall asleep and bounce,
 * mostly by comparing a pose or velocity after a known number of steps with a hand calculation. A
 * step lasts 0.02 s, so 50 steps are one second. Most tests share the fixture's world and build
 * their bodies through one helper. The determinism test stands apart: it runs the same pile in two
 * worlds of its own and compares the final poses bit for bit.
 */
#include <cmath>
#include <cstring>

#include "engine/physics2d/physics_material2d.h"
#include "physics2d_fixture.h"

namespace physics2d_test {
namespace {

using engine::ForceMode2D;
using engine::RigidbodyConstraints2D;
using engine::RigidbodyType2D;

class Bodies2D : public Physics2DTest {
protected:
    // Adds the collider before the body. The body is left as Body makes it by default, which is
    // dynamic, so gravity acts on it unless a test turns that off.
    Ref<Rigidbody2D> DynamicBox(const std::string& name, const Vector2& at,
                                const Vector2& size = {1, 1}) {
        auto go = Object(name, at);
        Box(go, size);
        return Body(go);
    }
};

TEST_F(Bodies2D, FallUnderGravityKeepTheirDepthAndWriteTheirPose) {
    auto body = DynamicBox("box", {0, 10});
    // Repeats x and y and adds a depth of 3, which the body must carry through when it writes its
    // pose back to the transform.
    body->GetTransform()->SetPosition({0, 10, 3});
    world.Step(50);
    const Vector3 p = body->GetTransform()->Position();
    // One second of free fall covers 4.905, giving about 5.095. The wide tolerance is for stepwise
    // integration: updating velocity before position gives 0.02 * 0.02 * 9.81 * 1275 = 5.00
    // instead.
    EXPECT_NEAR(p.y, 10 - 0.5f * 9.81f, 0.15f);
    EXPECT_FLOAT_EQ(p.z, 3.0f) << "2D physics leaves z alone";
    EXPECT_NEAR(body->Velocity().y, -9.81f, 0.05f);

    // Both calls are needed to stop the body: without gravity alone it would keep falling at its
    // present speed.
    body->SetGravityScale(0);
    body->SetVelocity(Vector2::Zero);
    world.Step(10);
    EXPECT_NEAR(body->Position().y, p.y, 1e-4f);
}

TEST_F(Bodies2D, AnglesAreDegreesCounterClockwiseAndMatchTheTransform) {
    auto body = DynamicBox("box", {0, 0});
    body->SetGravityScale(0);
    // Drag would slow the spin, and the later check counts on a full 45 degrees in one second.
    body->SetAngularDrag(0);
    body->MoveRotation(90);
    world.Step();
    EXPECT_NEAR(body->Rotation(), 90.0f, 1e-3f);
    // Turning right by 90 degrees counter-clockwise gives up; a clockwise reading would give down.
    const Vector3 right = body->GetTransform()->Rotation() * Vector3::Right;
    EXPECT_TRUE(right == Vector3::Up) << right.ToString();
    body->SetAngularVelocity(45);
    world.Step(50);
    EXPECT_NEAR(body->Rotation(), 135.0f, 1.0f);
    // Read back without a step in between, so SetRotation has to act at once, unlike MoveRotation
    // above.
    body->SetRotation(-30);
    EXPECT_NEAR(body->Rotation(), -30.0f, 1e-3f);
}

// The pusher covers 3 units in 50 steps and ends at x = 0. Both boxes are one unit wide, so the
// crate's centre has to end near 1 or beyond; 0.9 leaves room for slight overlap.
TEST_F(Bodies2D, MovePositionArrivesInOneStepAndKinematicBodiesPushDynamicOnes) {
    Ground();
    auto pusher = DynamicBox("pusher", {-3, 0.5f});
    pusher->SetBodyType(RigidbodyType2D::Kinematic);
    auto crate = DynamicBox("crate", {0, 0.5f});
    world.Step(10);
    for (int i = 1; i <= 50; ++i) {
        pusher->MovePosition({-3 + 0.06f * static_cast<float>(i), 0.5f});
        world.Step();
        ASSERT_NEAR(pusher->Position().x, -3 + 0.06f * static_cast<float>(i), 1e-4f);
    }
    EXPECT_TRUE(pusher->Velocity() == Vector2::Zero) << "the move's velocity does not stay";
    EXPECT_GT(crate->Position().x, 0.9f);

    // A dynamic body moved this way must land exactly on the target, with neither its own velocity
    // nor gravity added. Only the x velocity is compared, since gravity may change y.
    crate->SetVelocity({2, 0});
    crate->MovePosition({5, 3});
    world.Step();
    EXPECT_TRUE(crate->Position() == Vector2(5, 3));
    EXPECT_NEAR(crate->Velocity().x, 2.0f, 1e-3f) << "a dynamic body keeps its velocity";
}

// An impulse of 1 on the default mass of 1 gives 1 unit per second, so ten steps move the body
// about 0.2 in x. The y half of the impulse, gravity and the torque must all be swallowed by the
// constraints.
TEST_F(Bodies2D, ConstraintsFreezeAxesAndForceModesActAsDocumented) {
    auto body = DynamicBox("box", {0, 5});
    body->SetConstraints(RigidbodyConstraints2D::FreezePositionY |
                         RigidbodyConstraints2D::FreezeRotation);
    body->AddForce({1, 1}, ForceMode2D::Impulse);
    body->AddTorque(5, ForceMode2D::Impulse);
    world.Step(10);
    EXPECT_NEAR(body->Position().y, 5.0f, 1e-5f);
    EXPECT_GT(body->Position().x, 0.1f);
    EXPECT_EQ(body->Rotation(), 0.0f);

    // Force acts over the step, 10 / 2 * 0.02 = 0.1, while an impulse changes velocity at once by
    // 10 / 2 = 5.
    const struct {
        ForceMode2D mode;
        float expected;  // velocity after one step of 10 on a body of mass 2
    } cases[] = {{ForceMode2D::Force, 10.0f / 2 * 0.02f}, {ForceMode2D::Impulse, 10.0f / 2}};
    for (const auto& c : cases) {
        engine::ResetEngine();
        auto b = DynamicBox("box", {0, 0});
        b->SetMass(2);
        b->SetGravityScale(0);
        b->AddForce({10, 0}, c.mode);
        world.Step();
        EXPECT_NEAR(b->Velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    }
}

TEST_F(Bodies2D, MassIsSetOrComesFromAreaAndDensity) {
    auto body = DynamicBox("box", {0, 0}, {2, 1});
    // The box has an area of 2, so a mass of 1 shows that area is not used until auto mass is
    // switched on.
    EXPECT_FLOAT_EQ(body->Mass(), 1.0f);
    body->SetMass(4);
    EXPECT_FLOAT_EQ(body->Mass(), 4.0f);
    EXPECT_NEAR(body->Inertia(), 4.0f * (4 + 1) / 12, 1e-3f)
        << "the box's inertia scaled to the mass";
    body->GetComponent<engine::Collider2D>()->SetDensity(3);
    body->SetUseAutoMass(true);
    // Area 2 times density 3 replaces the mass of 4 set by hand.
    EXPECT_NEAR(body->Mass(), 6.0f, 1e-3f);
    EXPECT_THROW(body->SetMass(std::nanf("")), engine::ArgumentException);
    auto offset = Object("offset", {0, 0});
    Box(offset, {1, 1})->SetOffset({2, 0});
    auto offsetBody = Body(offset);
    // The object sits unrotated at the origin, so the local and the world centre are both just the
    // collider's offset.
    EXPECT_TRUE(offsetBody->CenterOfMass() == Vector2(2, 0));
    EXPECT_TRUE(offsetBody->WorldCenterOfMass() == Vector2(2, 0));
}

TEST_F(Bodies2D, RestingBodiesSleepAndMovedTransformsTeleport) {
    Ground();
    auto body = DynamicBox("box", {0, 0.5f});
    world.Step(100);
    EXPECT_TRUE(body->IsSleeping());
    body->WakeUp();
    EXPECT_TRUE(body->IsAwake());
    // Writes the transform behind the body's back; the next step must take it over. Only x is
    // compared because the body starts to fall from its new height.
    body->GetTransform()->SetPosition({4, 3, 0});
    world.Step();
    EXPECT_NEAR(body->Position().x, 4.0f, 1e-4f);
    body->SetSleepMode(engine::RigidbodySleepMode2D::NeverSleep);
    // Four seconds, twice the time in which the same box fell asleep above.
    world.Step(200);
    EXPECT_FALSE(body->IsSleeping());
}

TEST_F(Bodies2D, ABodyThatIsNotSimulatedTakesNoPart) {
    Ground();
    auto body = DynamicBox("box", {0, 2});
    body->SetSimulated(false);
    world.Step(20);
    EXPECT_NEAR(body->Position().y, 2.0f, 1e-5f);
    // A body that is not simulated is hidden from queries as well as from gravity.
    EXPECT_FALSE(engine::Physics2D::OverlapPoint({0, 2}));
    body->SetSimulated(true);
    world.Step(60);
    EXPECT_NEAR(body->Position().y, 0.5f, 0.02f);
}

TEST_F(Bodies2D, BouncinessComesFromTheMaterial) {
    Ground();
    auto ball = Object("ball", {0, 3});
    auto material = engine::Object::Create<engine::PhysicsMaterial2D>();
    material->SetBounciness(0.9f);
    Circle(ball, 0.5f)->SetSharedMaterial(material);
    auto body = Body(ball);
    // The centre falls 2.5 in about 0.71 s, or 36 steps. Waiting 40 steps keeps the starting
    // height of 3 out of the maximum, so only the rebound is measured. With 0.9 of the speed kept
    // it would rise to about 0.5 + 0.81 * 2.5 = 2.5; without a bounce it would rest at 0.5.
    world.Step(40);
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        world.Step();
        highest = std::max(highest, body->Position().y);
    }
    EXPECT_GT(highest, 1.5f);
}

// Drops 40 mixed pieces onto a ground box in a fresh world and returns x, y and rotation of each
// in creation order, 120 floats. Everything follows from the index: piece 7 is a capsule at (1.2,
// 4.5) turned by 161 degrees. The poses are copied out before the world goes out of scope.
std::vector<float> RunPile2D() {
    engine::TestWorld run(0.02f, 0.02f);
    auto ground = GameObject::Create("ground");
    ground->GetTransform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider2D>()->SetSize({20, 1});
    std::vector<Ref<Rigidbody2D>> bodies;
    for (int i = 0; i < 40; ++i) {
        auto go = GameObject::Create("piece");
        go->GetTransform()->SetPosition(
            {static_cast<float>(i % 5) * 0.6f, 1.0f + static_cast<float>(i) * 0.5f, 0});
        go->GetTransform()->SetRotation(
            engine::Quaternion::Euler(0, 0, static_cast<float>(i * 23)));
        if (i % 3 == 0) {
            go->AddComponent<engine::CircleCollider2D>()->SetRadius(0.25f);
        } else if (i % 3 == 1) {
            go->AddComponent<engine::CapsuleCollider2D>()->SetSize({0.3f, 0.8f});
        } else {
            go->AddComponent<engine::BoxCollider2D>()->SetSize({0.5f, 0.3f});
        }
        bodies.push_back(go->AddComponent<Rigidbody2D>());
    }
    run.Step(200);
    std::vector<float> poses;
    for (const auto& b : bodies)
        poses.insert(poses.end(), {b->Position().x, b->Position().y, b->Rotation()});
    return poses;
}

TEST(Physics2DDeterminism, TwoIdenticalRunsEndInTheSamePoses) {
    // There is no fixture here, so settings changed by an earlier test, such as gravity, are reset
    // first.
    engine::Physics2D::ResetSettings();
    const auto first = RunPile2D();
    const auto second = RunPile2D();
    // Must hold before memcmp, which reads the first vector's length from both. Comparing bytes
    // allows no rounding difference at all, even between 0 and -0.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace physics2d_test
