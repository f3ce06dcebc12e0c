// The side camera on a rig with a child camera over a 1920 x 1080 screen: its records by
// priority, the look-ahead band, the ground offset and snap, the abstract space, modifiers, the
// trigger body, the rig checks and the level's one camera.
#include "modules/platformer/camera2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "modules/platformer/camera_priority_list.h"
#include "tests/modules/module_fixtures.h"
#include "tests/modules/platformer/camera_fixtures.h"

namespace camera2d_test {

/// A character that stands where and as it is told.
class StandIn : public engine::Behaviour, public Platformer::Side2DCamera::ITargetCharacter {
public:
    // Tests write these two fields directly, and the camera reads them back through the overrides
    // below, so a jump or a landing needs no physics.
    engine::Vector3 center;
    bool onGround = true;
    engine::Vector3 Center() const override { return center; }
    bool OnGroundStanding() const override { return onGround; }
    REFLECT_DERIVED(camera2d_test::StandIn, engine::Behaviour)
};

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using Camera2D = Platformer::Side2DCamera;
using camera_test::HalfFrame;
using camera_test::MakeRig;

// Fixture with a rig at z = -15 looking at a target in the plane z = 0. Members are destroyed in
// reverse order, so the references and the screen go before the world that was made first.
class SideCamera : public ::testing::Test {
protected:
    engine::TestWorld world;
    camera_test::WideScreen screen;
    Ref<Camera2D> camera;
    Ref<engine::Transform> target;
    // The camera shares this object and does not copy it: tests change its fields after SetData
    // and expect the next update to use them.
    std::shared_ptr<Side2DCameraData> record = std::make_shared<Side2DCameraData>();

