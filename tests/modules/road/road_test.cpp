// Roads laid out of straight pieces: where the pieces sit, scaled and flipped pieces, the build
// happening once whatever asks first, faulty items, and trackers walking across pieces.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "modules/road/basic_road_piece.h"
#include "modules/road/road_generator.h"
#include "modules/road/road_tracker.h"
#include "tests/modules/module_fixtures.h"

namespace {

using engine::Pose;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

/// A behaviour of piece templates that counts the starts its generator hands it.
class StartCounter : public engine::Behaviour, public IComponentExtension {
public:
    // Lives on each instance separately, so a count of 1 on a road piece means that this very
    // piece was started once.
    int32_t starts = 0;
    // Counts the start that carries init arguments and leaves out the engine's own `Start`, which
    // the using-declaration keeps reachable beside this overload.
    void Start(const BaseComponent::InitArgs&) override { ++starts; }
    using engine::Behaviour::Start;
    REFLECT_DERIVED(StartCounter, engine::Behaviour)
};

// Shared base of the road and tracker tests: it makes piece templates of a chosen length and reads
// the generators of the played level back by key.
class Road : public module_test::LevelTest {
protected:
    /// A straight piece template `length` long, centred on its origin, scaled by `scale`.
    Ref<BasicRoadPiece> Straight(float length, Vector3 scale = Vector3::One) {
        const auto object = engine::GameObject::CreateOutsideScenes("straight");
        // The scale sits on the template's transform while the end poses below stay unscaled, so
        // the generator has to apply it when it measures a piece: a length of 4 with a z scale of
        // 2 takes up 8 of the road.
        object->GetTransform()->SetLocalScale(scale);
        const auto piece = object->AddComponent<BasicRoadPiece>();
        piece->endPoints = engine::Array<Pose>(2);
        // Each end pose looks out of the piece, so the start is turned to face back. The ends lie
        // half a length to either side, which puts an instance's position at the middle of its
        // stretch of road.
        piece->endPoints[0] = {{0, 0, -length / 2}, Quaternion::LookRotation(Vector3::Back)};
        piece->endPoints[1] = {{0, 0, length / 2}, Quaternion::Identity};
        return piece;
    }
    std::shared_ptr<RoadGeneratorComponent::Data> Generator(int32_t key = 0) {
        return Get<RoadGeneratorComponent::Data>(key);
    }
    // Reads the world position of the item's instance, so the road must have been built before the
    // call.
    static float PieceZ(const RoadGeneratorComponent::Data& road, int32_t item) {
        return road.items[item].instance->GetTransform()->Position().z;
    }
};

TEST_F(Road, PiecesFollowEachOtherScaledAndFlipped) {
    assets["straight"] = Straight(4);
    assets["long"] = Straight(4, {1, 1, 2});
    PlayComponents(R"({"0": {"definition": "RoadGeneratorComponent",
        "prefabReferences": [{"res": {"$ref": "straight"}}, {"res": {"$ref": "long"}}],
        "items": [{"id": 0}, {"id": 0}, {"id": 1}, {"id": 0, "flipZ": true}, {"id": 0}]}})");
    const auto road = Generator();
    ASSERT_EQ(road->items.Length(), 5);
    // The stretches are 0 to 4, 4 to 8, 8 to 16, 16 to 20 and 20 to 24, and the values are their
    // middles. A flipped piece takes up the same length as an unflipped one.
    const float expected[] = {2, 6, 12, 18, 22};  // the long piece takes 8, the flip nothing
    for (int32_t i = 0; i < 5; ++i) EXPECT_NEAR(PieceZ(*road, i), expected[i], 1e-4f) << i;
    // The flip shows as a negative z scale on the instance. The next item uses the same template
    // and must come out at 1 again, so the flip may not leak into the template or the following
    // item.
    EXPECT_EQ(road->items[3].instance->GetTransform()->LocalScale().z, -1.0f);
    EXPECT_EQ(road->items[4].instance->GetTransform()->LocalScale().z, 1.0f);
    EXPECT_EQ(road->items[0].instance->GetTransform()->Parent(), player->GetTransform());

    // `next` is both input and output: each call starts from the end of the previous piece and
    // moves it on to the end of the new one, here from 0 to 4 to 8. The returned value is not
    // needed for this check.
    Pose next = Pose::Identity;
    const auto& ref = road->prefabReferences[0];
    (void)RoadGeneratorComponent::Data::IteratePose(Vector3::One, ref.StartPose(), ref.EndPose(),
                                                    next);
    (void)RoadGeneratorComponent::Data::IteratePose(Vector3::One, ref.StartPose(), ref.EndPose(),
                                                    next);
    EXPECT_NEAR(next.position.z, 8.0f, 1e-5f) << "two pieces of 4 end at 8";
}

