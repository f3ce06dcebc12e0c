/*
 * Runs the movement components and the prefab spawner through whole physics steps and checks where
 * bodies are, what time a mover has reached and which end reports fire. Movers fetch their bodies
 * by asking through output 0, so a test plays the level, gives a Recorder a body as its answer and
 * then steps the world; the body joins in that first step. Further outputs report to another
 * Recorder, and inputs sent to key 0 steer the selected body or all of them. The spawner tests
 * hand bodies to a mover or relay the events of an Emitter prefab.
 */
#include "level/components/movement_components.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics2d.h"
#include "tests/level/components/component_fixtures.h"

namespace fixtures {

/// A template behaviour with outputs of its own: it keeps the start arguments its spawner hands
/// on and fires its links into their components.
class Emitter : public engine::Behaviour, public ILogicComponent, public IComponentExtension {
public:
    engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                            const engine::Any& input) override {
        return {};
    }
    std::shared_ptr<LogicConnections> Connections() const override { return _links; }
    void SetConnections(std::shared_ptr<LogicConnections> links) override {
        _links = std::move(links);
    }
    void Start(const BaseComponent::InitArgs& initData) override { _args = initData; }
    using engine::Behaviour::Start;
    // Call after both SetConnections and Start: the links come from the one and the component
    // table from the other.
    void Emit(int32_t output, const engine::Any& value = {}) {
        _links->InvokeSimple(this, output, value, *_args.components);
    }

private:
    std::shared_ptr<LogicConnections> _links;
    BaseComponent::InitArgs _args;

    REFLECT_DERIVED(fixtures::Emitter, engine::Behaviour)
};

}  // namespace fixtures

REFLECT_DEFINE(fixtures::Emitter)

namespace {

using engine::Ref;
using engine::Rigidbody2D;
using engine::Vector2;
using engine::Vector3;

/// A curve through (0, 0) and (`time`, `value`), straight.
std::string Line(float time, float value) {
    // Tangents equal to the slope between the two keys turn the cubic into a straight line:
    // Line(2, 3) has 1.5 at both ends and so the value 1.5 at time 1. The time must not be 0.
    const std::string slope = std::to_string(value / time);
    return R"({"_keys": [{"time": 0, "value": 0, "inTangent": )" + slope + R"(, "outTangent": )" +
           slope + R"(}, {"time": )" + std::to_string(time) + R"(, "value": )" +
           std::to_string(value) + R"(, "inTangent": )" + slope + R"(, "outTangent": )" + slope +
           "}]}";
}

class MovementComponents : public fixtures::AuthoredLevelTest, public ::testing::Test {
protected:
    // Physics settings are global, so they are reset on both sides of a test. Without gravity a
    // body moves by its mover alone, which makes its positions predictable.
    MovementComponents() {
        engine::Physics2D::ResetSettings();
        engine::Physics::ResetSettings();
        engine::Physics2D::SetGravity(Vector2::Zero);
        engine::Physics::SetGravity(Vector3::Zero);
    }
    ~MovementComponents() override {
        engine::Physics2D::ResetSettings();
        engine::Physics::ResetSettings();
    }

    /// One physics step of `seconds` per frame from now on.
    void StepsOf(float seconds) {
        // Raised first, so that a long frame such as 0.5 s is not cut short; frame and fixed step
        // are then equal, which gives one physics step per frame up to 1 s.
        engine::Time::SetMaximumDeltaTime(1.0f);
        engine::Time::SetFixedDeltaTime(seconds);
        world.SetFrameTime(seconds);
    }
    static Ref<Rigidbody2D> Body2D(Vector2 at = Vector2::Zero) {
        const auto object = engine::GameObject::Create("body");
        object->GetTransform()->SetPosition({at.x, at.y, 0});
        object->AddComponent<engine::CircleCollider2D>()->SetRadius(0.1f);
        return object->AddComponent<Rigidbody2D>();
    }
    /// A curve mover at key 0 moving the body of the recorder at 1 along x over 2 s (x reaching
    /// `distance`), reporting to the recorder at 2; one physics step of 0.5 s per frame.
    std::shared_ptr<MovementModule::Data> PlayCurveMover(int32_t mode, float distance = 2.0f) {
        PlayComponents(R"({"0": {"definition": "MovementModule", "_mode": )" +
                       std::to_string(mode) + R"(, "autoStart": true,
            "poseCurve": {"x": )" +
                       Line(2, distance) +
                       R"(, "duration": 2},
            "connections": [{"output": 0, "input": 0, "target": 1},
                            {"output": 1, "input": 1, "target": 2},
                            {"output": 2, "input": 2, "target": 2}]},
            "1": {"definition": "Recorder"}, "2": {"definition": "Recorder"}})");
        // Starts away from the curve, so that reaching it shows that the mover placed the body.
        // The mover asks for it in the first step, which leaves time to set the answer after the
        // level has started.
        body = Body2D({5, 5});
        RecorderAt(1).answer = body;
        StepsOf(0.5f);  // the body joins at time 0 in the first step, and moves in it
        return Get<MovementModule::Data>(0);
    }
    std::vector<float> Times(MovementModule::Data& mover, int32_t steps) {
        std::vector<float> times;
        for (int32_t i = 0; i < steps; ++i) {
            world.Step();
            times.push_back(mover.Objects().array[0].time);
        }
        return times;
    }

    Ref<Rigidbody2D> body;
};