    void SetUp() override {
        camera = MakeRig({0, 0, -15});
        target = GameObject::Create("target")->GetTransform();
        camera->SetTarget(target);
        // A strong pull: the rig lands where the camera wants it within a frame.
        record->followForce = {1e6f, 1e6f, 1e6f};
        // SetData lists the record at priority -1, so a record that a test adds at 0 or above is
        // selected over it.
        camera->SetData(record);
    }
    // Reads the rig and not the lens below it. Modifier offsets land on the child, so they never
    // show in this position.
    Vector3 Rig() const { return camera->GetTransform()->Position(); }
    /// Moves the target by `step` before each of `frames` frames.
    void Walk(const Vector3& step, int frames) {
        // The move comes before the step, so each frame sees the target in motion; after the last
        // one the target is at rest for whatever the test steps next.
        for (int i = 0; i < frames; ++i) {
            target->SetPosition(target->Position() + step);
            world.Step();
        }
    }
};

// Covers the order rules on plain ints, where an empty list yields the value-initialized 0. Ties
// go to the earlier entry, and a change of priority is made by adding the same item again.
TEST(PriorityList, SelectsTheFirstOfTheGreatestPriority) {
    PriorityList<int> list;
    EXPECT_EQ(list.Selected(), 0) << "none";
    list.Add(1, 1);
    list.Add(2, 1);
    EXPECT_EQ(list.Selected(), 1) << "the earlier of equals stays";
    list.Add(3, 0);
    EXPECT_EQ(list.Selected(), 1);
    list.Remove(1);
    EXPECT_EQ(list.Selected(), 2) << "removing it selects the other";
    // Item 3 was listed at 0 and moves to 5. Only 2 (at 1) and 3 are left, since 1 was removed,
    // hence a count of 2 and not 3.
    list.Add(3, 5);
    EXPECT_EQ(list.Count(), 2) << "adding again replaces";
    EXPECT_EQ(list.Selected(), 3);
    // At -2, item 3 falls below item 2, still at priority 1, so the selection must be worked out
    // again and not just kept.
    list.Add(3, -2);
    EXPECT_EQ(list.Selected(), 2) << "a lowered priority gives way";
    // Removing an item that is not listed must leave the selection alone.
    list.Remove(42);
    EXPECT_EQ(list.Selected(), 2);
    list.Clear();
    // A search that starts from the smallest int32 and accepts only greater priorities would miss
    // this entry.
    list.Add(7, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(list.Selected(), 7) << "the smallest priority is selected in an empty list";
}

// Selection drives the enabled state: the camera goes off when the last record leaves and comes
// back on when one is added, with no call to enable it.
TEST_F(SideCamera, IsEnabledExactlyWhileARecordIsSelected) {
    const auto zone = std::make_shared<Side2DCameraData>();
    camera->AddData(zone, 3);
    EXPECT_EQ(camera->Data(), zone);
    // The lower record goes first, while the zone at priority 3 is still selected; only the second
    // removal empties the list.
    camera->RemoveData(record);
    camera->RemoveData(zone);
    EXPECT_FALSE(camera->Enabled());
    EXPECT_EQ(camera->Data(), nullptr);
    camera->AddData(zone, 0);
    EXPECT_TRUE(camera->Enabled());
    camera->SetData(record);
    EXPECT_EQ(camera->DataList().Count(), 1) << "setting drops the others";
    EXPECT_EQ(camera->DataList().SelectedPriority(), -1);
}

// The band reaches 0.2 half widths to either side of the centre, and horizontalOffset shifts the
// whole of it by 0.1. A target going right therefore ends at -0.3 and one going left at +0.1, both
// measured from the frame's centre.
TEST_F(SideCamera, RunsAheadOfAMovingTargetToTheBackOfItsBandAndHoldsWhenItStops) {
    record->horizontalOffset = 0.1f;
    const float ex = HalfFrame(15).x;
    camera->GoTargetImmediate();
    // At distance 15 the half width is about 15.4, so a resting target at x = 0 puts the rig at
    // about 1.54.
    EXPECT_NEAR(Rig().x, 0.1f * ex, 1e-3f) << "no look-ahead, the band shifted";
    EXPECT_NEAR(Rig().z, -15.0f, 1e-4f);
    const Vector3 still = Rig();
    world.Step(10);
    EXPECT_NEAR((Rig() - still).Magnitude(), 0.0f, 1e-4f) << "a target standing still";

    const struct {
        float step;
        float targetFromCentre;  // in half frame widths
    } cases[] = {{0.1f, -(0.2f + 0.1f)}, {-0.1f, 0.2f - 0.1f}};
    for (const auto& c : cases) {
        // 200 steps of 0.1 cover 20 units, well over the band's full width of 0.4 * 15.4, or about
        // 6.2. The second case starts at x = 20 and must cross the whole band to reach the other
        // edge.
        Walk({c.step, 0, 0}, 200);
        EXPECT_NEAR(target->Position().x - Rig().x, c.targetFromCentre * ex, 1e-2f) << c.step;
        const Vector3 stopped = Rig();
        world.Step(20);
        EXPECT_NEAR((Rig() - stopped).Magnitude(), 0.0f, 1e-3f) << "holds when it stops";
    }
}

// Heights here are in half frames, with ey about 8.66. On the ground the camera sits 0.5 above the
// character's centre; in the air it either holds that height (snapGround) or centres on the
// character.
TEST_F(SideCamera, KeepsTheGroundOffsetAndHoldsItsHeightForJumpsInsideTheSnapBand) {
    const float ey = HalfFrame(15).y;
    const auto character = GameObject::Create("character")->AddComponent<StandIn>();
    camera->SetTargetCharacter(character);
    EXPECT_FALSE(camera->Target()) << "a character replaces the transform";
    const struct {
        bool snap;
        float airY;       // a jump inside the band
        float cameraAir;  // the camera's height for it
    } cases[] = {{true, 0.3f, 0.5f}, {false, 0.3f, 0.3f}};
    for (const auto& c : cases) {
        record->snapGround = c.snap;
        // Standing at height 0 again brings back the ground offset, so the second case does not
        // start from the height or separation the first one left behind.
        character->center = {0, 0, 0};
        character->onGround = true;
        world.Step(2);
        EXPECT_NEAR(Rig().y, 0.5f * ey, 1e-3f) << "a quarter frame below the centre";
        character->onGround = false;
        // At 0.3 the character is just 0.2 half heights below a camera held at 0.5, so with
        // snapping on the rig must not move. With snapping off it drops to the character's own
        // 0.3.
        character->center.y = c.airY * ey;
        world.Step(2);
        EXPECT_NEAR(Rig().y, c.cameraAir * ey, 1e-3f) << c.snap;
        character->center.y = 1.3f * ey;  // out of the band: 0.8 half heights off
        world.Step(2);
        EXPECT_NEAR(Rig().y, 1.3f * ey, 1e-3f) << c.snap;
        // Separation is recorded only when snapping was holding the height. Without snapping the
        // camera already follows in the air and the flag stays false.
        EXPECT_EQ(camera->SeperatedFromGround(), c.snap);
        character->center.y = 0.3f * ey;  // separated: follows in the air
        world.Step(2);
        EXPECT_NEAR(Rig().y, 0.3f * ey, 1e-3f) << c.snap;
    }
    character->onGround = true;
    world.Step();
    EXPECT_FALSE(camera->SeperatedFromGround()) << "landing clears the separation";
}

// The target is moved first, so the rig has somewhere to go and only the missing time can hold it.
// The normal step that follows shows that the same move does count once time passes.
TEST_F(SideCamera, AFrameWithoutTimeLeavesTheRigWhereItIs) {
    camera->GoTargetImmediate();
    const Vector3 before = Rig();
    target->SetPosition({5, 2, 0});
    world.StepSeconds(0.0f);
    EXPECT_TRUE(Rig() == before);
    world.Step();
    EXPECT_FALSE(Rig() == before);
}

// The match blends screen width and height linearly and divides by the height: 0 gives 1920 /
// 1080, 1 gives 1, and 0.5 gives 1500 / 1080, which turns -15 into about -20.83. Only z is scaled;
// x and y pass through unchanged.
TEST_F(SideCamera, TheAbstractSpaceScalesDistancesByTheScreenMatch) {
    const struct {
        float match;
        float abstractZ;
    } cases[] = {{1.0f, -15.0f}, {0.0f, -15.0f * 1920 / 1080}, {0.5f, -15.0f * 1500 / 1080}};
    for (const auto& c : cases) {
        camera->matchWidthHeight = c.match;
        const Vector3 a = camera->Real2Abstract(Vector3(1, 2, -15));
        EXPECT_EQ(a.x, 1.0f);
        EXPECT_EQ(a.y, 2.0f);
        EXPECT_NEAR(a.z, c.abstractZ, 1e-4f) << c.match;
        EXPECT_NEAR(camera->Abstract2Real(a).z, -15.0f, 1e-4f) << c.match;
    }
    camera->matchWidthHeight = 0.0f;
    camera->GoTargetImmediate();
    // The conversion runs the other way here: an abstract distance of 15 becomes 15 * 1080 / 1920
    // = 8.4375 real units.
    EXPECT_NEAR(Rig().z, -15.0f * 1080 / 1920, 1e-4f) << "the record's distance is abstract";
}

// At distance zero the visible frame has no size, so a division by it would give infinity or NaN
// and spoil each later position. The rig has to back off to the record's 15 units with finite
// coordinates.
TEST_F(SideCamera, ARigOnThePlaneItLooksAtStillFindsItsDistance) {
    camera = MakeRig({0, 0, 0});
    camera->SetTarget(target);
    camera->SetData(record);
    target->SetPosition({1, 1, 0});
    world.Step(3);
    const Vector3 strict = camera->StrictPosition();
    ASSERT_TRUE(std::isfinite(strict.x) && std::isfinite(strict.y)) << strict.ToString();
    EXPECT_NEAR(Rig().z, -15.0f, 1e-3f);
    EXPECT_TRUE(std::isfinite(Rig().x) && std::isfinite(Rig().y));
}

/// Writes its name to a log and adds its offset; may leave the camera's list when called.
class LoggingModifier : public Side2DCamera::Modifier {
public:
    // The log is held by reference, so it has to outlive the last UpdatePosition call.
    LoggingModifier(std::string name, std::vector<std::string>& log, Vector3 offset)
        : name(std::move(name)), log(log), offset(offset) {}
    void UpdatePosition(Side2DCamera::UpdateArgs& args, Side2DCamera::UpdateData& data) override {
        log.push_back(name);
        // Effects are added and not assigned, so modifiers applied in the same frame sum up and do
        // not overwrite each other.
        data.effectOffset += offset;
        data.effectEulerRotation += Vector3(0, 0, 10);
        // Removes itself while the camera is going through its modifiers, the case in which a
        // plain loop over the live list would break.
        if (leaveFrom) (void)leaveFrom->Modifiers().Remove(self.lock());
    }
    std::string name;
    std::vector<std::string>& log;
    Vector3 offset;
    Ref<Camera2D> leaveFrom;
    // Weak because a shared pointer to itself would keep the modifier alive forever. The test sets
    // it once the object is owned.
    std::weak_ptr<LoggingModifier> self;
};

TEST_F(SideCamera, AppliesTheRecordsModifiersThenItsOwnToTheCameraUnderTheRig) {
    std::vector<std::string> log;
    const auto first = std::make_shared<LoggingModifier>("record", log, Vector3(1, 0, 0));
    const auto second = std::make_shared<LoggingModifier>("own", log, Vector3(0, 2, 0));
    second->leaveFrom = camera;
    second->self = second;
    record->modifiers.assign(1, first);
    EXPECT_TRUE(camera->Modifiers().Add(second));
    EXPECT_FALSE(camera->Modifiers().Add(second)) << "a set";
    world.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"record", "own"}));
    EXPECT_EQ(camera->Modifiers().Count(), 0) << "left while applied";
    const Ref<engine::Transform> lens = camera->camera->GetTransform();
    // The sum of both offsets, (1, 0, 0) and (0, 2, 0); the two turns of 10 degrees likewise add
    // up to 20.
    EXPECT_TRUE(lens->LocalPosition() == Vector3(1, 2, 0));
    EXPECT_NEAR(lens->LocalEulerAngles().z, 20.0f, 1e-3f);
    world.Step();
    // Only the record's modifier is left. Had the effects carried over from the last frame, this
    // would read (2, 2, 0).
    EXPECT_TRUE(lens->LocalPosition() == Vector3(1, 0, 0)) << "effects start from zero";
}

