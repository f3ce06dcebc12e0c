/*
 * Moves a character controller through small scenes and checks where it stops, what it reports as
 * touched and whether it counts as grounded. The controller moves only when told to, so the tests
 * call a move after each world step, usually through a helper that adds a slight downward push.
 * Expected positions come from the geometry plus the skin width, the gap the controller keeps from
 * surfaces.
 */
#include "physics_fixture.h"

namespace physics_test {
namespace {

using engine::CharacterController;
using engine::CollisionFlags;

class Controller : public PhysicsTest {
protected:
    /// A controller of radius 0.5 and height 2 standing with its feet at `feet`.
    Ref<CharacterController> Character(const Vector3& feet) {
        auto go = Object("player", feet);
        auto cc = go->AddComponent<CharacterController>();
        // Raises the centre by half the height of 2, so the object's position is the point at the
        // feet.
        cc->SetCenter({0, 1, 0});
        return cc;
    }
    /// Moves at `speed` (units per second) with gravity for `seconds`, one Move per frame.
    void Walk(const Ref<CharacterController>& cc, const Vector3& speed, float seconds,
              CollisionFlags* seen = nullptr) {
        for (float t = 0; t < seconds; t += 0.02f) {
            world.Step();
            // The push is a constant 0.981 units per second, about 0.02 per move. It keeps the
            // feet on the ground but does not build up speed like a real fall.
            const auto flags = cc->Move((speed + Vector3(0, -9.81f * 0.1f, 0)) * 0.02f);
            // A move reports just its own touches, so the flags are gathered over the whole walk.
            if (seen) *seen |= flags;
        }
    }
};

TEST_F(Controller, SlidesAlongAWallAndStandsOnTheFloor) {
    Floor();
    auto wall = Object("wall", {2, 1, 0});
    Box(wall, {0.2f, 2, 20});
    auto cc = Character({0, 0.5f, 0});
    auto log = Listen(cc->GetGameObject());
    CollisionFlags seen = CollisionFlags::None;
    Walk(cc, {3, 0, 3}, 1.0f, &seen);

    const Vector3 p = cc->GetTransform()->Position();
    // The wall's near face is at 1.9, and the radius of 0.5 leaves the centre at most 1.4.
    EXPECT_LT(p.x, 2 - 0.1f - 0.5f + 1e-3f) << "stopped by the wall";
    EXPECT_GT(p.x, 2 - 0.1f - 0.5f - 0.1f) << "but pressed against it, within the skin";
    EXPECT_GT(p.z, 2.5f) << "slid along it";
    EXPECT_NEAR(p.y, cc->SkinWidth(), 0.02f) << "feet a skin width above the floor";
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_TRUE(engine::HasFlag(seen, CollisionFlags::Sides));
    EXPECT_FALSE(engine::HasFlag(seen, CollisionFlags::Above));
    ASSERT_FALSE(log->hits.empty());
    bool hitWall = false;
    for (const auto& h : log->hits)
        hitWall = hitWall || h.collider == wall->GetComponent<engine::Collider>();
    EXPECT_TRUE(hitWall);
    EXPECT_NEAR(cc->Velocity().z, 3.0f, 0.3f);
}

// The step offset stays at its default, which the rows place between 0.25 and 0.45. The step's
// front is at x = 2, so a blocked controller of radius 0.5 stops before 1.5.
TEST_F(Controller, ClimbsStepsUpToItsStepOffset) {
    const struct {
        float stepHeight;
        bool climbs;
    } cases[] = {{0.1f, true}, {0.25f, true}, {0.45f, false}};
    for (const auto& c : cases) {
        engine::ResetEngine();
        Floor();
        Box(Object("step", {3, c.stepHeight / 2, 0}), {2, c.stepHeight, 4});
        auto cc = Character({0, 0.1f, 0});
        Walk(cc, {2, 0, 0}, 2.0f);
        const Vector3 p = cc->GetTransform()->Position();
        if (c.climbs) {
            EXPECT_GT(p.x, 2.5f) << c.stepHeight;
            EXPECT_NEAR(p.y, c.stepHeight + cc->SkinWidth(), 0.03f) << c.stepHeight;
        } else {
            EXPECT_LT(p.x, 1.5f) << c.stepHeight;
            EXPECT_NEAR(p.y, cc->SkinWidth(), 0.03f) << c.stepHeight;
        }
        EXPECT_TRUE(cc->IsGrounded()) << c.stepHeight;
    }
}

TEST_F(Controller, HitsCeilingsAndWalksSlopesWithinItsLimit) {
    Floor();
    Box(Object("ceiling", {0, 3.05f, 0}), {4, 0.1f, 4});
    auto cc = Character({0, 0.1f, 0});
    world.Step();
    const CollisionFlags up = cc->Move({0, 2, 0});
    EXPECT_TRUE(engine::HasFlag(up, CollisionFlags::Above));
    // The ceiling's underside is at 3.0 and the head is 2 above the feet. Unhindered, the move
    // would have taken the head to 4.1.
    EXPECT_NEAR(cc->GetTransform()->Position().y + 2, 3.0f - cc->SkinWidth(), 0.02f);

    engine::ResetEngine();
    Floor();
    auto ramp = Object("ramp", {2.5f, 0, 0});
    ramp->GetTransform()->SetRotation(engine::Quaternion::Euler(0, 0, 30));
    Box(ramp, {6, 0.2f, 4});
    auto walker = Character({0, 0.1f, 0});
    Walk(walker, {2, 0, 0}, 3.0f);
    EXPECT_GT(walker->GetTransform()->Position().y, 1.0f) << "walked up a 30 degree ramp";

    // The same walk from the same start, with just the limit changed, so the slope rule alone
    // explains the different height.
    walker->SetSlopeLimit(20);
    walker->GetTransform()->SetPosition({0, 0.1f, 0});
    Walk(walker, {2, 0, 0}, 3.0f);
    EXPECT_LT(walker->GetTransform()->Position().y, 0.3f)
        << "a 30 degree ramp is too steep under a 20 degree limit";
}

TEST_F(Controller, SimpleMoveFallsUntilGroundedAndIgnoresItsOwnColliders) {
    Floor();
    auto cc = Character({0, 3, 0});
    Box(cc->GetGameObject(), {2, 2, 2}, true);  // the player's own trigger
    for (int i = 0; i < 100; ++i) {
        world.Step();
        // SimpleMove takes a speed, brings its own gravity and ignores the upward 5: the
        // controller still lands, and 2 seconds at speed 1 carry it about 2 units along x.
        cc->SimpleMove({1, 5, 0});
    }
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(cc->GetTransform()->Position().y, cc->SkinWidth(), 0.02f);
    EXPECT_GT(cc->GetTransform()->Position().x, 1.5f);

    cc->SetEnabled(false);
    const Vector3 before = cc->GetTransform()->Position();
    EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_TRUE(cc->GetTransform()->Position() == before) << "a disabled controller does not move";
}

TEST_F(Controller, BodiesRunIntoTheControllerUnlessItStopsDetectingCollisions) {
    // There is no floor: the feet are at -1 and the head at 1, so a ball of radius 0.3 rests at
    // 1.3 and falls freely once detection is off.
    auto cc = Character({0, -1, 0});
    auto ball = Object("ball", {0, 3, 0});
    Sphere(ball, 0.3f);
    auto body = ball->AddComponent<engine::Rigidbody>();
    world.Step(60);
    EXPECT_NEAR(body->Position().y, 1.3f, 0.05f) << "rests on the controller's head";
    cc->SetDetectCollisions(false);
    world.Step(30);
    EXPECT_LT(body->Position().y, 0.0f);
}

}  // namespace
}  // namespace physics_test
