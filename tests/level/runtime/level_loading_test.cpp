// Loading a level: the loading group, the one load of a player, failures, the extras it sets.
#include <gtest/gtest.h>

#include "engine/assets/asset_reference.h"
#include "engine/core/log.h"
#include "level/runtime/async_operation_group.h"
#include "level_fixtures.h"

namespace {

using engine::AsyncOperationStatus;
using fixtures::Probe;

// Nothing moves until a test calls world.Step(), so a check placed before a Step sees only what
// the call itself did, and one placed after it sees what the frame did.
class LevelLoading : public fixtures::LevelTest, public ::testing::Test {
protected:
    // The probe sits under key 0, and its label is what StartedLabels reports, so tests that run
    // several levels pass different labels to tell them apart.
    engine::Ref<Level> ProbeLevel(const std::string& label = "only") {
        fixtures::PieceBuilder piece;
        piece.Add<Probe>(0, fixtures::MakeProbe(label));
        return piece.Build();
    }
};

}  // namespace

TEST_F(LevelLoading, AGroupCompletesOnceEveryOperationCompletedAfterItsStart) {
    auto group = AsyncOperationGroup::New();
    // One counter serves both groups, so the expected values run on: 1 after the Step, 2 after the
    // late Add, 3 after the empty group.
    int fired = 0;
    // The callback captures `group` by reference; a copy of the shared pointer stored in the
    // group's own callback would keep the group alive through itself.
    group->AddCompleted([&](std::shared_ptr<AsyncOperationGroup> done) {
        EXPECT_EQ(done, group);
        ++fired;
    });
    group->Add(engine::AssetLoader::LoadAssetAsync("templates/lamp"));
    group->Add(engine::AssetLoader::LoadAssetAsync("templates/crate"));
    group->Start();
    // Start does not complete the group here because both loads are still pending; None is the
    // status of a group that has not finished.
    EXPECT_EQ(group->Status(), AsyncOperationStatus::None);
    EXPECT_EQ(group->ToString(), "AsyncOperationGroup: 2");
    world.Step();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(group->Status(), AsyncOperationStatus::Succeeded);
    EXPECT_TRUE(group->GetOperation(1).Result());
    EXPECT_THROW(group->GetOperation(2), engine::IndexOutOfRangeException);

    // Adding a completed operation completes the group again, at once.
    group->Add(group->GetOperation(0));
    // No Step lies between the Add and this check, so the second completion must have come from
    // inside Add.
    EXPECT_EQ(fired, 2);

    auto empty = AsyncOperationGroup::New();
    empty->AddCompleted([&](std::shared_ptr<AsyncOperationGroup>) { ++fired; });
    empty->Execute();
    EXPECT_EQ(fired, 3) << "a started group without operations completes inside Start";
    EXPECT_EQ(empty->Status(), AsyncOperationStatus::Succeeded);
}

TEST_F(LevelLoading, AGroupFailsWhenAnyOperationFailed) {
    engine::LogCapture quiet;
    auto group = AsyncOperationGroup::New();
    group->Add(engine::AssetLoader::LoadAssetAsync("templates/lamp"));
    group->Add(engine::AssetLoader::LoadAssetAsync("bad/unknown_definition"));
    group->Start();
    world.Step();
    // One failed operation decides the result, even though the lamp beside it loaded.
    EXPECT_EQ(group->Status(), AsyncOperationStatus::Failed);
    // An ASSERT, because passing a null exception pointer to std::rethrow_exception is undefined
    // behaviour.
    ASSERT_TRUE(group->OperationException());
    // The group hands on the exception type of the failed operation itself, so a caller can catch
    // it as if it had loaded the asset directly.
    EXPECT_THROW(std::rethrow_exception(group->OperationException()), engine::FormatException);
}