TEST_F(SideCamera, TheTriggerBodyFollowsTheTargetAlsoWhileTheCameraIsOff) {
    target->SetPosition({3, 1, 0});
    camera->GoTargetImmediate();
    camera->EnsureTrigger(5);
    const Camera2D::CameraTrigger trigger = camera->Trigger();
    ASSERT_TRUE(trigger._body && trigger._collider);
    const Ref<GameObject> object = trigger._body->GetGameObject();
    EXPECT_EQ(object->Name(), "camera trigger");
    EXPECT_EQ(object->Layer(), 5);
    EXPECT_EQ(trigger._body->BodyType(), engine::RigidbodyType2D::Kinematic);
    EXPECT_FLOAT_EQ(trigger._collider->Radius(), 0.1f);
    EXPECT_FALSE(trigger._collider->IsTrigger());
    EXPECT_TRUE(trigger._body->Position() == Vector2(3, 1)) << "at the last target position";
    // A second call keeps the existing body and only moves its object to the new layer.
    camera->EnsureTrigger(6);
    EXPECT_EQ(camera->Trigger()._body, trigger._body);
    EXPECT_EQ(object->Layer(), 6);

    // Without a record the camera switches itself off, yet the body must go on following the
    // target.
    camera->RemoveData(record);
    world.Step();
    EXPECT_FALSE(camera->Enabled());
    target->SetPosition({-4, 2, 0});
    world.Step(2);
    EXPECT_NEAR((trigger._body->Position() - Vector2(-4, 2)).Magnitude(), 0.0f, 1e-4f);

    engine::Object::Destroy(camera->GetGameObject());
    // Destroy takes effect later, in a frame, so the check needs the world to step first.
    world.Step(2);
    EXPECT_FALSE(object) << "gone with the camera";
}

