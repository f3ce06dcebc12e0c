/*
 * Checks how cameras compete for control and how the winner moves. The manager is tested alone
 * with cameras that only write down their calls, so the order of activation and deactivation can
 * be compared as text. The approach functions are tested as plain arithmetic. The last two tests
 * load camera components from JSON into a level, step the world so that they start, and follow the
 * main camera's transform while targets, inputs and priorities change.
 */
#include "level/components/camera_components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "tests/level/components/component_fixtures.h"

namespace {

/// A camera that writes its calls to a shared journal: "+A" activated, "-A" deactivated,
/// "~A" updated.
class JournalCamera : public CameraManager::ICamera {
public:
    // The journal is kept by reference and shared by the cameras of a case, which shows the order
    // of calls between cameras. It must outlive them.
    JournalCamera(std::string name, int32_t priority, std::vector<std::string>& journal)
        : _name(std::move(name)), _priority(priority), _journal(journal) {}
    int32_t Priority() const override { return _priority; }
    void Activated() override { _journal.push_back("+" + _name); }
    void Deactivated() override { _journal.push_back("-" + _name); }
    void UpdateCamera() override { _journal.push_back("~" + _name); }

private:
    std::string _name;
    int32_t _priority;
    std::vector<std::string>& _journal;
};

class CameraComponents : public fixtures::AuthoredLevelTest, public ::testing::Test {};

// Components that name no camera of their own take the one with this tag, so the tests call this
// before they load the level.
engine::Ref<engine::Camera> MainCamera() {
    engine::Ref<engine::GameObject> object = engine::GameObject::Create("Main Camera");
    object->SetTag("MainCamera");
    return object->AddComponent<engine::Camera>();
}

}  // namespace