TEST_F(LevelLoading, TheLevelStartsInTheFrameTickAfterItsLoadsCompleted) {
    const engine::Ref<LevelPlayer> player = NewPlayer();
    std::vector<std::string> events;
    // Both callbacks append to the same vector, which turns their relative order into something
    // one comparison can check.
    player->OnGameStart += [&](engine::Ref<LevelPlayer>) { events.push_back("game start"); };
    LevelPlayer::OnLoad onLoad = [&](engine::Ref<LevelPlayer> loaded) {
        EXPECT_EQ(loaded, player);
        // The number of starts is read while the callback runs: 0 shows that the load is reported
        // before the first component starts.
        events.push_back("loaded, " + std::to_string(fixtures::Log().starts.size()) + " started");
    };
    ASSERT_TRUE(player->LoadLevel(ProbeLevel(), nullptr, true, onLoad));
    EXPECT_TRUE(events.empty()) << "nothing runs inside the load call";
    EXPECT_EQ(player->Loading().LevelLoadStatus(), AsyncOperationStatus::None);
    // A single Step covers both halves: the loads complete, then the level starts in the same
    // frame.
    world.Step();
    EXPECT_EQ(events, (std::vector<std::string>{"loaded, 0 started", "game start"}));
    EXPECT_EQ(player->Loading().LevelLoadStatus(), AsyncOperationStatus::Succeeded);
    EXPECT_TRUE(player->IsLevelStarted());

    // Without startGame the level loads and waits for StartGame.
    const engine::Ref<LevelPlayer> waiting = NewPlayer();
    ASSERT_TRUE(waiting->LoadLevel(ProbeLevel("waits"), nullptr, false, nullptr));
    // Three frames rather than one, to show that the level really waits and is not merely a frame
    // late.
    world.Step(3);
    EXPECT_FALSE(waiting->IsLevelStarted());
    // The components exist as soon as the load is done; only their start is still outstanding.
    EXPECT_EQ(waiting->RootComponents->Count(), 1);
    // StartGame starts the components inside the call, so the log is read without a Step. back()
    // is used because the log still holds the first player's label.
    waiting->StartGame();
    EXPECT_EQ(fixtures::LevelTest::StartedLabels().back(), "waits");

    // A level without records starts too, with no component.
    const engine::Ref<LevelPlayer> empty = NewPlayer();
    // Becomes true only if the event fires and the player has no component at that moment, so one
    // flag checks both.
    bool emptyStarted = false;
    empty->OnGameStart +=
        [&](engine::Ref<LevelPlayer> p) { emptyStarted = p->AllComponents().Count() == 0; };
    Play(empty, fixtures::PieceBuilder().Build());
    EXPECT_TRUE(emptyStarted);
}

TEST_F(LevelLoading, APlayerLoadsAndTakesTimersBeforeItsObjectHasWoken) {
    engine::Ref<engine::GameObject> object = engine::GameObject::Create("asleep");
    // The object is switched off before the player is added; added to an active object, the player
    // would wake at once and the case would be lost.
    object->SetActive(false);
    const engine::Ref<LevelPlayer> player = object->AddComponent<LevelPlayer>();
    // Shared by the four managers below, two of them fixed. Each gets one action that adds 1, so
    // the total tells whether the queued work survived.
    int ticks = 0;
    player->ActionManager().DoTimedAction(0.0f, nullptr, [&](engine::Any, bool) { ++ticks; });
    player->FixedActionManager().DoTimedAction(0.0f, nullptr, [&](engine::Any, bool) { ++ticks; });
    player->RoutineManager().DoAction([&](bool, engine::Any) { ++ticks; });
    player->FixedRoutineManager().DoAction([&](bool, engine::Any) { ++ticks; });
    ASSERT_TRUE(player->LoadLevel(ProbeLevel(), nullptr, true, nullptr));
    world.Step(2);
    EXPECT_EQ(ticks, 0) << "timers tick only once the player is awake";
    // The load was accepted above and has had two frames, but the start also waits for the player
    // to wake.
    EXPECT_FALSE(player->IsLevelStarted());

    object->SetActive(true);
    world.Step(2);
    // Four actions were queued while asleep and the total is exactly 4: none was dropped, and none
    // went on repeating over the two frames.
    EXPECT_EQ(ticks, 4);
    EXPECT_TRUE(player->IsLevelStarted());
    // The load asked for while asleep is carried out once; waking does not add a second one.
    EXPECT_EQ(fixtures::Log().starts.size(), 1u);
}

