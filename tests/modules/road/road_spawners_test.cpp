// What stands on a road: a template placed at a road address, several objects along one piece
// spawned after a cooldown and handed to a movement module at wrapped start times, gathered
// reports, refused inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics2d/rigidbody2d.h"
#include "modules/road/basic_road_piece.h"
#include "modules/road/road_spawners.h"
#include "tests/modules/module_fixtures.h"

namespace road_test {

/// A template behaviour that fires its outputs on demand.
class Emitter : public engine::Behaviour, public ILogicComponent, public IComponentExtension {
public:
    engine::Any HandleInput(ILogicComponent*, int32_t, const engine::Any&) override { return {}; }
    std::shared_ptr<LogicConnections> Connections() const override { return _links; }
    // Both `Connections` and `Emit` work on this one shared pointer. `Emit` dereferences it
    // unchecked, so the links must be set before the first call.
    void SetConnections(std::shared_ptr<LogicConnections> links) override {
        _links = std::move(links);
    }
    // Keeps a copy of the init arguments because `Emit` runs long after the start and still needs
    // the component table from them. Declaring this overload hides the engine's own `Start`, which
    // the using-declaration below makes visible again.
    void Start(const BaseComponent::InitArgs& initData) override { _args = initData; }
    using engine::Behaviour::Start;
    void Emit(int32_t output, const engine::Any& value) {
        // Sends the value out through the links with this emitter as the sender. Both `_links` and
        // `_args.components` are dereferenced here, so `SetConnections` and `Start` must have run
        // before.
        _links->InvokeSimple(this, output, value, *_args.components);
    }

private:
    std::shared_ptr<LogicConnections> _links;
    BaseComponent::InitArgs _args;

    REFLECT_DERIVED(road_test::Emitter, engine::Behaviour)
};

/// A movement module that records the bodies handed to it; its body 0 stands at `time0`.
class FakeMovement : public ComponentDefinition<FakeMovement> {
public:
    class Data : public BaseComponent, public IMovementModule {
    public:
        std::vector<float> times;
        std::vector<float> speeds;
        float time0 = 0.25f;
        std::vector<std::string> calls;

        void Start(const InitArgs&) override {}
        // The returned id is the body's position in `times`, so ids run 0, 1, 2 in the order of
        // the calls. The body itself is dropped; what counts here is the time it was handed over
        // with.
        int32_t AddBody(const engine::Ref<engine::Rigidbody2D>& body, float t) override {
            times.push_back(t);
            return static_cast<int32_t>(times.size()) - 1;
        }
        // Drops the index, so `speeds` shows the order of the calls and not which body each speed
        // was meant for.
        void SetSpeed(int32_t index, float speed) override { speeds.push_back(speed); }
        // Just body 0 has a time. The rest answer -1, so a spawner that asked for another body's
        // time would miss the start times expected further down.
        float GetNormalizedTime(int32_t id) const override { return id == 0 ? time0 : -1.0f; }
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override {
            // Logs the input and then passes it on, so the base component still handles it as it
            // would without the recording.
            calls.push_back(std::to_string(index));
            return BaseComponent::HandleInput(sender, index, input);
        }

        LEVEL_COMPONENT(FakeMovement, BaseComponent)
    };
};

/// Records the inputs it receives.
class Listener : public ComponentDefinition<Listener> {
public:
    class Data : public BaseComponent {
    public:
        std::vector<int32_t> inputs;
        void Start(const InitArgs&) override {}
        engine::Any HandleInput(ILogicComponent*, int32_t index, const engine::Any&) override {
            inputs.push_back(index);
            return {};
        }
        LEVEL_COMPONENT(Listener, BaseComponent)
    };
};

namespace {

using engine::Pose;
using engine::Quaternion;
using engine::Vector3;

/// A road of two straight pieces of 4 under key 0, then `more`.
std::string RoadAnd(const std::string& more) {
    // The comma after entry 0 is already written, so `more` must hold at least one `"key": {...}`
    // entry without a leading comma. An empty `more` would leave a trailing comma in the JSON.
    return R"({"0": {"definition": "RoadGeneratorComponent",
        "prefabReferences": [{"res": {"$ref": "straight"}}], "items": [{"id": 0}, {"id": 0}]},)" +
           more + "}";
}