// Each case runs its steps on a fresh manager. In "+A", "+B", "-B", camera B outranks A, so A is
// told to stop before B starts; when B leaves, A, still listed, is started again. With D driving,
// C of equal priority is only listed, and it takes over from D because its 2 beats A's 0.
TEST(CameraManagerTest, TheHighestPriorityDrivesAndTheEarliestWinsTies) {
    const struct {
        const char* name;
        std::vector<std::string> steps;  // "+X" activate, "-X" deactivate (X: A=0, B=5, C=D=2)
        std::vector<std::string> journal;
        const char* active;
    } cases[] = {
        {"a higher priority takes over", {"+A", "+B"}, {"+A", "-A", "+B"}, "B"},
        {"a lower one is only listed", {"+B", "+A"}, {"+B"}, "B"},
        {"the next highest follows", {"+A", "+B", "-B"}, {"+A", "-A", "+B", "-B", "+A"}, "A"},
        {"equal priority does not take over", {"+C", "+D"}, {"+C"}, "C"},
        {"the lower key wins a tie", {"+A", "+D", "+C", "-D"}, {"+A", "-A", "+D", "-D", "+C"}, "C"},
        {"a listed camera leaves quietly", {"+B", "+A", "-A"}, {"+B"}, "B"},
        {"the last one leaves", {"+A", "-A"}, {"+A", "-A"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> journal;
        std::map<std::string, std::shared_ptr<JournalCamera>> cameras;
        for (const auto& [name, priority] :
             std::map<std::string, int32_t>{{"A", 0}, {"B", 5}, {"C", 2}, {"D", 2}})
            cameras[name] = std::make_shared<JournalCamera>(name, priority, journal);
        CameraManager manager;
        for (const std::string& step : c.steps) {
            const auto& camera = cameras[step.substr(1)];
            if (step[0] == '+') {
                manager.Activate(camera);
            } else {
                EXPECT_TRUE(manager.Deactivate(camera)) << c.name;
            }
        }
        EXPECT_EQ(journal, c.journal) << c.name;
        const std::shared_ptr<CameraManager::ICamera> active = manager.ActiveCamera();
        EXPECT_EQ(active, *c.active ? cameras[c.active] : nullptr) << c.name;
        // With no active camera the priority reads -1, below the lowest priority used here, 0.
        EXPECT_EQ(manager.ActivePriority(), active ? active->Priority() : -1) << c.name;

        const size_t before = journal.size();
        // E has priority 9, above every listed camera, and is still refused: deactivating looks
        // for the camera itself and returns false when it is not listed.
        EXPECT_FALSE(manager.Deactivate(std::make_shared<JournalCamera>("E", 9, journal)));
        EXPECT_EQ(journal.size(), before) << c.name << ": a camera not listed changes nothing";
    }
}

TEST(CameraManagerTest, ApproachEasesInAndLandsOnTheTarget) {
    const struct {
        float target, current, amount, dt, expected;
    } cases[] = {
        {10, 0, 10, 0.02f, std::sqrt(200.0f) * 0.02f},  // speed sqrt(2 * 10 * 10)
        {-10, 0, 10, 0.02f, -std::sqrt(200.0f) * 0.02f},
        {0.001f, 0, 10, 0.02f, 0.001f},  // |d| / dt is the smaller speed: the target itself
        {5, 1, -1, 0.02f, 5},            // a negative amount goes straight to the target
        {5, 1, 10, 0.0f, 1},             // no time, no move
        {3, 3, 10, 0.02f, 3},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(Side2DCamera::CameraApproach(c.target, c.current, c.amount, 99, c.dt),
                        c.expected)
            << c.target << " from " << c.current;
    // Each axis is eased on its own with its own amount: y lands on its target while x is still
    // under way, and z, with amount 0.5, moves at sqrt(2 * 0.5 * 10) = sqrt(10).
    const engine::Vector3 step =
        Side2DCamera::CameraApproach(engine::Vector3(10, 0.001f, -10), engine::Vector3::Zero,
                                     engine::Vector3(10, 10, 0.5f), engine::Vector3::Zero, 0.02f);
    EXPECT_FLOAT_EQ(step.x, std::sqrt(200.0f) * 0.02f);
    EXPECT_FLOAT_EQ(step.y, 0.001f);
    EXPECT_FLOAT_EQ(step.z, -std::sqrt(10.0f) * 0.02f);

    const engine::Quaternion turned = engine::Quaternion::Euler(30, 45, 0);
    const engine::Quaternion flat = ACameraComponentData::FlattenRotation(turned);
    // Flattening keeps the turn of 45 about the vertical axis and drops the tilt of 30.
    EXPECT_TRUE(flat == engine::Quaternion::Euler(0, 45, 0)) << flat.ToString();
    EXPECT_TRUE(ACameraComponentData::ApproachRotation(turned, turned, 1, turned, 0.02f) == turned);
}

TEST_F(CameraComponents, ACameraFollowsItsPulledTargetOnceActivated) {
    const engine::Ref<engine::Camera> camera = MainCamera();
    camera->GetTransform()->SetPosition({0, 0, -20});
    const engine::Ref<engine::Transform> target =
        engine::GameObject::Create("target")->GetTransform();
    target->SetPosition({4, 0, 0});
    PlayComponents(R"({
        "0": {"definition": "BasicCameraComponent", "activateOnStart": true, "priority": 1,
              "data": {"moveForce": [10, 10, 10], "angularMoveForce": 1,
                       "offset": {"position": [0, 2, -5], "rotation": [0, 0, 0]}},
              "connections": [{"output": 0, "input": 0, "target": 1}]},
        "1": {"definition": "Recorder"}})");
    // The answer must be set before the first step, because that is when the component pulls its
    // target through output 0 and, having activateOnStart, activates itself.
    RecorderAt(1).answer = target;
    const auto component = Get<BasicCameraComponent::Data>(0);
    EXPECT_EQ(component->CameraToUpdate(), camera) << "the main camera";
    EXPECT_FALSE(component->IsActivated());

    world.Step();
    EXPECT_EQ(component->Target(), target) << "pulled at the first physics step";
    ASSERT_TRUE(component->IsActivated());
    const auto manager = CameraManager::Get(player);
    EXPECT_EQ(manager->ActiveCamera(), component);

    // The target at (4, 0, 0) plus the offset (0, 2, -5).
    const engine::Vector3 desired(4, 2, -5);
    float distance = engine::Vector3::Distance(camera->GetTransform()->Position(), desired);
    for (int frame = 0; frame < 5; ++frame) {
        world.Step();
        const float now = engine::Vector3::Distance(camera->GetTransform()->Position(), desired);
        // The distance must shrink on every frame, so a camera that stalls or overshoots fails
        // here even if it arrives later.
        EXPECT_LT(now, distance) << "frame " << frame;
        distance = now;
    }
    EXPECT_TRUE(component->CurrentCameraPose().position == camera->GetTransform()->Position());

    // No frame time: the pose is written without moving.
    engine::Time::SetTimeScale(0.0f);
    // The camera is moved away by hand to show that the component writes its own stored pose and
    // does not read the position back from the transform.
    camera->GetTransform()->SetPosition({100, 0, 0});
    const engine::Vector3 held = component->CurrentCameraPose().position;
    world.Step();
    EXPECT_TRUE(camera->GetTransform()->Position() == held);
    // The time scale is global, so it is put back before anything else depends on frame time.
    engine::Time::SetTimeScale(1.0f);

    component->TeleportToTarget();
    // Teleporting writes the final pose at once, with no step between.
    EXPECT_TRUE(camera->GetTransform()->Position() == desired);
    EXPECT_EQ(component->HandleInput(nullptr, 0, {}).Get<std::shared_ptr<BaseComponent>>(),
              component);
    // Input 0 hands back the component itself, and input 2 deactivates it, which leaves the
    // manager without an active camera.
    component->HandleInput(nullptr, 2, {});
    EXPECT_FALSE(manager->ActiveCamera());
    component->SetActive(false);
    EXPECT_EQ(manager->Count(), 0);
}

TEST_F(CameraComponents, APoseTargetAndAHigherCameraTakeTurns) {
    MainCamera();
    PlayComponents(R"({
        "0": {"definition": "BasicCameraComponent", "position": [1, 0, 0]},
        "1": {"definition": "BasicCameraComponent", "priority": 3}})");
    world.Step();
    const auto low = Get<BasicCameraComponent::Data>(0);
    const auto high = Get<BasicCameraComponent::Data>(1);
    const auto manager = CameraManager::Get(player);
    EXPECT_FALSE(manager->ActiveCamera()) << "not activated on start";
    // The flag also activates the camera, so no input is needed. A fixed pose serves as the target
    // in place of a transform.
    low->SetTarget(engine::Pose({0, 0, 8}, engine::Quaternion::Identity), true);
    EXPECT_EQ(manager->ActiveCamera(), low);
    // Input 1 activates the second camera, whose priority 3 takes over. The first stays listed,
    // which is why input 2 on the second gives control back without activating the first again.
    high->HandleInput(nullptr, 1, {});
    EXPECT_EQ(manager->ActiveCamera(), high);
    high->HandleInput(nullptr, 2, {});
    EXPECT_EQ(manager->ActiveCamera(), low);
    low->TeleportToTarget();
    // No offset is authored, so the camera lands exactly on the target pose, whatever the
    // component's own position of (1, 0, 0).
    EXPECT_TRUE(low->CameraToUpdate()->GetTransform()->Position() == engine::Vector3(0, 0, 8));
}
