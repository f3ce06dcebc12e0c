// The shell's screens: the in-game display's texts and effects, the game-over screen without a
// win, the level-start screen that holds a level's start until the player taps play, and the
// animated list cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../menus/idle_animator.h"
#include "engine/core/log.h"
#include "flow_fixture.h"
#include "shell/flow/game_hud.h"
#include "shell/flow/game_over_menu.h"
#include "shell/flow/level_start_menu.h"
#include "shell/flow/list_element.h"

namespace flow_test {
namespace {

class Screens : public FlowTest {
protected:
    /// Opens `id` with the flow's own display and runs until the flow rests.
    void Open(ID id) {
        // Opening goes through the flow, so the display is prepared for the new player just as in
        // a game. Take drops those steps from the journal.
        ASSERT_TRUE(flow->TryOpenLevel(id));
        Settle();
        Take();
    }
};

TEST_F(Screens, TheDisplayShowsScoreAndTierAndPlaysTheEffectOfWhatChanged) {
    Boot("scenes/Bare");
    Open(ID::New(0, 0));
    const Ref<GameHud> hud = Menu<GameHud>(flow->gameHud);
    // RunId goes up by one with each play of an effect, so comparing it tells both which effect
    // ran and how often. The effects are found by the names of the display's child objects.
    const auto effect = [&](const char* name) {
        return hud->GetTransform()->Find(name)->GetComponent<AReusableItem>()->RunId();
    };
    EXPECT_EQ(hud->ScoreText().Text(), "0");
    EXPECT_EQ(hud->ChallengeText().Text(), "0");
    EXPECT_EQ(hud->CurrentSession(), player()->Session());

    Input(0, 2, engine::Any(7.75f));
    EXPECT_EQ(hud->ScoreText().Text(), "7") << "rounded down";
    EXPECT_EQ(effect("Score Effect"), 1);
    EXPECT_EQ(effect("Tier Effect"), 0);
    // Only the tier changed, so the score effect must stay at 1: each effect belongs to its own
    // value and not to a general refresh.
    Input(1, 2, engine::Any(2.0f));
    EXPECT_EQ(hud->ChallengeText().Text(), "2");
    EXPECT_EQ(effect("Score Effect"), 1);
    EXPECT_EQ(effect("Tier Effect"), 1);

    // A second subscription to the same player would play the score effect twice for the next
    // change and bring it to 3 instead of 2.
    hud->Prepare(player());  // again for the same player
    Input(0, 1, engine::Any(1.0f));
    EXPECT_EQ(effect("Score Effect"), 2) << "the display follows each player once";
}

TEST_F(Screens, TheGameOverScreenAfterALossShowsNoResult) {
    Boot();
    const Ref<GameOverMenu> gameOver = Menu<GameOverMenu>(flow->gameOverMenu);
    // The win is prepared first so that there is text to remove. Without it, an empty score after
    // the loss would prove nothing about clearing the last result. The screen is prepared directly
    // and never pushed.
    Flow::LevelEndResults won;
    auto merged = std::make_shared<LevelResult>();
    merged->score = 12;
    merged->levelChallenge = 3;
    won.SetMergedResult(merged);
    gameOver->Prepare(context, won);
    EXPECT_EQ(gameOver->ScoreText().Text(), "x 12");
    EXPECT_EQ(gameOver->ChallengeText().Text(), "x 3");

    Flow::LevelEndResults lost;
    // A loss has a new result but no merged one. The screen shows only the merged result, so the
    // text is emptied, while the results it was given stay readable.
    lost.SetNewResult(std::make_shared<LevelResult>());
    gameOver->Prepare(context, lost);
    EXPECT_EQ(gameOver->ScoreText().Text(), "");
    EXPECT_EQ(gameOver->Results().NewResult(), lost.NewResult());
}

TEST_F(Screens, TheLevelStartScreenRunsEveryActionOfItsLevelOnTheTapAndIsShownOnce) {
    Boot();
    Open(ID::New(1, 0));  // its level asks for the screen as it starts
    const Ref<LevelStartMenu> screen = flow->extraMenus[0].Instance().As<LevelStartMenu>();
    ASSERT_TRUE(screen);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"Hud(Clone)", "Level Start(Clone)"}));
    std::vector<std::string> ran;
    // The screen is already up for this player, so the call only adds its action to those waiting
    // for the tap. Pushing again would put a second copy above the display.
    LevelStartMenu::OpenMenu(player(), 0, [&] {
        ran.push_back("second, score " + std::to_string(static_cast<int>(player()->Score())));
    });
    Settle();
    EXPECT_EQ(StackNames().size(), 2u) << "pushed once";
    EXPECT_TRUE(ran.empty());

    screen->playButton->onClick.Invoke();
    Settle();
    EXPECT_EQ(ran, (std::vector<std::string>{"second, score 1"}))
        << "the level's own action ran first and scored through its link";
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"Hud(Clone)"}));

    // Once the player has left the screen for this level, a later request runs its action inside
    // the call and does not show the screen again.
    LevelStartMenu::OpenMenu(player(), 0, [&] { ran.push_back("after"); });
    EXPECT_EQ(ran.back(), "after") << "left for this level: at once";

    engine::LogCapture log;
    // There is no extra menu at index 5. The action still runs, because a level whose start hangs
    // on it would otherwise never begin; the missing screen is only logged.
    LevelStartMenu::OpenMenu(player(), 5, [&] { ran.push_back("missing"); });
    EXPECT_EQ(ran.back(), "missing");
    EXPECT_TRUE(log.Contains(
        "There is no LevelStartMenu in extra menus at index 5 for menu manager given at context."));
}

TEST(ListElements, AStateWaitsForTheAnimatorAndTheCellThenRests) {
    engine::TestWorld world(0.125f);
    auto go = engine::GameObject::Create("Cell");
    // Kept inactive until animator and state hashes are set, so the cell does not start with empty
    // fields.
    go->SetActive(false);
    const auto animator = menus_test::IdleAnimator(go, {"Main", "Second", "Off"});
    auto cell = go->AddComponent<ListElement>();
    cell->animator = animator;
    cell->mainState = engine::Animator::StringToHash("Main");
    cell->secondaryState = engine::Animator::StringToHash("Second");
    cell->disabledState = engine::Animator::StringToHash("Off");
    go->SetActive(true);

    // The state reads as Secondary at once, although the animator cannot play it yet. The cell
    // stays enabled to keep trying each frame, and switches itself off once the state has been
    // applied.
    cell->SetCurrentState(ListElement::State::Secondary);
    EXPECT_EQ(cell->CurrentState(), ListElement::State::Secondary);
    world.Step(2);
    EXPECT_TRUE(cell->Enabled()) << "waits for the animator";
    animator->SetEnabled(true);
    world.Step();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Second"));
    EXPECT_FALSE(cell->Enabled());

    // A resting cell still takes a new state, even though it has disabled itself.
    cell->SetCurrentState(ListElement::State::Disabled);
    world.Step();
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Off")) << "ready: at once";
}

}  // namespace
}  // namespace flow_test