TEST_F(MovementComponents, ALoopWrapsOnTheTimeBeforeEachStep) {
    const auto mover = PlayCurveMover(1);
    // The wrap tests the time before adding the step: 2 is not past the duration of 2 and goes on
    // to 2.5, which wraps to 0.5 and steps to 1.
    EXPECT_EQ(Times(*mover, 7), (std::vector<float>{0.5f, 1, 1.5f, 2, 2.5f, 1, 1.5f}));
    EXPECT_NEAR(body->Position().x, 1.5f, 1e-4f) << "driven to its pose each step";
    EXPECT_EQ(mover->Objects().Count(), 1);
    EXPECT_TRUE(RecorderAt(2).calls.empty());
}

TEST_F(MovementComponents, NormalStopsAtTheEndAndStopsTheBodyAStepLater) {
    const auto mover = PlayCurveMover(0);
    // The end is noticed in the step after it is passed: 2.5 is set back to 2, the report fires
    // and the mover's speed becomes 0. The body itself is brought to rest one step later.
    EXPECT_EQ(Times(*mover, 6), (std::vector<float>{0.5f, 1, 1.5f, 2, 2.5f, 2}));
    ASSERT_EQ(RecorderAt(2).Indices(), (std::vector<int32_t>{1}));
    EXPECT_EQ(RecorderAt(2).Floats(), (std::vector<float>{0.0f})) << "the body's index";
    EXPECT_EQ(mover->Objects().array[0].velocity, 0.0f);
    world.Step();
    EXPECT_TRUE(body->Velocity() == Vector2::Zero);
    EXPECT_FALSE(mover->Objects().array[0].updated);
    EXPECT_NEAR(body->Position().x, 2.0f, 1e-4f);
}

TEST_F(MovementComponents, ResetOnFinishGoingBackwardJumpsToTheEnd) {
    const auto mover = PlayCurveMover(3);
    world.Step();
    Send(0, 1);  // backward from 0.5
    // Going backward, 0 is not yet past the start but -0.5 is, so the next step puts the time at
    // the end, 2, and reports on output 2.
    EXPECT_EQ(Times(*mover, 3), (std::vector<float>{0, -0.5f, 2}));
    EXPECT_EQ(RecorderAt(2).Indices(), (std::vector<int32_t>{2}));
}

TEST_F(MovementComponents, ContinueFromEndAddsEachCycleToTheOffset) {
    const auto mover = PlayCurveMover(2, 3.0f);
    float x = 0.0f;  // the starting pose
    for (int32_t i = 0; i < 10; ++i) {
        world.Step();
        EXPECT_GE(body->Position().x, x) << "step " << i;
        x = body->Position().x;
    }
    // Two finished cycles of 3 give 6; the third stands at time 1 on a slope of 1.5, so x = 6 +
    // 1.5 = 7.5, the same as ten steps of 0.5 s at that slope.
    EXPECT_TRUE(mover->Objects().array[0].offset == Vector2(6, 0));
    EXPECT_NEAR(x, 7.5f, 1e-4f) << "a third cycle begun";
}