TEST_F(LevelLoading, ARefusedSecondLoadChangesNothingOfTheRunningLevel) {
    const engine::Ref<LevelPlayer> player = NewPlayer();
    const engine::Ref<Level> first = ProbeLevel("first");
    auto args = std::make_shared<LevelPlayer::Args>();
    args->Add("a", 1);
    ASSERT_TRUE(player->LoadLevel(first, args, true, nullptr));
    // Read after the accepted load, since that load is what takes a number; the refused ones below
    // must not take another.
    const uint32_t session = player->Session();

    // Refused while loading: the running load goes on and still starts its level.
    auto other = std::make_shared<LevelPlayer::Args>();
    other->Add("b", 2);
    // A busy player refuses with false and no exception, and neither the level nor the extras of
    // the refused call may leak into the running load.
    EXPECT_FALSE(player->LoadLevel(ProbeLevel("second"), other, true, nullptr));
    world.Step();
    EXPECT_EQ(fixtures::LevelTest::StartedLabels(), (std::vector<std::string>{"first"}));

    // Refused once running: the level, its registry and the load number stay.
    player->SetExtra("made by a component", 3);
    EXPECT_FALSE(player->LoadLevel(ProbeLevel("third"), other, true, nullptr));
    world.Step();
    EXPECT_EQ(player->level, first);
    EXPECT_EQ(player->Session(), session);
    int32_t value = 0;
    EXPECT_TRUE(player->TryGetExtra("a", value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(player->TryGetExtra("made by a component", value));
    EXPECT_FALSE(player->TryGetExtra("b", value));
    EXPECT_TRUE(player->IsLevelStarted());
    EXPECT_EQ(fixtures::LevelTest::StartedLabels(), (std::vector<std::string>{"first"}));
}

TEST_F(LevelLoading, EachLoadTakesTheNextNumberAndItsOwnExtras) {
    const engine::Ref<LevelPlayer> first = NewPlayer();
    ASSERT_TRUE(first->LoadLevel(ProbeLevel(), nullptr, true, nullptr));
    // Stored on the first player before the second one loads; if the two shared a registry, the
    // second would find it.
    first->SetExtra("left behind", 1);
    auto args = std::make_shared<LevelPlayer::Args>();
    args->Add("a", 1);
    const engine::Ref<LevelPlayer> second = NewPlayer();
    ASSERT_TRUE(second->LoadLevel(ProbeLevel(), args, true, nullptr));
    // Load numbers are counted across players: this is the second player's first load, yet it gets
    // the number after the first player's.
    EXPECT_EQ(second->Session(), first->Session() + 1);
    int32_t value = 0;
    EXPECT_TRUE(second->TryGetExtra("a", value));
    EXPECT_FALSE(second->TryGetExtra("left behind", value));
    // A null level raises, whereas a busy player returns false, so callers must treat the two
    // cases differently.
    EXPECT_THROW((void)NewPlayer()->LoadLevel(nullptr, nullptr, true, nullptr),
                 engine::NullReferenceException);
}

TEST_F(LevelLoading, AFailedAssetLoadEndsTheLoadWithoutAStart) {
    engine::LogCapture quiet;
    const engine::Ref<LevelPlayer> player = NewPlayer();
    int loads = 0;
    // Starts as true, so only a callback that receives an empty player can turn it false. The
    // counter beside it would reveal a callback that ran twice.
    bool loadedWithPlayer = true;
    // The result is true although the load will fail: it says only that the load was accepted. The
    // failure shows later, in the callback and the status.
    ASSERT_TRUE(player->LoadLevel(engine::AssetDatabase::Load<Level>("levels/failing_resource"),
                                  nullptr, true, [&](engine::Ref<LevelPlayer> loaded) {
                                      ++loads;
                                      loadedWithPlayer = static_cast<bool>(loaded);
                                  }));
    world.Step(2);
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(loadedWithPlayer);
    EXPECT_EQ(player->Loading().LevelLoadStatus(), AsyncOperationStatus::Failed);
    EXPECT_FALSE(player->IsLevelStarted());
    // Both loaders were asked to load, so one failing resource does not keep the others from being
    // tried.
    EXPECT_EQ(fixtures::Log().loads, (std::vector<std::string>{"loads", "loads too"}));
    EXPECT_TRUE(fixtures::Log().starts.empty());
    // The components stay reachable after a failed load, which lets the test look at the loader
    // whose resource did arrive.
    const auto lamp =
        std::dynamic_pointer_cast<fixtures::Loader::Data>(player->RootComponents->At(1));
    EXPECT_TRUE(lamp->resource.Asset()) << "the other resources loaded";
}

TEST_F(LevelLoading, ADamagedRecordFailsTheLoadWithAnErrorNamingTheLevelAndTheRecord) {
    // The map is put together by hand because one record has to be damaged between being written
    // and being stored.
    auto map = std::make_shared<Piece::LevelComponentMap>();
    map->SetElementAt(0, LevelComponentData::Write(ComponentDefinitions::Get<Probe>(),
                                                   fixtures::MakeProbe("fine")->Boxed()));
    auto damaged = LevelComponentData::Write(ComponentDefinitions::Get<Probe>(),
                                             fixtures::MakeProbe("damaged")->Boxed());
    // Only the first five bytes of the written record remain, so reading it runs out of data
    // partway through.
    damaged->data.data = damaged->data.data.Resized(5);
    // The keys leave a gap, so the error text can be seen to give the key, 3, and not the position
    // in the map, 1.
    map->SetElementAt(3, damaged);
    engine::Ref<Level> level = engine::Object::Create<Level>();
    level->SetName("house");
    level->SetComponents(map);

    engine::LogCapture log;
    const engine::Ref<LevelPlayer> player = NewPlayer();
    bool loadedWithPlayer = true;
    EXPECT_TRUE(player->LoadLevel(level, nullptr, true, [&](engine::Ref<LevelPlayer> p) {
        loadedWithPlayer = static_cast<bool>(p);
    }));
    world.Step();
    EXPECT_FALSE(loadedWithPlayer);
    EXPECT_EQ(player->Loading().LevelLoadStatus(), AsyncOperationStatus::Failed);
    EXPECT_FALSE(player->IsLevelStarted());
    // An ASSERT, because the first message is read next. The damaged record is reported with one
    // error.
    ASSERT_EQ(log.Count(engine::LogType::Error), 1u);
    // rfind with start position 0 can match only at the very front, which makes this a prefix
    // test; the reader's own reason after the colon is left open.
    EXPECT_EQ(
        log.Messages()[0].rfind("Level \"house\" cannot be loaded: Level \"house\": the component "
                                "record under key 3 (Probe) cannot be read: ",
                                0),
        0u)
        << log.Messages()[0];
}

TEST_F(LevelLoading, PlayLevelMakesAPlayerObjectNamedAfterTheLevel) {
    const engine::Ref<Level> level = ProbeLevel("played");
    level->SetName("street");
    const engine::Ref<LevelPlayer> player = level->PlayLevel();
    EXPECT_EQ(player->GetGameObject()->Name(), "street");
    EXPECT_EQ(player->level, level);
    world.Step();
    EXPECT_TRUE(player->IsLevelStarted());

    // A player whose level is set before it wakes loads it by itself.
    engine::Ref<engine::GameObject> object = engine::GameObject::Create("placed");
    // Switched off so that the level can be set before the player wakes; it is the waking that
    // looks at the level.
    object->SetActive(false);
    const engine::Ref<LevelPlayer> placed = object->AddComponent<LevelPlayer>();
    placed->level = ProbeLevel("placed");
    object->SetActive(true);
    // No LoadLevel was called for this player, and one frame is still enough to load and start.
    world.Step();
    EXPECT_TRUE(placed->IsLevelStarted());
    EXPECT_EQ(fixtures::LevelTest::StartedLabels(), (std::vector<std::string>{"played", "placed"}));
}

TEST_F(LevelLoading, ResourcesAreReleasedWhenTheLevelEnds) {
    auto loader = std::make_shared<fixtures::Loader::Data>();
    loader->label = "holder";
    loader->resource = engine::AssetReference("templates/lamp");
    fixtures::PieceBuilder piece;
    piece.Add<fixtures::Loader>(0, loader);
    const engine::Ref<LevelPlayer> player = NewPlayer();
    Play(player, piece.Build());
    world.Step();
    const auto started =
        std::dynamic_pointer_cast<fixtures::Loader::Data>(player->AllComponents()[0]);
    // Must hold before the level ends, or the check after DestroyLevel would pass without anything
    // having been released.
    ASSERT_TRUE(started->resource.IsValid());
    player->DestroyLevel();
    // Checked without a Step, so the release happens inside DestroyLevel. `started` keeps the
    // component's data alive, which is why it can still be read here.
    EXPECT_FALSE(started->resource.IsValid());
    EXPECT_EQ(fixtures::Log().ends, (std::vector<std::string>{"holder"}));
}
