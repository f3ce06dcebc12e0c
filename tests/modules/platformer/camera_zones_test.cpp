// Camera zones of a level steering the side camera whose target walks through them: priorities
// of overlapping zones, forcing, the trigger switch, priority changes, limits, group zones and
// the end of the level.
#include "modules/platformer/camera_zones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "tests/modules/module_fixtures.h"
#include "tests/modules/platformer/camera_fixtures.h"

namespace camera_zones_test {
namespace {

using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using Zone = Camera2DComponent::BaseData;

// Zone 0 spans x -10..10 with priority 1, zone 1 x 2..8 with priority 2.
const char* const kTwoZones = R"({
  "0": {"definition": "Camera2DComponent", "priority": 1, "data": {"zOffset": 10},
        "shape": {"shape": "Rectangle", "points": [[0, 0], [20, 10]]}},
  "1": {"definition": "Camera2DComponent", "position": [5, 0, 0], "priority": 2,
        "data": {"zOffset": 20}, "shape": {"shape": "Rectangle", "points": [[0, 0], [6, 10]]}}
})";

// Fixture that steers one side camera with a bare transform as its target. The target starts at x
// -20, left of zone 0's edge at -10, so a test's first MoveTo into a zone is a real enter. The
// camera and its target exist before a test calls PlayComponents, so the zones find them when the
// level starts.
class CameraZones : public module_test::LevelTest {
protected:
    // A member, so it is constructed before SetUp builds the rig and lasts until the test is over.
    camera_test::WideScreen screen;
    Ref<Platformer::Side2DCamera> camera;
    Ref<engine::Transform> target;

    void SetUp() override {
        camera = camera_test::MakeRig({0, 0, -15});
        target = engine::GameObject::Create("target")->GetTransform();
        target->SetPosition({-20, 0, 0});
        camera->SetTarget(target);
    }
    /// Puts the target at (x, y) and runs the physics steps that tell the zones.
    void MoveTo(float x, float y = 0.0f) {
        target->SetPosition({x, y, 0});
        world.Step(3);
    }
    std::shared_ptr<Zone> ZoneAt(int32_t key) const { return Get<Zone>(key); }
    // Tests compare this pointer with the camera's, so they check which record object rules and
    // not merely that the settings are equal.
    std::shared_ptr<Side2DCameraData> RecordOf(int32_t key) const { return ZoneAt(key)->Record(); }
};

TEST_F(CameraZones, TheZoneOfHigherPriorityRulesWhileTheTargetIsInBoth) {
    PlayComponents(kTwoZones);
    // The target still stands at x -20, outside both zones, so no record has reached the camera
    // yet.
    EXPECT_EQ(camera->Data(), nullptr);
    // At x 5 the target is in both zones and priority 2 beats 1. The jump from -20 to 5 enters
    // both at once, which shows that priority decides and not the order of entering. At x 9 zone
    // 1, ending at 8, is left while zone 0, ending at 10, still holds the target.
    const struct {
        float x;
        int32_t ruling;  // -1: no zone
    } path[] = {{-5, 0}, {5, 1}, {-5, 0}, {-20, -1}, {5, 1}, {9, 0}};
    for (const auto& step : path) {
        MoveTo(step.x);
        if (step.ruling < 0) {
            EXPECT_EQ(camera->Data(), nullptr) << step.x;
            // The camera's enabled state follows its records: without one it is switched off, and
            // the next step of the path switches it on again.
            EXPECT_FALSE(camera->Enabled()) << step.x;
        } else {
            EXPECT_EQ(camera->Data(), RecordOf(step.ruling)) << step.x;
            EXPECT_TRUE(camera->Enabled()) << step.x;
        }
    }
    EXPECT_TRUE(ZoneAt(0)->IsActive());
    EXPECT_FALSE(ZoneAt(1)->IsActive());
    EXPECT_EQ(camera->DataList().Count(), 1) << "a record is on the camera while its zone is on";
}