TEST_F(SideCamera, GoingToTheTargetWithoutARecordDoesNothing) {
    camera->RemoveData(record);
    target->SetPosition({8, 8, 0});
    const Vector3 before = Rig();
    camera->GoTargetImmediate();
    EXPECT_TRUE(Rig() == before);
}

TEST_F(SideCamera, AGoneTargetKeepsItsLastPlaceAndAFixedPointDropsTheTransform) {
    target->SetPosition({2, 3, 0});
    EXPECT_TRUE(camera->TargetPosition() == Vector3(2, 3, 0));
    // DestroyImmediate leaves no frame in between, so the very next query meets a transform that
    // is already gone.
    engine::Object::DestroyImmediate(target->GetGameObject());
    EXPECT_TRUE(camera->TargetPosition() == Vector3(2, 3, 0));
    const auto other = GameObject::Create("other")->GetTransform();
    camera->SetTarget(other);
    camera->SetTargetPosition({-1, 0, 0});
    EXPECT_FALSE(camera->Target());
    // Moving the dropped transform shows that the fixed point is no longer tied to it.
    other->SetPosition({9, 9, 9});
    EXPECT_TRUE(camera->TargetPosition() == Vector3(-1, 0, 0));
}

// Three ways to fail: no camera at all, a camera on the rig's own object, and a field that points
// outside although a fitting child exists. Each must log the message and leave the behaviour
// disabled.
TEST(Side2DCameraRig, IsRefusedWithoutACameraBelowIt) {
    engine::TestWorld world;
    const std::string message =
        "The camera field has to be set to a Camera behaviour that is child of this object.";
    const auto outside = GameObject::Create("outside")->AddComponent<engine::Camera>();
    const struct {
        const char* name;
        bool childCamera;
        bool ownCamera;
        bool outsideCamera;
    } cases[] = {{"no camera", false, false, false},
                 {"a camera on the rig", false, true, false},
                 {"a camera outside", true, false, true}};
    for (const auto& c : cases) {
        // A fresh capture for each case, so that a message from an earlier rig cannot satisfy a
        // later one.
        const engine::LogCapture log;
        const auto rig = GameObject::Create(c.name);
        // The rig is put together while inactive, so its children and camera field are in place
        // before activation.
        rig->SetActive(false);
        if (c.childCamera) {
            const auto lens = GameObject::Create("lens");
            lens->GetTransform()->SetParent(rig->GetTransform(), false);
            lens->AddComponent<engine::Camera>();
        }
        if (c.ownCamera) rig->AddComponent<engine::Camera>();
        const auto side = rig->AddComponent<Camera2D>();
        if (c.outsideCamera) side->camera = outside;
        rig->SetActive(true);
        EXPECT_TRUE(log.Contains(message)) << c.name;
        EXPECT_FALSE(side->Enabled()) << c.name;
    }
}