TEST_F(MovementComponents, InputsActOnTheSelectedBodyAndIndicesAreChecked) {
    const auto mover = PlayCurveMover(1);
    world.Step();
    const auto second = Body2D();
    // The start is a share of the duration: 0.25 * 2 = 0.5, where the curve has x = 0.5. The
    // returned index is the one that inputs and accessors take.
    EXPECT_EQ(mover->AddBody(second, 0.25f), 1);
    EXPECT_EQ(mover->Objects().array[1].time, 0.5f);
    EXPECT_NEAR(second->Position().x, 0.5f, 1e-5f) << "placed at its starting pose";
    EXPECT_EQ(mover->GetNormalizedTime(1), 0.25f);
    // Input 3 selects: 1 the second body, 5 none and -1 all, which is why the time set by input 4
    // reaches both. An unknown selection is ignored, while the direct calls below throw.
    Send(0, 3, 1.0f);
    Send(0, 2);  // stops only the second
    EXPECT_EQ(mover->Objects().array[1].velocity, 0.0f);
    EXPECT_EQ(mover->Objects().array[0].velocity, 1.0f);
    Send(0, 3, 5.0f);
    Send(0, 2);  // no such body: nothing
    EXPECT_EQ(mover->Objects().array[0].velocity, 1.0f);
    Send(0, 3, -1.0f);
    Send(0, 4, 1.5f);
    EXPECT_EQ(mover->Objects().array[0].time, 1.5f);
    EXPECT_EQ(mover->Objects().array[1].time, 1.5f);
    EXPECT_TRUE(Send(0, 1024).Is<std::shared_ptr<IMovementModule>>());
    EXPECT_THROW(mover->SetSpeed(2, 1.0f), engine::ArgumentOutOfRangeException);
    EXPECT_THROW((void)mover->GetNormalizedTime(-1), engine::ArgumentOutOfRangeException);
}

TEST_F(MovementComponents, The3DMoverOrdersItsBodiesByTheFirstOffset) {
    const auto body3D = [](float x) {
        const auto object = engine::GameObject::Create("body3D");
        object->GetTransform()->SetPosition({x, 0, 0});
        const auto rigidbody = object->AddComponent<engine::Rigidbody>();
        rigidbody->SetIsKinematic(true);
        return rigidbody;
    };
    PlayComponents(R"({"0": {"definition": "Movement3DComponent", "position": [0, 3, 0],
        "offsetMode": "Ordered", "offsets": [{"time": 0.5, "position": [1, 0, 0]}],
        "autoStart": false,
        "movement": {"totalTime": 2, "positionData": {"curves": [)" +
                   Line(2, 4) + R"(, {"_keys": []}, {"_keys": []}]},
                     "rotationData": {"curves": [{"_keys": []}, {"_keys": []}, {"_keys": []}]}},
        "connections": [{"output": 0, "input": 0, "target": 1},
                        {"output": 0, "input": 0, "target": 2},
                        {"output": 0, "input": 0, "target": 3},
                        {"output": 0, "input": 0, "target": 4}]},
        "1": {"definition": "Recorder"}, "2": {"definition": "Recorder"},
        "3": {"definition": "Recorder"}, "4": {"definition": "Recorder"}})");
    RecorderAt(1).answer = body3D(0);
    RecorderAt(2).answer = 7.0f;  // skipped
    RecorderAt(3).answer = body3D(1);
    RecorderAt(4).answer = body3D(2);
    world.Step();
    const auto mover = Get<Movement3DComponent::Data>(0);
    ASSERT_EQ(mover->Bodies().Count(), 3);
    const auto& third = mover->Bodies().array[2];
    // Ordered multiplies the single offset by the body's index: index 2 gives a time of 2 * 0.5 =
    // 1 and a shift of (2, 0, 0). The answer that is no body takes up no index, so the body of
    // recorder 4 is the third. The component's own position is kept apart as positionOffset.
    EXPECT_EQ(third.time, 1.0f);
    EXPECT_TRUE(third.offsetInfo.position == Vector3(2, 0, 0));
    EXPECT_TRUE(third.positionOffset == Vector3(0, 3, 0));
    EXPECT_EQ(third.direction, 1);

    Send(0, 3);  // pause all
    Send(0, 4, 2.0f);
    Send(0, 0);  // forward: the third only
    world.Step();
    // One step of 0.02 from time 1 on a slope of 2 gives 2.04, plus the shift of 2.
    EXPECT_NEAR(third.rigidbody->Position().x, 2 * (1.0f + 0.02f) + 2, 1e-4f);
    EXPECT_NEAR(third.rigidbody->Position().y, 3.0f, 1e-5f);
    // Still at its creation point, without even the component's height of 3: the paused body has
    // not been posed.
    EXPECT_TRUE(mover->Bodies().array[0].rigidbody->Position() == Vector3(0, 0, 0))
        << "the first waits";
}