TEST_F(CameraZones, AForcedZoneStaysOnUntilForcingEnds) {
    PlayComponents(kTwoZones);
    MoveTo(-5);
    // Input 3 forces the zone on and input 4 ends that. Forcing begins while the target is inside,
    // so the move to -20 below would otherwise switch the zone off.
    Send(0, 3);
    MoveTo(-20);
    EXPECT_TRUE(ZoneAt(0)->IsActive());
    EXPECT_EQ(camera->Data(), RecordOf(0));
    Send(0, 4);
    // No physics step lies between the input and this check, so the zone must re-evaluate inside
    // the input itself.
    EXPECT_FALSE(ZoneAt(0)->IsActive()) << "at once";
    EXPECT_EQ(camera->Data(), nullptr);
    // The target is still at -20 and has never been in zone 1.
    Send(1, 3);
    EXPECT_EQ(camera->Data(), RecordOf(1)) << "forcing needs no target";
}

TEST_F(CameraZones, APriorityInputMovesTheRecordOnlyOfAnActiveZone) {
    PlayComponents(kTwoZones);
    // Input 2 sets the priority from the value sent with it. Zone 1 drops from 2 to 0, below zone
    // 0's 1, while it is still inactive.
    Send(1, 2, 0.0f);
    EXPECT_EQ(ZoneAt(1)->CurrentPriority(), 0);
    EXPECT_EQ(camera->DataList().Count(), 0) << "an inactive zone adds nothing";
    MoveTo(5);
    EXPECT_EQ(camera->Data(), RecordOf(0)) << "zone 0 now ranks higher";
    // Truncation goes toward zero, so -3.7 becomes -3 and not -4. Zone 1, at 0, then ranks above
    // zone 0 without the target having moved.
    Send(0, 2, -3.7f);
    EXPECT_EQ(ZoneAt(0)->CurrentPriority(), -3) << "truncated";
    EXPECT_EQ(camera->Data(), RecordOf(1));
    // Still one record per active zone: a priority change must move the existing entry, not add a
    // second one.
    EXPECT_EQ(camera->DataList().Count(), 2);
}

TEST_F(CameraZones, SwitchingTheTriggerOffForgetsTheTargetAndOnFindsItAgain) {
    PlayComponents(kTwoZones);
    MoveTo(-5);
    // Input 1 switches the trigger off and input 0 switches it on again. The target remains inside
    // zone 0 throughout, so the changes of state below come from the switch alone.
    Send(0, 1);
    EXPECT_FALSE(ZoneAt(0)->IsActive());
    EXPECT_FALSE(ZoneAt(0)->Collider()->Enabled());
    // With the collider off, moving inside the zone reports no enter, even though physics steps
    // run.
    MoveTo(-4);
    EXPECT_FALSE(ZoneAt(0)->IsActive());
    Send(0, 0);
    EXPECT_FALSE(ZoneAt(0)->IsActive()) << "no re-evaluation on enabling";
    // The target was inside before and after the switch. The zone becomes active only once the
    // physics steps of this move report the contact anew.
    MoveTo(-3);
    EXPECT_TRUE(ZoneAt(0)->IsActive()) << "a fresh enter";
}

TEST_F(CameraZones, StartDisabledZonesAndOtherTriggersDoNotTakeTheCamera) {
    PlayComponents(R"({
      "0": {"definition": "Camera2DComponent", "_startDisabled": true,
            "shape": {"shape": "Rectangle", "points": [[0, 0], [20, 10]]}},
      "1": {"definition": "Camera2DComponent", "position": [30, 0, 0],
            "shape": {"shape": "Rectangle", "points": [[0, 0], [20, 10]]}}
    })");
    // A kinematic trigger placed in the middle of zone 1, which spans x 20..40. It overlaps the
    // zone during the steps of the next move, while the camera's own target is far away at x 0.
    const auto other = engine::GameObject::Create("moving trigger");
    other->GetTransform()->SetPosition({30, 0, 0});
    other->AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
    other->AddComponent<engine::CircleCollider2D>()->SetIsTrigger(true);
    MoveTo(0);
    EXPECT_FALSE(ZoneAt(0)->IsActive());
    EXPECT_FALSE(ZoneAt(1)->IsTouchingTarget()) << "a trigger body is no target";
    EXPECT_FALSE(ZoneAt(1)->IsActive());
    // The counterpart of the refusals above: the same zone does react to the real target, so it
    // was not simply dead.
    MoveTo(30);
    EXPECT_TRUE(ZoneAt(1)->IsActive());
}

