/*
 * Checks who is told about 2D contacts, which pairs are kept apart, and what collision records and
 * contact queries contain. The callback tests read the shared log, in which the older collider's
 * side comes first, and each read empties it. The layer test judges by height whether a ball was
 * held or fell through. The last test presses a ball into a corner and asks the same resting state
 * through several overloads and filters.
 */
#include <array>

#include "engine/physics2d/contact_filter2d.h"
#include "physics2d_fixture.h"

namespace physics2d_test {
namespace {

using engine::ContactFilter2D;
using engine::ContactPoint2D;
using engine::Physics2D;
using engine::RigidbodyType2D;

class Contacts2D : public Physics2DTest {};

// Triggers report when at least one side has a kinematic or dynamic body, and two static colliders
// never do. Solid pairs report only with a dynamic body, so a static and a kinematic solid overlap
// in silence.
TEST_F(Contacts2D, TriggerPairsFollowTheSameRulesAsIn3D) {
    enum class Kind {
        StaticSolid,
        StaticTrigger,
        KinematicSolid,
        KinematicTrigger,
        DynamicSolid,
        DynamicTrigger
    };
    // Static kinds get no body at all, only a collider. Gravity is off for dynamic ones, so the
    // initial overlap alone decides the outcome.
    auto make = [&](const std::string& name, Kind kind, const Vector2& at) {
        auto go = Object(name, at);
        const bool trigger = kind == Kind::StaticTrigger || kind == Kind::KinematicTrigger ||
                             kind == Kind::DynamicTrigger;
        Box(go, {1, 1}, trigger);
        if (kind == Kind::KinematicSolid || kind == Kind::KinematicTrigger)
            Body(go, RigidbodyType2D::Kinematic);
        if (kind == Kind::DynamicSolid || kind == Kind::DynamicTrigger)
            Body(go)->SetGravityScale(0);
        Listen(go);
    };
    const struct {
        Kind a, b;
        Lines expected;
    } cases[] = {
        {Kind::StaticTrigger, Kind::StaticTrigger, {}},
        {Kind::StaticTrigger, Kind::StaticSolid, {}},
        {Kind::StaticTrigger, Kind::KinematicSolid, {"a: enter b", "b: enter a"}},
        {Kind::KinematicTrigger, Kind::StaticSolid, {"a: enter b", "b: enter a"}},
        {Kind::KinematicTrigger, Kind::KinematicTrigger, {"a: enter b", "b: enter a"}},
        {Kind::StaticTrigger, Kind::DynamicTrigger, {"a: enter b", "b: enter a"}},
        {Kind::StaticSolid, Kind::KinematicSolid, {}},
        {Kind::StaticSolid, Kind::DynamicSolid, {"a: hit b", "b: hit a"}},
        {Kind::KinematicSolid, Kind::DynamicSolid, {"a: hit b", "b: hit a"}},
    };
    int row = 0;
    for (const auto& c : cases) {
        // Clears the previous row's pair, which would otherwise lie in the same place under the
        // same names.
        engine::ResetEngine();
        make("a", c.a, {0, 0});
        make("b", c.b, {0.3f, 0.2f});
        world.Step();
        EXPECT_EQ(calls.TakeChanges(), c.expected) << "row " << row;
        ++row;
    }
}

TEST_F(Contacts2D, TriggersEnterAndExitOnceAndDisablingSendsNoExit) {
    auto zone = Object("zone", {0, 0});
    Circle(zone, 1.0f, true);
    Listen(zone);
    auto mover = Object("mover", {-5, 0});
    auto body = Body(mover, RigidbodyType2D::Kinematic);
    auto circle = Circle(mover, 0.5f, true);
    Listen(mover);
    // Moves 0.5 per step from -5 to 5. The circles overlap while the centres are within 1.5, so
    // the pass holds exactly one enter and one exit.
    for (int i = 1; i <= 20; ++i) {
        body->MovePosition({-5 + 0.5f * static_cast<float>(i), 0});
        world.Step();
    }
    EXPECT_EQ(calls.TakeChanges(), (Lines{"zone: enter mover", "mover: enter zone",
                                          "zone: exit mover", "mover: exit zone"}));
    // Jumps straight to the centre instead of travelling, and one step is still enough for an
    // enter call.
    body->SetPosition({0, 0});
    world.Step();
    EXPECT_EQ(calls.TakeChanges(), (Lines{"zone: enter mover", "mover: enter zone"}));
    circle->SetEnabled(false);
    world.Step(3);
    // Take would also show stay calls, so this rules out both an exit and any further stays.
    EXPECT_TRUE(calls.Take().empty());
    circle->SetEnabled(true);
    world.Step();
    EXPECT_EQ(calls.TakeChanges(), (Lines{"zone: enter mover", "mover: enter zone"}));
}

TEST_F(Contacts2D, TheLayerMatrixCoversAllThirtyTwoLayersAndPairsCanBeKeptApart) {
    auto ground = Ground();
    ground->SetLayer(20);
    auto ball = Object("ball", {0, 1});
    ball->SetLayer(27);
    Circle(ball, 0.3f);
    auto body = Body(ball);
    Physics2D::IgnoreLayerCollision(27, 20);
    // Set as (27, 20) and read as (20, 27): the order of the layers must not matter.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(20, 27));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(20, 26));
    world.Step(30);
    // Free fall for 0.6 s covers about 1.77, from y = 1 to about -0.77. A ball that was held would
    // rest at its radius, 0.3.
    EXPECT_LT(body->Position().y, -0.5f);
    // Layers run from 0 to 31, so 32 is the first one refused.
    EXPECT_THROW(Physics2D::IgnoreLayerCollision(32, 1), engine::ArgumentException);

    Physics2D::IgnoreLayerCollision(27, 20, false);
    // This ball stays on the default layer, so only the pair set below can let it through the
    // ground.
    auto other = Object("other", {3, 1});
    auto otherCircle = Circle(other, 0.3f);
    auto otherBody = Body(other);
    Physics2D::IgnoreCollision(otherCircle, ground->GetComponent<engine::Collider2D>());
    EXPECT_TRUE(
        Physics2D::GetIgnoreCollision(ground->GetComponent<engine::Collider2D>(), otherCircle));
    world.Step(30);
    EXPECT_LT(otherBody->Position().y, -0.5f);
    EXPECT_THROW(Physics2D::IgnoreCollision(otherCircle, nullptr), engine::NullReferenceException);

    ball->SetLayer(28);
    // Starts the drop again from y = 1 at rest, since the ball has by now fallen below the surface
    // with some speed.
    body->SetPosition({0, 1});
    body->SetVelocity(Vector2::Zero);
    world.Step(40);
    EXPECT_NEAR(body->Position().y, 0.3f, 0.03f) << "a layer change takes effect";
}

TEST_F(Contacts2D, CollisionRecordsAndContactQueriesSeeFromTheReceiversSide) {
    auto ground = Ground();
    Listen(ground);
    auto wall = Object("wall", {1, 1});
    Box(wall, {0.2f, 2});
    auto ball = Object("ball", {0, 2});
    Circle(ball, 0.3f);
    auto body = Body(ball);
    auto log = Listen(ball);
    // The ground must be hit first for the checks on the first record. Falling 1.7 takes about
    // 0.59 s, in which the sideways pull moves the ball about 0.52, short of the 0.6 it needs to
    // reach the wall's face at x = 0.9.
    Physics2D::SetGravity({3, -9.81f});  // presses the ball into the corner
    world.Step(60);
    const Lines changes = calls.TakeChanges();
    ASSERT_FALSE(log->collisions.empty());
    const engine::Collision2D& first = log->collisions.front();
    // The record is the ball's, so the plain names mean the other party and the "other" names the
    // ball itself. The ground has no body, hence the empty rigidbody.
    EXPECT_EQ(first.collider, ground->GetComponent<engine::Collider2D>());
    EXPECT_EQ(first.otherCollider, ball->GetComponent<engine::Collider2D>());
    EXPECT_EQ(first.otherRigidbody, body);
    EXPECT_FALSE(first.rigidbody);
    EXPECT_TRUE(first.normal == Vector2(0, 1)) << first.normal.ToString();
    // Positive although the ball was falling: it is the ground's velocity as seen from the ball,
    // about 5.8 upwards at impact.
    EXPECT_GT(first.relativeVelocity.y, 3.0f);
    ASSERT_GT(first.ContactCount(), 0);
    EXPECT_EQ(first.GetContact(0).collider, first.collider);
    EXPECT_THROW(first.GetContact(-1), engine::ArgumentOutOfRangeException);

    // Resting in the corner: one ground contact and one wall contact.
    std::array<ContactPoint2D, 8> points;
    const int32_t all = body->GetContacts(points);
    EXPECT_GE(all, 2);
    ContactFilter2D ground45;
    // The ground's normal points up at 90 degrees and passes; the wall's points left at 180 and
    // does not.
    ground45.SetNormalAngle(45, 135);
    const int32_t onGround = body->GetContacts(ground45, points);
    ASSERT_GE(onGround, 1);
    for (int32_t i = 0; i < onGround; ++i)
        EXPECT_EQ(points[static_cast<size_t>(i)].collider->Name(), "ground");
    // Turns the same range inside out, so now only the wall passes.
    ground45.useOutsideNormalAngle = true;
    const int32_t walls = body->GetContacts(ground45, points);
    // Has to stop the test if nothing was found, because the array still holds the points of the
    // previous query.
    ASSERT_GE(walls, 1);
    EXPECT_EQ(points[0].collider->Name(), "wall");
    EXPECT_TRUE(points[0].normal == Vector2(-1, 0)) << points[0].normal.ToString();

    EXPECT_TRUE(body->IsTouching(ground->GetComponent<engine::Collider2D>()));
    // The argument is a bit mask: 1 is layer 0, the default layer of the wall.
    EXPECT_TRUE(body->IsTouchingLayers(1));
    EXPECT_FALSE(body->IsTouchingLayers(1 << 9));
    std::array<Ref<engine::Collider2D>, 4> touching;
    // This overload counts colliders, not contact points, so the exact answer is ground and wall.
    EXPECT_EQ(body->GetContacts(ContactFilter2D::NoFilter(), touching), 2);
    // The filter still has its outside flag set, which leaves just the wall.
    EXPECT_EQ(ball->GetComponent<engine::Collider2D>()->GetContacts(ground45, touching), 1);
}

}  // namespace
}  // namespace physics2d_test
