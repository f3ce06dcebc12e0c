/*
 * Builds small scenes of trigger, solid, kinematic, dynamic and controller objects, steps the
 * world by hand and compares the recorded callback lines with an exact expected list. Objects
 * given to Listen write to the shared call log as "receiver: event other", and the order of lines
 * is part of each expectation. Reading the log also empties it, so each check covers just the
 * steps since the previous read. TakeChanges is used where stay calls do not matter, Take where
 * even those count.
 */
#include "physics_fixture.h"

namespace physics_test {
namespace {

using Lines = std::vector<std::string>;

class Triggers : public PhysicsTest {};

// The zone has no body, so the mover's kinematic body is what makes the pair eligible. The spheres
// overlap while the centres are closer than 1 + 0.5 = 1.5.
TEST_F(Triggers, TriggerPairsEnterAndExitOnceEachInCreationOrderAndDisablingSendsNoExit) {
    auto zone = Object("zone", {0, 0, 0});
    Sphere(zone, 1.0f, true);
    Listen(zone);
    auto mover = Object("mover", {-5, 0, 0});
    auto body = mover->AddComponent<engine::Rigidbody>();
    body->SetIsKinematic(true);
    auto moverTrigger = Sphere(mover, 0.5f, true);
    Listen(mover);

    // Moves in equal parts from wherever the body is now, one world step per part, so the overlap
    // begins and ends between steps as in real movement. From -5 to 5 in 20 steps each part is
    // 0.5, small enough that the mover cannot jump over the 3 units in which the spheres overlap.
    auto travelTo = [&](float x, int steps) {
        const float from = body->Position().x;
        for (int i = 1; i <= steps; ++i) {
            body->MovePosition(
                {from + (x - from) * static_cast<float>(i) / static_cast<float>(steps), 0, 0});
            world.Step();
        }
    };
    travelTo(5, 20);
    EXPECT_EQ(calls.TakeChanges(), (Lines{"zone: enter mover", "mover: enter zone",
                                          "zone: exit mover", "mover: exit zone"}))
        << "the older collider's side hears each call first";

    travelTo(0, 10);
    EXPECT_EQ(calls.TakeChanges(), (Lines{"zone: enter mover", "mover: enter zone"}));
    // The log was emptied just before, so this single step must add one stay line per side and
    // nothing else.
    world.Step();
    EXPECT_EQ(calls.Take(), (Lines{"zone: stay mover", "mover: stay zone"}));

    // Take, not TakeChanges, is read after these steps: a disabled collider must produce neither
    // an exit nor further stay calls.
    moverTrigger->SetEnabled(false);
    world.Step(5);
    EXPECT_TRUE(calls.Take().empty()) << "a disabled collider leaves without exit calls";
    moverTrigger->SetEnabled(true);
    world.Step();
    EXPECT_EQ(calls.TakeChanges(), (Lines{"zone: enter mover", "mover: enter zone"}))
        << "enabling again enters afresh";

    // The log is not read between deactivation and activation, so a wrong exit call would show up
    // in front of the two enter lines and fail the comparison.
    mover->SetActive(false);
    world.Step(3);
    mover->SetActive(true);
    world.Step();
    EXPECT_EQ(calls.TakeChanges(), (Lines{"zone: enter mover", "mover: enter zone"}))
        << "deactivation sends no exit either; activation enters afresh";
}

// Runs each pairing through the same overlap. Two static colliders stay silent even if one is a
// trigger; a trigger reports once the other side or itself has a kinematic body or is a
// controller. Solid pairs report a hit only in the rows with a dynamic body.
TEST_F(Triggers, PairsNeedATriggerOrADynamicBodyAndSomethingThatMoves) {
    enum class Kind {
        StaticSolid,
        StaticTrigger,
        KinematicSolid,
        KinematicTrigger,
        DynamicSolid,
        Controller
    };
    // Registers the listener last, when collider and body are in place. The object called "a" is
    // made first, which is why its line leads in each expected list.
    auto make = [&](const std::string& name, Kind kind, const Vector3& at) {
        auto go = Object(name, at);
        switch (kind) {
            case Kind::StaticSolid:
                Box(go, {1, 1, 1});
                break;
            case Kind::StaticTrigger:
                Box(go, {1, 1, 1}, true);
                break;
            case Kind::KinematicSolid:
            case Kind::KinematicTrigger:
                go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
                Box(go, {1, 1, 1}, kind == Kind::KinematicTrigger);
                break;
            case Kind::DynamicSolid: {
                auto rb = go->AddComponent<engine::Rigidbody>();
                rb->SetUseGravity(false);
                Box(go, {1, 1, 1});
                break;
            }
            // No box is added here: the controller takes part in the overlap by itself.
            case Kind::Controller:
                go->AddComponent<engine::CharacterController>()->SetHeight(1.0f);
                break;
        }
        Listen(go);
        return go;
    };
    const struct {
        Kind a, b;
        Lines expected;
    } cases[] = {
        {Kind::StaticTrigger, Kind::StaticTrigger, {}},
        {Kind::StaticTrigger, Kind::StaticSolid, {}},
        {Kind::StaticTrigger, Kind::KinematicSolid, {"a: enter b", "b: enter a"}},
        {Kind::StaticTrigger, Kind::KinematicTrigger, {"a: enter b", "b: enter a"}},
        {Kind::KinematicTrigger, Kind::StaticSolid, {"a: enter b", "b: enter a"}},
        {Kind::StaticTrigger, Kind::Controller, {"a: enter b", "b: enter a"}},
        {Kind::StaticSolid, Kind::KinematicSolid, {}},
        {Kind::KinematicSolid, Kind::KinematicSolid, {}},
        {Kind::StaticSolid, Kind::DynamicSolid, {"a: hit b", "b: hit a"}},
        {Kind::KinematicSolid, Kind::DynamicSolid, {"a: hit b", "b: hit a"}},
        {Kind::Controller, Kind::DynamicSolid, {"a: hit b", "b: hit a"}},
    };
    int row = 0;
    for (const auto& c : cases) {
        // Rows reuse the same names and places, so the previous pair must be gone before the next
        // one is built.
        engine::ResetEngine();
        make("a", c.a, {0, 0, 0});
        // An offset of (0.3, 0.2) leaves the unit boxes deeply overlapping from the start, so one
        // step is enough to produce the calls.
        make("b", c.b, {0.3f, 0.2f, 0});
        world.Step();
        EXPECT_EQ(calls.TakeChanges(), c.expected) << "row " << row;
        ++row;
    }
}

// The zone has no listener, so the log holds only the visitor's side: first the object with the
// collider, then the object with the body it belongs to.
TEST_F(Triggers, CallsReachTheColliderObjectAndTheBodyObjectOfAChildCollider) {
    auto zone = Object("zone", {0, 0, 0});
    Box(zone, {2, 2, 2}, true);
    auto root = Object("root", {0, 0, 0});
    root->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    Listen(root);
    auto child = Object("child", {0.5f, 0, 0});
    // Parented before the sphere is added, so the collider finds the root's body above it when it
    // is created.
    child->GetTransform()->SetParent(root->GetTransform());
    auto part = Sphere(child, 0.25f, true);
    Listen(child);
    world.Step();
    EXPECT_EQ(calls.TakeChanges(), (Lines{"child: enter zone", "root: enter zone"}));
    EXPECT_EQ(part->AttachedRigidbody(), root->GetComponent<engine::Rigidbody>());
}

// The visitor is solid and kinematic, created at distance 1 inside a radius of 2. Entering
// therefore needs no movement across the border, only a step in which both exist.
TEST_F(Triggers, MadeInsideEntersAndDestroyedInsideSendsNoExit) {
    auto zone = Object("zone", {0, 0, 0});
    Sphere(zone, 2.0f, true);
    Listen(zone);
    world.Step();
    auto visitor = Object("visitor", {0, 0, 1});
    visitor->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    Sphere(visitor, 0.5f);
    world.Step();
    EXPECT_EQ(calls.TakeChanges(), (Lines{"zone: enter visitor"}));
    engine::Object::Destroy(visitor);
    world.Step(3);
    EXPECT_TRUE(calls.TakeChanges().empty());
}

// The zone's collider is older, so its behaviour is called first and can switch off the visitor's
// box before the visitor hears of the pair.
TEST_F(Triggers, ABehaviourThatDisablesTheOtherColliderStopsItsPendingCalls) {
    auto zone = Object("zone", {0, 0, 0});
    Sphere(zone, 2.0f, true);
    auto visitor = Object("visitor", {0, 0, 0});
    visitor->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    auto visitorBox = Box(visitor, {1, 1, 1}, true);
    Listen(visitor);
    struct Closer : engine::Behaviour {
        // Must be set before the first step, because OnTriggerEnter dereferences it.
        Ref<engine::BoxCollider> target;
        // Counts calls to this behaviour only; it is separate from the fixture's log of the same
        // name.
        int calls = 0;
        void OnTriggerEnter(const Ref<engine::Collider>&) override {
            ++calls;
            target->SetEnabled(false);
        }
    };
    auto closer = zone->AddComponent<Closer>();
    closer->target = visitorBox;
    world.Step(3);
    // Three steps with a count of 1 show that the pair did not form again after the collider was
    // disabled.
    EXPECT_EQ(closer->calls, 1);
    EXPECT_TRUE(calls.Take().empty())
        << "the visitor's side of the pair was dropped with its collider";
}

}  // namespace
}  // namespace physics_test
