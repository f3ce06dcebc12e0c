// The shell's level player and its level components: the sums a level starts with, score and
// tier inputs, the one end of a level and what it passes on, the spawn point that watches
// another level, and a whole play whose result survives a save and a restart.
#include "shell/context/base_level_player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "shell/context/level_components.h"
#include "shell_fixture.h"

namespace {

using ID = ALevelSet::ID;
using Player = BaseLevelPlayer<>;
using shell_test::ProbeShellContext;

// Every case drives a level by hand: it finds a component by key, feeds one of its inputs and
// reads what the player reports. The context outlives a single play, so progress stored by one
// play is there for the next one in the same case.
class LevelPlay : public shell_test::ShellTest {
protected:
    /// Boots the test scene's context and plays `key` until its components started.
    engine::Ref<Player> Play(const std::string& key) {
        if (!context) {
            context = LoadScene("scenes/Boot");
            _world->Step();
        }
        const engine::Ref<Player> player =
            engine::AssetDatabase::Load<Level>(key)->PlayLevel().As<Player>();
        // The cast gives null when the level was played by another kind of player, as
        // `levels/plain_scored` is, so that case plays its level without this helper.
        EXPECT_TRUE(player);
        // Set before the first step, so the components already find the context on the player when
        // they start.
        player->SetContext(context);
        // The bound of ten frames turns a level that never starts into a failed check below
        // instead of an endless loop.
        for (int frame = 0; frame < 10 && !player->IsLevelStarted(); ++frame) _world->Step();
        EXPECT_TRUE(player->IsLevelStarted());
        return player;
    }

    template <class T>
    static std::shared_ptr<T> Component(const engine::Ref<Player>& player, int32_t key) {
        // A component of another type answers null, so a wrong key shows up as a null pointer in
        // the case that asked.
        return std::dynamic_pointer_cast<T>(player->RootComponents->At(key));
    }

    static engine::Any Input(const std::shared_ptr<BaseComponent>& component, int32_t index,
                             engine::Any input = {}) {
        // Without `input` an empty value is sent. Inputs that need no number accept it, while
        // those that take a float throw on it.
        return component->HandleInput(nullptr, index, input);
    }

    engine::Ref<ProbeShellContext> context;
};

}  // namespace

TEST_F(LevelPlay, ALevelStartsWithAFreshResultAndTheSumsOfItsComponents) {
    const auto player = Play("levels/scored");
    EXPECT_EQ(player->TotalScore(), 8.0f) << "1 + 2 + 5";
    EXPECT_EQ(player->TotalChallenge(), 3);
    ASSERT_TRUE(player->SaveData());
    // The totals above are sums over the components, while the result starts at zero: nothing has
    // been earned yet, though 8 points and 3 tiers are counted.
    EXPECT_EQ(player->Score(), 0.0f);
    EXPECT_EQ(player->LevelChallenge(), 0);
    EXPECT_FALSE(player->SaveData()->completed);
    EXPECT_FALSE(player->IsFinished());
    EXPECT_EQ(player->GameContext(), context.As<BaseGameContext<>>())
        << "the context is the level player's too";
}

TEST_F(LevelPlay, ScoreInputsAddSetOrAnswerAndOnlyAChangeIsHeard) {
    const auto player = Play("levels/scored");
    const auto score = Component<LevelScoreComponent::Data>(player, 0);
    std::vector<float> heard;
    player->OnScoreChange += [&](engine::Ref<Player>, float value) { heard.push_back(value); };

    // Inputs 0 and 7 each add 1 (0 to 1, then 2), input 1 adds its float (2 + 2.5 = 4.5) and input
    // 2 sets the score. Setting 4.5 again raises no event, so these five writes are heard four
    // times.
    EXPECT_TRUE(Input(score, 0).IsNone());
    Input(score, 7);
    Input(score, 1, engine::Any(2.5f));
    EXPECT_EQ(Input(score, 3).Get<float>(), 4.5f) << "input 3 answers the score";
    Input(score, 2, engine::Any(4.5f));  // the same value
    Input(score, 2, engine::Any(-1.0f));
    EXPECT_EQ(heard, (std::vector<float>{1, 2, 4.5f, -1}));
    EXPECT_EQ(player->Score(), -1.0f);

    // An int, a string and an empty value are all refused; nothing is converted to float. The
    // score read after the loop is still -1, so a refused input leaves no trace.
    for (const engine::Any& bad : {engine::Any(2), engine::Any(std::string("2")), engine::Any()}) {
        try {
            Input(score, 1, bad);
            ADD_FAILURE() << "a number input takes only a float";
        } catch (const engine::InvalidCastException& error) {
            EXPECT_STREQ(error.what(), "LevelScoreComponent under key 0: input 1 takes a float.");
        }
    }
    EXPECT_THROW(Input(score, 2, engine::Any(2.0)), engine::InvalidCastException) << "a double";
    EXPECT_EQ(player->Score(), -1.0f);
}