TEST_F(Road, ATurnedGeneratorLaysItsRoadAlongItsRotation) {
    assets["straight"] = Straight(4);
    // A yaw of 90 degrees turns the road's forward direction to +x. The second piece's middle is 6
    // along the road, so with the generator at x 1 it stands at x 7 and z 0.
    PlayComponents(R"({"0": {"definition": "RoadGeneratorComponent", "position": [1, 0, 0],
        "rotation": [0, 90, 0], "prefabReferences": [{"res": {"$ref": "straight"}}],
        "items": [{"id": 0}, {"id": 0}]}})");
    const Vector3 second = Generator()->items[1].instance->GetTransform()->Position();
    EXPECT_NEAR(second.x, 7.0f, 1e-4f);
    EXPECT_NEAR(second.z, 0.0f, 1e-4f);
    EXPECT_EQ(Generator()->Transform()->GetGameObject()->Name(), "road temp");
}

TEST_F(Road, TheRoadIsBuiltOnceAndItsPiecesExtensionsStartAtTheGeneratorsStart) {
    const auto piece = Straight(4);
    const auto counter = piece->GetGameObject()->AddComponent<StartCounter>();
    // The level's reference leads to the counter and not to the road piece on the same object. The
    // generator must find the piece's end poses from there, which the last check confirms through
    // the position.
    assets["straight"] = counter;
    assets["piece"] = piece;
    const auto level = ReadLevel(R"({"0": {"definition": "RoadGeneratorComponent",
        "prefabReferences": [{"res": {"$ref": "straight"}}], "items": [{"id": 0}, {"id": 0}]}})");
    // Loads the level by hand so that the road can be requested between loading and `StartGame`.
    // The third argument is false, so loading does not start the level by itself.
    player = engine::GameObject::Create("level player")->AddComponent<LevelPlayer>();
    ASSERT_TRUE(player->LoadLevel(level, nullptr, false, nullptr));
    world.Step();
    const auto road = Generator();
    road->EnsureRoad(player);  // a road element asking before the generator started
    EXPECT_TRUE(road->IsBuilt());
    player->StartGame();
    // By now the road has been requested directly, by the generator's own start and directly once
    // more. A repeated build would show below as a second root or as more than two pieces.
    road->EnsureRoad(player);
    int32_t roots = 0, pieces = 0;
    for (int32_t i = 0; i < player->GetTransform()->ChildCount(); ++i) {
        const std::string name = player->GetTransform()->GetChild(i)->GetGameObject()->Name();
        roots += name == "road temp";
        // Compares the beginning of the name, so an instance whose name continues after the
        // template's name is counted too. The bool adds 0 or 1.
        pieces += name.rfind("straight", 0) == 0;
    }
    EXPECT_EQ(roots, 1);
    EXPECT_EQ(pieces, 2);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(road->items[i].instance.As<StartCounter>()->starts, 1) << i;
    EXPECT_NEAR(PieceZ(*road, 1), 6.0f, 1e-4f) << "a template read through its other behaviour";
}