TEST_F(MovementComponents, APingPongTurnsAtBothEndsAndSaysSo) {
    PlayComponents(R"({"0": {"definition": "Movement3DComponent", "mode": "PingPongLoop",
        "movement": {"totalTime": 1, "positionData": {"curves": [)" +
                   Line(1, 1) + R"(, {"_keys": []}, {"_keys": []}]},
                     "rotationData": {"curves": [{"_keys": []}, {"_keys": []}, {"_keys": []}]}},
        "connections": [{"output": 0, "input": 0, "target": 1},
                        {"output": 1, "input": 1, "target": 2},
                        {"output": 2, "input": 2, "target": 2}]},
        "1": {"definition": "Recorder"}, "2": {"definition": "Recorder"}})");
    const auto object = engine::GameObject::Create("body3D");
    const auto rigidbody = object->AddComponent<engine::Rigidbody>();
    rigidbody->SetIsKinematic(true);
    RecorderAt(1).answer = rigidbody;
    StepsOf(0.3f);
    const auto mover = Get<Movement3DComponent::Data>(0);
    std::vector<float> times;
    for (int i = 0; i < 8; ++i) {
        world.Step();
        times.push_back(mover->Bodies().array[0].time);
    }
    // Ends are held, not reflected: 0.9 + 0.3 stops at 1.0 instead of bouncing to 0.8, and 0.1 -
    // 0.3 stops at 0. Repeated additions of 0.3 round, hence the tolerance.
    const std::vector<float> expected{0.3f, 0.6f, 0.9f, 1.0f, 0.7f, 0.4f, 0.1f, 0.0f};
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], expected[i], 1e-5f) << i;
    EXPECT_EQ(RecorderAt(2).Indices(), (std::vector<int32_t>{1, 2}));
}

TEST_F(MovementComponents, PosesAreReachedInTheirTimeAndAnArrivalMovesOn) {
    PlayComponents(R"({"0": {"definition": "PoseToPoseMovementComponent", "initialPoseIndex": 0,
        "poses": [{"position": [0, 0]}, {"position": [1, 0], "_autoPlay": -3},
                  {"position": [1, 1], "angle": 90}, {"position": [0, 1]}],
        "speedModule": {"mode": "ConstantTime", "value": 0.2, "easeMode": )" +
                   Line(1, 1) + R"(},
        "connections": [{"output": 0, "input": 0, "target": 1}]},
        "1": {"definition": "Recorder"}})");
    const auto moved = Body2D({4, 4});
    RecorderAt(1).answer = moved;
    world.Step();
    EXPECT_TRUE(moved->GetTransform()->Position() == Vector3(0, 0, 0)) << "put at pose 0";
    const auto mover = Get<PoseToPoseMovementComponent::Data>(0);
    EXPECT_EQ(Send(0, 10).Get<float>(), 4.0f);

    Send(0, 0, 1.0f);
    // 0.2 s are ten steps of 0.02; one more lets the arrival be noticed, upon which pose 1's
    // _autoPlay sets the next target.
    world.Step(11);
    EXPECT_NEAR(moved->Position().x, 1.0f, 1e-3f);
    EXPECT_EQ(mover->Objects()[0].targetIndex, 2) << "pose 1 moves on to pose 2";
    world.Step(12);
    EXPECT_NEAR(moved->Position().y, 1.0f, 1e-3f);
    EXPECT_NEAR(moved->Rotation(), 90.0f, 1e-2f);
    EXPECT_EQ(mover->Objects()[0].targetIndex, -1);
    world.Step();
    EXPECT_TRUE(moved->Velocity() == Vector2::Zero) << "stopped once there";

    // Input 1 puts the body at the pose within one step, where input 0 travels there over 0.2 s.
    Send(0, 1, 3.0f);  // jump
    world.Step();
    EXPECT_NEAR(moved->Position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(moved->Position().y, 1.0f, 1e-4f);
}

TEST_F(MovementComponents, APoseTurnIsThePlainDifferenceOfTheAngles) {
    PlayComponents(R"({"0": {"definition": "PoseToPoseMovementComponent",
        "poses": [{"angle": 170}, {"angle": -170}],
        "speedModule": {"value": 1, "easeMode": )" +
                   Line(1, 1) + R"(},
        "connections": [{"output": 0, "input": 0, "target": 1}]},
        "1": {"definition": "Recorder"}})");
    const auto turned = Body2D();
    RecorderAt(1).answer = turned;
    world.Step();
    Send(0, 0, 1.0f);
    world.Step(2);
    // The ease curve is linear, so the speed is the same throughout the move and can be read after
    // two steps: (-170 - 170) / 1 s = -340, not the short way of +20.
    EXPECT_NEAR(turned->AngularVelocity(), -340.0f, 0.5f) << "170 to -170 turns back 340";
}