// From 10 to 350 degrees is 20 degrees through zero but 340 the other way. A step along the short
// way has y below 10 or above 350.
TEST(Side2DCameraRotation, ApproachesTheTargetAnglesTheShortWay) {
    const auto target = engine::Quaternion::Euler(0, 350, 0);
    const auto current = engine::Quaternion::Euler(0, 10, 0);
    const engine::Quaternion step =
        Camera2D::ApproachRotation(target, current, 100, current, 0.02f);
    const float y = step.EulerAngles().y;
    EXPECT_TRUE(y < 10.0f || y > 350.0f) << y;
    EXPECT_GT(engine::Quaternion::Angle(step, target), 1.0f) << "one step of the approach";
    EXPECT_LT(engine::Quaternion::Angle(step, target), 20.0f);
    // A huge force over a full second must end exactly on the target without overshooting.
    const engine::Quaternion done = Camera2D::ApproachRotation(target, current, 1e6f, current, 1);
    EXPECT_TRUE(done == target);
}

using LevelCamera = module_test::LevelTest;

// Follows the lookup through its outcomes: no main camera, a rig made around a bare one, the rig
// stored with the player, and the rig found again by another player.
TEST_F(LevelCamera, IsStoredOnceFoundOrMadeAroundTheMainCameraAndMissedWithoutOne) {
    PlayComponents("{}");
    const engine::LogCapture log;
    EXPECT_FALSE(ACameraController::FindOrCreateForLevel<Camera2D>(player));
    EXPECT_TRUE(
        log.Contains("There is no Main Camera! This can cause problems in ACameraController"));
    Ref<Camera2D> stored;
    EXPECT_FALSE(player->TryGetExtraByType(stored)) << "nothing stored";

    const auto main = GameObject::Create("Main Camera");
    main->SetTag("MainCamera");
    main->GetTransform()->SetPositionAndRotation({0, 3, -6}, engine::Quaternion::Euler(20, 0, 0));
    main->AddComponent<engine::Camera>();
    const Ref<Camera2D> made = ACameraController::FindOrCreateForLevel<Camera2D>(player);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->camera, main->GetComponent<engine::Camera>());
    EXPECT_TRUE(main->GetTransform()->Parent() == made->GetTransform()) << "a rig around it";
    EXPECT_TRUE(made->GetTransform()->Position() == Vector3(0, 3, -6));
    EXPECT_EQ(log.Count(engine::LogType::Exception), 0u);
    EXPECT_EQ(ACameraController::FindOrCreateForLevel<Camera2D>(player), made) << "stored";

    // The new player has nothing stored, so the lookup must reach the existing rig through the
    // main camera and not wrap it in a second one.
    const auto next = engine::GameObject::Create("next player")->AddComponent<LevelPlayer>();
    EXPECT_EQ(ACameraController::FindOrCreateForLevel<Camera2D>(next), made)
        << "found on the main camera's parents";
}

}  // namespace
}  // namespace camera2d_test

// Stands at global scope and so names the type in full; it completes the REFLECT_DERIVED
// declaration inside the class.
REFLECT_DEFINE(camera2d_test::StandIn)