TEST_F(Road, InputsAnswerTheGeneratorAFreshTrackerOrNothing) {
    assets["straight"] = Straight(4);
    PlayComponents(R"({"0": {"definition": "RoadGeneratorComponent",
        "prefabReferences": [{"res": {"$ref": "straight"}}], "items": [{"id": 0}, {"id": 0}]}})");
    std::shared_ptr<RoadGeneratorComponent::Data> self;
    ASSERT_TRUE(Send(0, 0).TryGet(self));
    EXPECT_EQ(self, Generator());
    RoadTracker first, second;
    ASSERT_TRUE(Send(0, 1).TryGet(first));
    // The 7 uses up the first piece's 6 and carries 1 into the second piece, so `first` ends on
    // item 1. If both answers shared one tracker, `second` would stand there too.
    ASSERT_TRUE(first.MoveForward(7.0f));  // the first piece's estimate is 6
    ASSERT_TRUE(Send(0, 1).TryGet(second));
    EXPECT_EQ(first.CurrentItemIndex(), 1);
    EXPECT_EQ(second.CurrentItemIndex(), 0);
    EXPECT_NEAR(second.CurrentPercentage(), 0.0f, 1e-6f) << "each answer is a new tracker";
    EXPECT_TRUE(Send(0, 2).IsNone());
}

TEST_F(Road, AnItemWithoutATemplateFailsTheStartWithAClearMessage) {
    assets["straight"] = Straight(4);
    // The cases cover an id past the end of the two templates, a negative id, and a valid id whose
    // template reference is null.
    const struct {
        const char* items;
        const char* message;
    } cases[] = {
        {R"([{"id": 0}, {"id": 2}])", "Road item 1 names piece template 2, but the road has 2"},
        {R"([{"id": -1}])", "Road item 0 names piece template -1"},
        {R"([{"id": 0}, {"id": 1}])", "Road item 1: piece template 1 is missing."},
    };
    for (const auto& c : cases) {
        // A new capture for each round, so a message logged by an earlier case cannot satisfy the
        // checks of a later one.
        engine::LogCapture log;
        PlayComponents(std::string(R"({"0": {"definition": "RoadGeneratorComponent",
            "prefabReferences": [{"res": {"$ref": "straight"}}, {"res": null}], "items": )") +
                       c.items + "}}");
        // The failing start does not throw out of `PlayComponents`; it is caught and logged, so
        // the log is where the failure can be seen.
        EXPECT_TRUE(log.Contains("Exception on component start (RoadGeneratorComponent::Data"))
            << c.items;
        EXPECT_TRUE(log.Contains(c.message)) << c.items;
    }
}

// ---- Trackers
// ------------------------------------------------------------------------------------

class Tracker : public Road {
protected:
    // Two roads of the same shape, each running from z 0 to 20 with the joint at z 10. The second
    // stands at x 50, so the x of a position tells which road a tracker is on.
    void SetUp() override {
        assets["straight"] = Straight(10);
        PlayComponents(R"({"0": {"definition": "RoadGeneratorComponent",
            "prefabReferences": [{"res": {"$ref": "straight"}}], "items": [{"id": 0}, {"id": 0}]},
            "1": {"definition": "RoadGeneratorComponent", "position": [50, 0, 0],
            "prefabReferences": [{"res": {"$ref": "straight"}}], "items": [{"id": 0}, {"id": 0}]}})");
    }
};

TEST_F(Tracker, MovesCarryOverIntoTheNextPieceAndStopAtTheRoadsEnd) {
    // Distances are the curve's length estimate: 15 for a straight piece of 10 (handles at 0.3).
    RoadTracker tracker(Generator());
    // A tracker made without a location moves on its first call: 15 takes it through piece 0 and
    // the remaining 3 give 3 / 15 = 0.2 on piece 1.
    EXPECT_TRUE(tracker.MoveForward(18.0f));
    EXPECT_EQ(tracker.CurrentItemIndex(), 1);
    EXPECT_NEAR(tracker.CurrentPercentage(), 0.2f, 1e-4f) << "3 of 15 carried over";
    EXPECT_TRUE(tracker.Current().rotation == Quaternion::Identity ||
                Quaternion::Angle(tracker.Current().rotation, Quaternion::Identity) < 0.01f);

    // From 0.2 there are 12 left on the last piece, so 50 overshoots. The call answers false but
    // still moves the tracker, which stops at exactly 1 on the last item.
    EXPECT_FALSE(tracker.MoveForward(50.0f));
    EXPECT_EQ(tracker.CurrentItemIndex(), 1);
    EXPECT_NEAR(tracker.CurrentPercentage(), 1.0f, 1e-6f);
    EXPECT_TRUE(tracker.MoveBackwardSmallAmount(2.0f)) << "the way back stays open";
    // The road ends at z 20, so 2 back gives about 18. The small-amount moves measure by the speed
    // at the current point and not by the estimate, which makes them approximate in real distance.
    EXPECT_NEAR(tracker.Current().position.z, 18.0f, 0.2f) << "by the curve's local speed";
}