TEST_F(LevelPlay, AchievementInputsCutTheirFloatTowardZero) {
    const auto player = Play("levels/scored");
    const auto tier = Component<LevelAchievementComponent::Data>(player, 3);
    std::vector<int32_t> heard;
    player->OnLevelChallengeChange +=
        [&](engine::Ref<Player>, int32_t value) { heard.push_back(value); };
    // Input 1 adds the cut value and input 2 sets it: 0 + 2 = 2, then 2 - 2 = 0, then input 5 adds
    // 1, then 4.7 sets 4. Rounding down would turn -2.9 into -3 and leave -1 as the second value.
    Input(tier, 1, engine::Any(2.9f));
    Input(tier, 1, engine::Any(-2.9f));
    Input(tier, 5);
    Input(tier, 2, engine::Any(4.7f));
    Input(tier, 2, engine::Any(1e20f));
    EXPECT_EQ(heard, (std::vector<int32_t>{2, 0, 1, 4, INT32_MAX})) << "out of range saturates";
    // The tier is an integer, yet its inputs still take only a float, so an int is refused here as
    // well.
    EXPECT_THROW(Input(tier, 2, engine::Any(3)), engine::InvalidCastException);
}

TEST_F(LevelPlay, TheManagerEndsTheLevelOnceAndPassesTheWinOn) {
    const auto player = Play("levels/scored");
    const auto manager = Component<LevelManagerComponent::Data>(player, 4);
    std::vector<std::pair<float, bool>> finishes;
    player->OnLevelFinish += [&](engine::Ref<Player>, Player::LevelFinishParams params) {
        finishes.emplace_back(params.menuDelay, params.success);
    };

    // Input 0 wins the level. The finish event and the passing on both happen inside this call, so
    // the checks below need no world step.
    const engine::Any answer = Input(manager, 0, engine::Any(6.0f));
    EXPECT_EQ(answer.Get<float>(), 6.0f) << "the last link's answer: the score after the win";
    EXPECT_TRUE(player->IsFinished());
    EXPECT_TRUE(player->SaveData()->completed);
    EXPECT_EQ(finishes, (std::vector<std::pair<float, bool>>{{0.5f, true}}));

    // Input 1 would report a loss, but the win came first: the answer is empty, `completed` stays
    // true and the score stays 6 instead of becoming 9.
    EXPECT_TRUE(Input(manager, 1, engine::Any(9.0f)).IsNone()) << "the level has ended";
    EXPECT_EQ(finishes.size(), 1u);
    EXPECT_TRUE(player->SaveData()->completed);
    EXPECT_EQ(player->Score(), 6.0f) << "nothing is passed on";
    // Ending the level directly on the player is refused in the same way, with false as the
    // answer.
    EXPECT_FALSE(player->FinishGame(false, 0));
}

TEST_F(LevelPlay, ALossIsPassedOnThroughTheSecondOutput) {
    const auto player = Play("levels/scored");
    Input(Component<LevelManagerComponent::Data>(player, 4), 1, engine::Any(3.0f));
    EXPECT_TRUE(player->IsFinished());
    EXPECT_FALSE(player->SaveData()->completed);
    EXPECT_EQ(player->Score(), 3.0f) << "score 1 was set to the input";
}

TEST_F(LevelPlay, ShellComponentsNeedAShellLevelPlayer) {
    // The capture has to exist before the level is played, because the message is logged while its
    // components start.
    engine::LogCapture log;
    context = LoadScene("scenes/Boot");
    _world->Step();
    const auto player = engine::AssetDatabase::Load<Level>("levels/plain_scored")->PlayLevel();
    _world->Step(3);
    EXPECT_TRUE(
        log.Contains("LevelScoreComponent under key 0 is not played by a shell level player."));
    EXPECT_FALSE(player.As<Player>());
}