class RoadSpawners : public module_test::LevelTest {
protected:
    // Registers the templates that the levels below name through `$ref`. The objects are created
    // outside the scenes, so they serve as sources for instances and do not take part in the
    // played level themselves.
    void SetUp() override {
        const auto object = engine::GameObject::CreateOutsideScenes("straight");
        const auto piece = object->AddComponent<BasicRoadPiece>();
        piece->endPoints = engine::Array<Pose>(2);
        // Both end poses look out of the piece: the start faces back and the end faces forward.
        // With ends at -2 and 2 the piece is 4 long, so the two pieces of the road have their
        // centres at z 2 and z 6.
        piece->endPoints[0] = {{0, 0, -2}, Quaternion::LookRotation(Vector3::Back)};
        piece->endPoints[1] = {{0, 0, 2}, Quaternion::Identity};
        assets["straight"] = piece;
        const auto ball = engine::GameObject::CreateOutsideScenes("ball");
        assets["ball"] = ball->AddComponent<engine::Rigidbody2D>();
        const auto emitter = engine::GameObject::CreateOutsideScenes("emitter");
        assets["emitter"] = emitter->AddComponent<Emitter>();
    }
};

TEST_F(RoadSpawners, ATemplateStandsAtItsRoadAddressOffsetByItsPose) {
    // Piece 1 covers z 4 to 8, so a percentage of 0.5 gives z 6. The component's own position of
    // [1, 0, 0] is then added to that road pose, which gives x 1.
    PlayComponents(RoadAnd(R"("1": {"definition": "RoadElementPrefabSpawnerComponent",
        "position": [1, 0, 0], "res": {"$ref": "ball"},
        "roadElementData": {"roadGenerator": 0, "pieceIndex": 1, "percentage": 0.5}})"));
    const auto spawner = Get<RoadElementPrefabSpawnerComponent::Data>(1);
    ASSERT_TRUE(spawner->Instance());
    const Vector3 at = spawner->Instance()->Position();
    EXPECT_NEAR(at.x, 1.0f, 1e-4f);
    EXPECT_NEAR(at.z, 6.0f, 1e-3f) << "the middle of the second piece";
    EXPECT_TRUE(spawner->Instance()->GetGameObject()->ActiveSelf());
}