TEST_F(Tracker, StepsBackCarryOverIntoThePreviousPieceAndStopAtTheRoadsStart) {
    RoadTracker tracker(Generator(), 1, 0.1f);
    // A tracker created at a given location spends its first move on arming. Spending it on a
    // distance of 0 lets the next call move in full.
    EXPECT_TRUE(tracker.MoveForwardSmallAmount(0.0f)) << "arms the cursor";
    // About 1 of the 3 is used up getting back to the joint at z 10, which leaves 2 for the
    // previous piece.
    EXPECT_TRUE(tracker.MoveBackwardSmallAmount(3.0f));
    EXPECT_EQ(tracker.CurrentItemIndex(), 0);
    // From 0.99 of the previous piece (z 9.9), less the 2 left over.
    EXPECT_NEAR(tracker.Current().position.z, 7.9f, 0.25f);

    RoadTracker atStart(Generator());
    // There is no piece before item 0, so the move answers false and the tracker stays at the
    // start of the road.
    EXPECT_FALSE(atStart.MoveBackwardSmallAmount(1.0f));
    EXPECT_EQ(atStart.CurrentItemIndex(), 0);
    EXPECT_NEAR(atStart.CurrentPercentage(), 0.0f, 1e-6f);
}

TEST_F(Tracker, ALocationIsReachedUnarmedAndAnotherRoadRebuildsTheCurve) {
    RoadTracker tracker(Generator(), 1, 0.5f);
    EXPECT_NEAR(tracker.Current().position.z, 15.0f, 1e-3f);
    // Answers true although the position does not change, so the result alone does not tell that a
    // move took place.
    EXPECT_TRUE(tracker.MoveForward(3.0f));
    EXPECT_NEAR(tracker.Current().position.z, 15.0f, 1e-3f) << "the first move only arms";
    EXPECT_TRUE(tracker.MoveForward(3.0f));
    EXPECT_NEAR(tracker.CurrentPercentage(), 0.7f, 1e-4f) << "3 of the estimate of 15";

    // Item and percentage are the same as at the start and just the generator differs. A curve
    // kept by item index alone would still give x 0.
    tracker.Update(Generator(1), 1, 0.5f);
    EXPECT_NEAR(tracker.Current().position.x, 50.0f, 1e-3f) << "same piece, other road";
    tracker.SetLocation(0, 1.0f);
    EXPECT_NEAR(tracker.Current().position.z, 10.0f, 1e-3f) << "the very end of a piece";
    // The road has items 0 and 1, so 2 is the first index out of range.
    EXPECT_THROW(tracker.SetLocation(2, 0.0f), engine::ArgumentOutOfRangeException);

    RoadTracker fresh;
    EXPECT_FALSE(fresh.IsValid());
    // A default-made tracker has no road and becomes usable through `Update`. The percentage is
    // kept as given, while the position gets a wider tolerance because the curve's parameter does
    // not run evenly with distance.
    fresh.Update(Generator(), 0, 0.25f);
    EXPECT_NEAR(fresh.CurrentPercentage(), 0.25f, 1e-6f);
    EXPECT_NEAR(fresh.Current().position.z, 2.5f, 0.15f);
}

TEST_F(Tracker, AnElementAddressNamesItsGeneratorByKey) {
    BaseComponent::InitArgs args;
    // `CreateTracker` finds the generator in this table by its key, so the arguments must carry
    // the components of the played level.
    args.components = player->RootComponents;
    args.player = player;
    RoadElementData address{1, 0, 0.5f};
    EXPECT_NEAR(address.CreateTracker(args).Current().position.x, 50.0f, 1e-3f);
    // No component has the key 7, so the lookup throws instead of giving back a tracker without a
    // road. The cast drops the result, since the exception is what is checked.
    address.roadGenerator = 7;
    EXPECT_THROW((void)address.CreateTracker(args), engine::KeyNotFoundException);
}

}  // namespace

REFLECT_DEFINE(StartCounter)