TEST_F(CameraZones, LimitsKeepTheFrameInsideTheBoxAroundTheZone) {
    PlayComponents(R"({
      "0": {"definition": "Camera2DComponent", "position": [100, 50, 0], "xMin": -10,
            "shape": {"shape": "None"}},
      "1": {"definition": "Camera2DComponent", "position": [100, 50, 0], "xMax": 10,
            "shape": {"shape": "None"}},
      "2": {"definition": "Camera2DComponent", "position": [100, 50, 0], "yMin": -5,
            "shape": {"shape": "None"}},
      "3": {"definition": "Camera2DComponent", "position": [100, 50, 0], "yMax": 5,
            "shape": {"shape": "None"}},
      "4": {"definition": "Camera2DComponent", "shape": {"shape": "None"}}
    })");
    // The zones stand at (100, 50) and the limits are relative to that. For xMin -10 the left
    // bound is 90, and a frame reaching 4 to each side keeps its centre at 94 or more. Likewise
    // xMax gives 110 - 4 = 106, yMin 45 + 3 = 48 and yMax 55 - 3 = 52. Zone 4 has no limits and
    // passes the position through.
    const struct {
        int32_t zone;
        Vector2 wanted;
        Vector2 limited;
    } cases[] = {
        {0, {80, 40}, {94, 40}}, {0, {120, 40}, {120, 40}}, {1, {120, 60}, {106, 60}},
        {1, {80, 60}, {80, 60}}, {2, {0, 40}, {0, 48}},     {3, {0, 60}, {0, 52}},
        {4, {80, 40}, {80, 40}},
    };
    for (const auto& c : cases) {
        // The last pair is half the frame's width and height, 4 and 3, which the limits subtract
        // from the box.
        Side2DCamera::UpdateArgs args{{}, {}, {4, 3}};
        Side2DCamera::UpdateData data{{c.wanted.x, c.wanted.y, -15}, {}, {}, {}};
        // The zone corrects newPos in place. Called directly, it needs neither an active zone nor
        // a running camera.
        ZoneAt(c.zone)->UpdatePosition(args, data);
        EXPECT_TRUE(data.newPos == Vector3(c.limited.x, c.limited.y, -15))
            << c.zone << ": " << data.newPos.ToString();
    }
    for (int32_t key = 0; key < 4; ++key) {
        const auto& modifiers = RecordOf(key)->modifiers;
        ASSERT_EQ(modifiers.size(), 1u) << key;
        // The record holds its modifier weakly, so it has to be locked before the comparison.
        EXPECT_EQ(modifiers[0].lock(), ZoneAt(key)) << "the zone is its record's modifier";
    }
    EXPECT_TRUE(RecordOf(4)->modifiers.empty()) << "no limits, no modifier";

    // The left edge of the frame stops at the limit; the rest follows the target.
    RecordOf(0)->followForce = {1e6f, 1e6f, 1e6f};
    // Zone 0 has no shape that a target could enter, so only forcing can activate it.
    Send(0, 3);
    MoveTo(60, 30);
    world.Step(5);
    // The target at x 60 lies left of the bound 100 - 10 = 90, so the frame's edge rests there.
    // Zone 0 limits nothing vertically, so y reaches the target's 30.
    EXPECT_NEAR(camera->CurrentFrame().Min().x, 90.0f, 1e-2f);
    EXPECT_NEAR(camera->GetTransform()->Position().y, 30.0f, 1e-2f);
}