TEST_F(RoadSpawners, ObjectsSpawnOnePerCooldownAndJoinTheModuleAtWrappedTimes) {
    // `parentIndex` 1 names the second road item, which the last check reads back as the parent.
    // Output 0 of the spawner is wired to input 9 of the movement module under key 1. Just the
    // second object carries a `movementOffset`.
    PlayComponents(RoadAnd(R"("1": {"definition": "FakeMovement"},
        "2": {"definition": "RoadPieceMultiplePrefabSpawnerComponent", "roadGenerator": 0,
              "parentIndex": 1, "prefabReferences": [{"$ref": "ball"}],
              "objects": [{"position": [0, 0, 0]}, {"position": [1, 0, 0], "movementOffset": 0.5},
                          {"position": [2, 0, 0]}, {"position": [3, 0, 0]}],
              "spawnModule": {"spawnCooldown": 0.5},
              "connections": [{"output": 0, "input": 9, "target": 1}]})"));
    const auto spawner = Get<RoadPieceMultiplePrefabSpawnerComponent::Data>(2);
    const auto module = Get<FakeMovement::Data>(1);
    std::vector<float> spawnTimes;
    const float start = engine::Time::FixedTime();
    // With steps of 0.02 s, 120 of them cover 2.4 s, enough for the three cooldowns of 0.5 s
    // between four objects.
    for (int32_t step = 0; step < 120; ++step) {
        world.Step();
        // Starts behind the objects already recorded, so each activation is noted once. The index
        // in `spawnTimes` matches the object's index as long as the objects become active in list
        // order.
        for (auto i = static_cast<int32_t>(spawnTimes.size()); i < 4; ++i)
            if (spawner->objects[i].instance->GetGameObject()->ActiveSelf())
                spawnTimes.push_back(engine::Time::FixedTime() - start);
    }
    ASSERT_EQ(spawnTimes.size(), 4u);
    // Times are compared with the first spawn and not with the start, which leaves out the delay
    // before the first object. The tolerance of 0.021 is just over one step of 0.02, since a
    // cooldown can end between two steps.
    for (int32_t i = 1; i < 4; ++i)
        EXPECT_NEAR(spawnTimes[i] - spawnTimes[0], 0.5f * static_cast<float>(i), 0.021f) << i;
    // t = offset + i / 4, plus the first body's time (0.25) for the later ones, wrapped.
    ASSERT_EQ(module->times.size(), 4u);
    // Worked through: object 0 gets 0; object 1 gets 0.5 + 0.25 + 0.25 = 1, wrapped to 0; object 2
    // gets 0.5 + 0.25 = 0.75; object 3 gets 0.75 + 0.25 = 1, wrapped to 0. These fractions are
    // exact in binary, so a sum of 1 does not land just below the wrap.
    const float expected[] = {0.0f, 0.0f, 0.75f, 0.0f};
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(module->times[i], expected[i], 1e-5f) << i;
    EXPECT_EQ(module->speeds, (std::vector<float>{1, 1, 1, 1}));
    const auto piece = Get<RoadGeneratorComponent::Data>(0)->items[1].instance->GetTransform();
    EXPECT_EQ(spawner->objects[3].instance->GetTransform()->Parent(), piece)
        << "under the road piece one step after the start";
}

TEST_F(RoadSpawners, GatheredReportsFireOnceAfterTheLastAndStrayInputsAreIgnored) {
    // An emitted output 3 goes to slot 5, which leaves the spawner as output 5 and reaches the
    // listener as input 50. With `all` set, the slot waits for both objects. Component 3 has no
    // component connections, so it has nothing to gather.
    PlayComponents(RoadAnd(R"("1": {"definition": "Listener"},
        "2": {"definition": "RoadPieceMultiplePrefabSpawnerComponent", "roadGenerator": 0,
              "autoSpawn": false, "prefabReferences": [{"$ref": "emitter"}],
              "objects": [{"position": [0, 0, 0]}, {"position": [1, 0, 0], "index": -1}],
              "componentConnections": [{"componentIndex": 0, "componentOutputId": 3,
                                        "slotId": 5, "all": true}],
              "connections": [{"output": 5, "input": 50, "target": 1}]},
        "3": {"definition": "RoadPieceMultiplePrefabSpawnerComponent", "roadGenerator": 0,
              "autoSpawn": false, "prefabReferences": [{"$ref": "ball"}],
              "objects": [{"position": [0, 0, 0]}]})"));
    // `autoSpawn` is off and no spawn input has been sent, yet the instances are already there:
    // they are created ahead of spawning, and spawning is tracked apart from that in `spawned`.
    const auto spawner = Get<RoadPieceMultiplePrefabSpawnerComponent::Data>(2);
    const auto first = spawner->objects[0].instance.As<Emitter>();
    const auto second = spawner->objects[1].instance.As<Emitter>();
    ASSERT_TRUE(first && second) << "a random pick among one template is that template";
    first->Emit(3, 1.0f);
    EXPECT_TRUE(Get<Listener::Data>(1)->inputs.empty()) << "one of two";
    second->Emit(3, 2.0f);
    // Comparing the whole list also shows that the two reports led to a single input and not to
    // one for each object.
    EXPECT_EQ(Get<Listener::Data>(1)->inputs, (std::vector<int32_t>{50}));

    // Opened before the refused inputs, since the message looked for below has to be logged while
    // the capture exists.
    engine::LogCapture log;
    EXPECT_EQ(Send(3, 5).Get<int32_t>(), 0) << "no counters yet: ignored";
    EXPECT_EQ(Send(3, 2, 1.0f).Get<int32_t>(), 0);
    EXPECT_EQ(Send(3, 1, std::string("zero")).Get<int32_t>(), 0);
    EXPECT_TRUE(log.Contains("The object to spawn is not a number")) << "a logged refusal";
    EXPECT_FALSE(Get<RoadPieceMultiplePrefabSpawnerComponent::Data>(3)->objects[0].spawned);
    // The same input 1 with a number is accepted. The answer is 0 for the refused and the accepted
    // call alike, so the `spawned` flag is what tells them apart.
    EXPECT_EQ(Send(3, 1, 0.0f).Get<int32_t>(), 0);
    EXPECT_TRUE(Get<RoadPieceMultiplePrefabSpawnerComponent::Data>(3)->objects[0].spawned);
}

}  // namespace
}  // namespace road_test

REFLECT_DEFINE(road_test::Emitter)
LEVEL_COMPONENT_DEFINE(road_test::FakeMovement)
LEVEL_COMPONENT_DEFINE(road_test::Listener)