TEST_F(LevelPlay, ALevelBoundBeforeThePlayerIsMadeWaitsForTheScreenFlow) {
    const auto go = engine::GameObject::Create("player");
    // The object is inactive while the component is added, so `level` is already set when the
    // player first becomes active.
    go->SetActive(false);
    const auto player = go->AddComponent<Player>();
    player->level = engine::AssetDatabase::Load<Level>("levels/scored");
    go->SetActive(true);
    _world->Step(3);
    // An idle loading group after three steps shows that the player did not begin to load the
    // level on its own.
    EXPECT_TRUE(player->Loading().IsIdle());
    EXPECT_EQ(player->level, engine::AssetDatabase::Load<Level>("levels/scored")) << "kept";
}

TEST_F(LevelPlay, ASpawnPointHidesItsObjectOnceTheWatchedLevelWasWon) {
    context = LoadScene("scenes/Boot");
    _world->Step();
    const struct {
        const char* what;
        int stored;  // -1: no result, 0: lost, 1: won
        bool shown;
    } cases[] = {{"no result", -1, true}, {"lost", 0, true}, {"won", 1, false}};
    for (const auto& c : cases) {
        const auto progress = context->GameProgressValue();
        // The context and its progress are shared by all three rounds, so each one clears what the
        // round before it stored.
        progress->ResetAllData();
        if (c.stored >= 0) {
            auto result = std::make_shared<LevelResult>();
            result->completed = c.stored == 1;
            // The watched level is 0-0. Its result is stored before the spawn point's level is
            // played, so it is there when the component starts.
            progress->SetLevelResult(context.Get(), ID::New(0, 0), result);
        }
        const auto player = Play("levels/spawn_point");
        const auto point = Component<OutSpawnPointComponent::Data>(player, 0);
        ASSERT_TRUE(point->Instance());
        const auto marker = point->Instance()->GetGameObject();
        // The marker starts in the state opposite to the expected one where a result exists: lost
        // starts hidden and must be shown, won starts shown and must be hidden. Without a result
        // it starts shown and must stay so.
        marker->SetActive(c.stored != 0);  // a lost level shows it again
        _world->Step();                    // one fixed step: every component started
        EXPECT_EQ(marker->ActiveSelf(), c.shown) << c.what;
        // The level is taken down and the world stepped before the next round plays the same level
        // again.
        player->DestroyLevel();
        _world->Step();
    }
}

TEST_F(LevelPlay, AWonLevelsMergedResultAndTotalSurviveASaveAndARestart) {
    // What the screen flow does at a win: the merged result is stored and saved.
    const auto storeWin = [this](engine::Ref<Player> player, Player::LevelFinishParams params) {
        if (!params.success) return;
        const auto progress = context->GameProgressValue();
        // Both wins land on 0-1, because that is still the next level after the first one. The
        // second win therefore merges with the first instead of opening a new entry.
        const ID id = progress->NextLevelToPlay();
        progress->SetLevelResult(context.Get(), id,
                                 progress->MergeLevelResult(id, player->SaveData()));
        context->GameProgress()->SaveValue(progress);
    };
    const auto playAndWin = [&](float points, float tier) {
        const auto player = Play("levels/scored");
        player->OnLevelFinish += storeWin;
        // Points and tier go in before the win, since the listener stores the result while the
        // manager's input is still running.
        Input(Component<LevelScoreComponent::Data>(player, 2), 1, engine::Any(points));
        Input(Component<LevelAchievementComponent::Data>(player, 3), 1, engine::Any(tier));
        Input(Component<LevelManagerComponent::Data>(player, 4), 0, engine::Any(1.0f));
        player->DestroyLevel();
        _world->Step();
    };

    playAndWin(7.0f, 2.0f);
    EXPECT_EQ(context->GameProgressValue()->NextLevelToPlay(), ID::New(0, 1))
        << "a new player starts at the override";
    // Fewer points but a higher tier: the merge keeps the best of each field on its own, 7 from
    // the first play and 3 from this one.
    playAndWin(3.0f, 3.0f);

    // The reference is dropped before the world it belongs to is destroyed. `Restart` keeps the
    // persistent folder, so what is read afterwards can only come from the save.
    context = nullptr;
    Restart();
    context = LoadScene("scenes/Boot");
    _world->Step();
    const auto progress = context->GameProgressValue();
    std::shared_ptr<LevelResult> stored;
    ASSERT_TRUE(progress->TryGetLevelResult(ID::New(0, 1), stored));
    EXPECT_EQ(stored->score, 7.0f) << "the best score";
    EXPECT_EQ(stored->levelChallenge, 3) << "the best tier";
    EXPECT_TRUE(stored->completed);
    // Each win adds the merged best and not the points of that play: 7 + 7 = 14, where adding the
    // points would give 7 + 3 = 10.
    EXPECT_EQ(progress->TotalScore(), 14.0f) << "the merged best score, added at each win";
}