TEST_F(CameraZones, AGroupZoneMakesItsRecordFromItsFiveSettings) {
    PlayComponents(R"({
      "0": {"definition": "CameraGroup2DComponent", "position": [3, 4, 0], "priority": 7,
            "maxZOffset": 30, "snapGround": false, "snapBreakOffset": 0.4,
            "maxHorizonralOffsetRate": 0.5, "followForce": [1, 2, 3],
            "shape": {"shape": "Circle", "points": [[0, 0], [2, 0]]}}
    })");
    const std::shared_ptr<Side2DCameraData> record = RecordOf(0);
    EXPECT_EQ(record->maxZOffset, 30.0f);
    EXPECT_FALSE(record->snapGround);
    EXPECT_EQ(record->snapBreakOffset, 0.4f);
    EXPECT_EQ(record->maxHorizonralOffsetRate, 0.5f);
    EXPECT_TRUE(record->followForce == Vector3(1, 2, 3));
    // Neither zOffset nor verticalOffset is in the JSON, so these values come from the record
    // itself.
    EXPECT_EQ(record->zOffset, 15.0f) << "the rest keeps the defaults";
    EXPECT_EQ(record->verticalOffset, -0.5f);
    ASSERT_TRUE(record->centerData.CenterObject());
    EXPECT_EQ(record->centerData.CenterObject()->GetGameObject()->Name(), "camera");
    EXPECT_TRUE(record->centerData.Position() == Vector3(3, 4, 0));
    // The target goes to the circle's centre, so the zone is entered in the ordinary way and hands
    // over its record with priority 7.
    MoveTo(3, 4);
    EXPECT_EQ(camera->Data(), record);
    EXPECT_EQ(camera->DataList().SelectedPriority(), 7);
}

TEST_F(CameraZones, EndingTheLevelTakesTheRecordsOffTheCamera) {
    PlayComponents(kTwoZones);
    MoveTo(5);
    // Both zones must be active first, or the count of 0 below would prove little.
    ASSERT_EQ(camera->DataList().Count(), 2);
    player->DestroyLevel();
    // Checked without a further step: the records have to be gone when DestroyLevel returns.
    EXPECT_EQ(camera->DataList().Count(), 0);
    EXPECT_FALSE(camera->Enabled());
}

TEST_F(CameraZones, TheZonesShareTheLevelsOneCameraAndItsTriggerLayer) {
    PlayComponents(kTwoZones);
    EXPECT_EQ(ZoneAt(0)->Camera(), camera);
    EXPECT_EQ(ZoneAt(1)->Camera(), camera);
    // Asserted because the next check dereferences the body.
    ASSERT_TRUE(camera->Trigger()._body);
    EXPECT_EQ(camera->Trigger()._body->GetGameObject()->Layer(),
              player->level->GameSetup()->camera.layer);
}

using ZonesWithoutCamera = module_test::LevelTest;

TEST_F(ZonesWithoutCamera, StartAndAnswerTheirInputsWhenTheSceneHasNoMainCamera) {
    // Capturing starts before the level does, since the message about the camera is expected while
    // the components start.
    const engine::LogCapture log;
    PlayComponents(kTwoZones);
    EXPECT_TRUE(player->IsLevelStarted());
    EXPECT_TRUE(log.Contains("There is no Main Camera!"));
    EXPECT_FALSE(Get<Zone>(0)->Camera());
    // Inputs go out in the order 0 to 4, so the forcing by 3 is ended by 4 and the zone is
    // inactive afterwards.
    for (int32_t input = 0; input <= 4; ++input) Send(0, input, 1.0f);
    EXPECT_FALSE(Get<Zone>(0)->IsActive());
    // Forcing changes the zone's own state even though there is no camera to receive its record.
    Send(0, 3);
    EXPECT_TRUE(Get<Zone>(0)->IsActive());
    EXPECT_EQ(log.Count(engine::LogType::Exception), 0u);
}

}  // namespace
}  // namespace camera_zones_test