TEST_F(MovementComponents, SpawnedBodiesJoinTheModuleSpreadOverItsMotion) {
    // The prefab lives outside the scenes and is registered before the level is played, so that
    // the $ref in the JSON finds it.
    const auto ball = engine::GameObject::CreateOutsideScenes("ball");
    assets["ball"] = ball->AddComponent<Rigidbody2D>();
    PlayComponents(R"({"0": {"definition": "MovementModule", "_mode": 1, "poseCurve": {"x": )" +
                   Line(3, 3) +
                   R"(, "duration": 3}},
        "1": {"definition": "MultiplePrefabSpawnerComponent", "prefabReferences": [{"$ref": "ball"}],
              "objects": [{"position": [0, 0, 0]}, {"position": [1, 0, 0]},
                          {"position": [2, 0, 0]}],
              "spawnModule": {"spawnCooldown": 0.5},
              "connections": [{"output": 0, "input": 1024, "target": 0}]}})");
    // The spawner finds the mover through its output 0, whose link asks input 1024 for the
    // movement module.
    const auto spawner = Get<MultiplePrefabSpawnerComponent::Data>(1);
    const auto mover = Get<MovementModule::Data>(0);
    std::vector<int32_t> spawnSteps;
    for (int32_t step = 1; step <= 60; ++step) {
        world.Step();
        // Starts after the objects already noted, so each one counts once. The instances exist
        // from the first step on but stay inactive until spawned; the loop relies on them
        // appearing in order.
        for (int32_t i = static_cast<int32_t>(spawnSteps.size()); i < 3; ++i)
            if (spawner->objects[i].instance->GetGameObject()->ActiveSelf())
                spawnSteps.push_back(step);
    }
    ASSERT_EQ(spawnSteps.size(), 3u);
    EXPECT_EQ(spawnSteps[0], 1);
    EXPECT_NEAR(spawnSteps[1] * 0.02f, 0.5f, 0.021f);
    EXPECT_NEAR(spawnSteps[2] * 0.02f, 1.0f, 0.021f);
    ASSERT_EQ(mover->Objects().Count(), 3);
    const float t0 = mover->GetNormalizedTime(0);
    // Three objects share the loop evenly. Adding 1 before fmod handles a later body that has
    // already wrapped: 0.233 - 0.9 + 1 = 0.333.
    EXPECT_NEAR(std::fmod(mover->GetNormalizedTime(1) - t0 + 1.0f, 1.0f), 1.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(std::fmod(mover->GetNormalizedTime(2) - t0 + 1.0f, 1.0f), 2.0f / 3.0f, 1e-4f);
    EXPECT_EQ(spawner->objects[1].instance->GetTransform()->Parent(), player->GetTransform());
}

TEST_F(MovementComponents, MappedOutputsReachTheTargetsOrGatherForTheSpawnersOwn) {
    const auto emitter = engine::GameObject::CreateOutsideScenes("emitter");
    assets["emitter"] = emitter->AddComponent<fixtures::Emitter>();
    PlayComponents(R"({"0": {"definition": "MultiplePrefabSpawnerComponent", "autoSpawn": false,
        "prefabReferences": [{"$ref": "emitter"}],
        "objects": [{"position": [0, 0, 0]}, {"position": [1, 0, 0]}],
        "componentConnections": [{"componentIndex": 0, "componentOutputId": 3, "slotId": 5,
                                  "all": true},
                                 {"componentIndex": 0, "componentOutputId": 4, "slotId": 7}],
        "connections": [{"output": 5, "input": 50, "target": 1},
                        {"output": 7, "input": 70, "target": 1}]},
        "1": {"definition": "Recorder"}})");
    const auto spawner = Get<MultiplePrefabSpawnerComponent::Data>(0);
    const auto first = spawner->objects[0].instance.As<fixtures::Emitter>();
    const auto second = spawner->objects[1].instance.As<fixtures::Emitter>();
    ASSERT_TRUE(first && second);
    // Slot 5 has all set, so output 3 must come from both instances before it passes on, with the
    // value of the last one. Slot 7, without it, passes an event on at once.
    first->Emit(3, 1.0f);
    EXPECT_TRUE(RecorderAt(1).calls.empty()) << "one of two";
    second->Emit(3, 2.0f);
    EXPECT_EQ(RecorderAt(1).Indices(), (std::vector<int32_t>{50}));
    EXPECT_EQ(RecorderAt(1).Floats(), (std::vector<float>{2.0f}));
    first->Emit(4, 3.0f);
    EXPECT_EQ(RecorderAt(1).Indices(), (std::vector<int32_t>{50, 70})) << "straight to the target";
    EXPECT_EQ(Send(0, 6).Get<int32_t>(), 0) << "a slot without a gathering map is ignored";
    EXPECT_EQ(Send(0, 7).Get<int32_t>(), 0);
    EXPECT_EQ(RecorderAt(1).calls.size(), 2u);
}

}  // namespace
