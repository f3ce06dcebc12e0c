// The screen flow from screen to screen: the main menu into a level, a win through the game-over
// screen into the next level, a loss through the fail screen into a restart, with the steps in
// their order, the players made, and the results merged and saved; then the flow's guards: a
// busy flow refuses, level ends wait until they can be carried out, and refused or failing steps
// never leave the flow busy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/event_data.h"
#include "flow_fixture.h"
#include "shell/flow/game_hud.h"
#include "shell/flow/game_over_menu.h"
#include "shell/flow/level_fail_menu.h"
#include "shell/flow/main_menu.h"
#include "shell/flow/pause_menu.h"

namespace flow_test {
namespace {

using Steps = std::vector<std::string>;

// Steps are journaled as they start, so the player's line follows "(open , Level)", the step that
// makes it. The line has no ", started" because the level is not yet started at that moment. The
// loading screen closes before the display opens.
const Steps kPlayFromMain = {"(open , Loading)",
                             "(popUntil , Null)",
                             "(close , Level)",
                             "(open , Level)",
                             "player created, with context",
                             "(close , Loading)",
                             "(open , Hud)"};
// A restart from the fail screen and one from the game-over screen both give this list. Unlike the
// way in from the main menu, it restores the time scale and opens the display before the loading
// screen closes.
const Steps kRestart = {"(open , Loading)", "(open , TimeScale)", "(popUntil , Null)",
                        "(close , Level)",  "(open , Level)",     "player created, with context",
                        "(open , Hud)",     "(close , Loading)"};

class ScreenFlow : public FlowTest {
protected:
    /// Boots on the main menu and plays the next level from it.
    void PlayFromMain() {
        // A failing ASSERT leaves only this helper, not the test that called it. On success the
        // journal is empty again, so callers compare just their own steps.
        Boot();
        ASSERT_EQ(StackNames(), (std::vector<std::string>{"Main(Clone)"}));
        Menu<MainMenu>(flow->mainMenu)->playButton->onClick.Invoke();
        Settle();
        ASSERT_EQ(Take(), kPlayFromMain);
        ASSERT_EQ(StackNames(), (std::vector<std::string>{"Hud(Clone)"}));
    }
};

TEST_F(ScreenFlow, AWinIsMergedAndSavedThenTheGameOverScreenLeadsToTheNextLevel) {
    PlayFromMain();
    // Kept so that the test can see the object go: once the level is destroyed, this reference
    // tests false.
    const Ref<Player> first = player();
    EXPECT_EQ(flow->LastOpenedId(), ID::New(0, 0));
    EXPECT_TRUE(first->IsLevelStarted());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);

    // No frame runs between the win and the checks below, so the result must be merged, stored and
    // paid for within the call that ends the level. Only the screens wait.
    Win(12, 2);
    EXPECT_EQ(Take(), (Steps{"level won"}));
    std::shared_ptr<LevelResult> stored;
    ASSERT_TRUE(progress()->TryGetLevelResult(ID::New(0, 0), stored)) << "stored at the end";
    EXPECT_EQ(stored->score, 12.0f);
    EXPECT_EQ(stored->levelChallenge, 2);
    EXPECT_TRUE(stored->completed);
    EXPECT_EQ(progress()->NextLevelToPlay(), ID::New(0, 1));
    EXPECT_EQ(progress()->TotalScore(), 12.0f);
    ASSERT_EQ(context->money.size(), 1u);
    EXPECT_EQ(context->money[0].source, "LevelEnd");
    // There was no earlier result, so the old one is empty. The other two are compared as
    // pointers: the new result is the player's own save data, and the merged one is the very
    // object kept in the progress.
    const Flow::LevelEndResults results = flow->CurrentResults();
    EXPECT_FALSE(results.OldResult());
    EXPECT_EQ(results.NewResult(), first->SaveData());
    EXPECT_EQ(results.MergedResult(), stored);

    Run(0.5f);  // the level's menu delay
    EXPECT_EQ(Take(), (Steps{"(open , Delay)"}));
    // Two waits follow each other: the level's menu delay, during which no step starts, and then
    // the Delay step, which holds back the pop and the game-over screen.
    Run(0.5f);
    Settle();
    EXPECT_EQ(Take(), (Steps{"(popUntil , Null)", "(open , GameOver)"}));
    const Ref<GameOverMenu> gameOver = Menu<GameOverMenu>(flow->gameOverMenu);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"Game Over(Clone)"}));
    EXPECT_EQ(gameOver->ScoreText().Text(), "x 12");
    EXPECT_EQ(gameOver->ChallengeText().Text(), "x 2");

    gameOver->goToNextLevel->onClick.Invoke();
    Settle();
    // Here the stack is emptied before the loading screen opens, the reverse of the way in from
    // the main menu. The time scale is restored first of all.
    EXPECT_EQ(Take(), (Steps{"(open , TimeScale)", "(popUntil , Null)", "(open , Loading)",
                             "(close , Level)", "(open , Level)", "player created, with context",
                             "(close , Loading)", "(open , Hud)"}));
    EXPECT_EQ(flow->LastOpenedId(), ID::New(0, 1));
    EXPECT_FALSE(first) << "the won level was destroyed";
    EXPECT_NE(player()->Session(), 0u);
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"Hud(Clone)"}));

    // A new engine on the same data folder: what is read after this comes from the save and not
    // from memory. The test never saves by itself, so the win must have been written by the level
    // end.
    Reboot();
    Boot();
    ASSERT_TRUE(progress()->TryGetLevelResult(ID::New(0, 0), stored)) << "the save kept the win";
    EXPECT_EQ(stored->score, 12.0f);
    EXPECT_EQ(progress()->NextLevelToPlay(), ID::New(0, 1));
}

TEST_F(ScreenFlow, ALossThroughTheFailScreenStoresNothingAndRestartsTheLevel) {
    PlayFromMain();
    const Ref<Player> first = player();
    // The order of the extra menus comes from the scene: index 0 is the level-start screen and
    // index 1 the fail screen.
    const Ref<LevelFailMenu> fail = flow->extraMenus[1].InstanceSafe().As<LevelFailMenu>();
    ASSERT_TRUE(fail);
    ASSERT_TRUE(flow->PushMenu(fail, nullptr, true));
    Settle();
    // Both taps arrive in the same frame. The first ends the level and the second must find it
    // ended, or the loss would be reported twice and two restarts could be queued.
    fail->OnPointerClick(std::make_shared<engine::PointerEventData>());
    fail->OnPointerClick(std::make_shared<engine::PointerEventData>());
    EXPECT_EQ(Take(), (Steps{"level lost"})) << "one loss for the two taps";
    std::shared_ptr<LevelResult> stored;
    EXPECT_FALSE(progress()->TryGetLevelResult(ID::New(0, 0), stored));
    // A loss still carries its new result for the screens to show, but nothing is merged, and so
    // nothing is stored.
    EXPECT_FALSE(flow->CurrentResults().MergedResult());
    EXPECT_EQ(flow->CurrentResults().NewResult(), first->SaveData());

    // This is a single frame. The delay comes from the fail screen and replaces the 0.5 s that a
    // win in the same level waits.
    Run(0.125f);  // the fail screen's menu delay
    EXPECT_EQ(Take(), (Steps{"(open , Delay)"}));
    Run(0.5f);
    Settle();
    EXPECT_EQ(Take(), kRestart);
    EXPECT_EQ(flow->LastOpenedId(), ID::New(0, 0)) << "the same level again";
    // The restart loads a new player rather than resetting the old one, although both play level
    // 0-0.
    EXPECT_NE(player(), first);
    EXPECT_EQ(progress()->NextLevelToPlay(), ID::New(0, 0));
    EXPECT_TRUE(context->money.empty());
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"Hud(Clone)"}));
}

TEST_F(ScreenFlow, AFailScreenThatEndsByItselfLosesTheLevelWhenItIsPrepared) {
    PlayFromMain();
    const Ref<LevelFailMenu> fail = flow->extraMenus[1].InstanceSafe().As<LevelFailMenu>();
    // Has to be set before the push, because the push prepares the screen and that alone ends the
    // level: the loss is journaled before any frame runs.
    fail->endAutomatically = true;
    ASSERT_TRUE(flow->PushMenu(fail, nullptr, true));
    EXPECT_EQ(Take(), (Steps{"level lost"}));
    fail->OnPointerClick(std::make_shared<engine::PointerEventData>());
    EXPECT_TRUE(Take().empty()) << "a tap after it ended by itself does nothing";
    // No step runs during the menu delay, so Settle alone could find the flow at rest and return
    // before the restart has begun. Running past the delay first avoids that.
    Run(0.75f);
    Settle();
    const Steps steps = Take();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), "(close , Loading)") << "restarted";
}

TEST_F(ScreenFlow, TheGameOverRestartReplaysTheWonLevel) {
    PlayFromMain();
    Win(5, 1);
    Run(1.0f);
    Settle();
    Take();
    // After the win the next level to play is 0-1, so a restart has to go by the level opened last
    // to come back to 0-0.
    Menu<GameOverMenu>(flow->gameOverMenu)->restartLevelButton->onClick.Invoke();
    Settle();
    EXPECT_EQ(Take(), kRestart);
    EXPECT_EQ(flow->LastOpenedId(), ID::New(0, 0));
    EXPECT_FALSE(player()->IsFinished());
}

TEST_F(ScreenFlow, PauseStopsGameTimeUntilTheGameGoesOn) {
    PlayFromMain();
    const Ref<GameHud> hud = Menu<GameHud>(flow->gameHud);
    int paused = 0;
    hud->onPause += [&](Ref<GameHud>) { ++paused; };
    hud->pauseButton->onClick.Invoke();
    // The event is raised inside the click, before the pause screen has opened.
    EXPECT_EQ(paused, 1);
    Settle();
    // Closing TimeScale stops game time, and it comes before the pause screen. The screen still
    // reaches its open state with a time scale of 0, so menus must not depend on game time to
    // open.
    EXPECT_EQ(Take(), (Steps{"(close , TimeScale)", "(open , Pause)"}));
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    const Ref<PauseMenu> pause = Menu<PauseMenu>(flow->pauseMenu);
    pause->onContinueClicked.Invoke(pause);
    Settle();
    // Going on reverses the order: the pause screen closes first, and only then does game time run
    // again.
    EXPECT_EQ(Take(), (Steps{"(close , Pause)", "(open , TimeScale)"}));
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);

    hud->pauseButton->onClick.Invoke();
    Settle();
    pause->onMenuClicked.Invoke(pause);
    Settle();
    // On the way to the main menu, time is restored before anything else, so the menu does not
    // start with game time stopped. The pause screen gets no close step of its own: "(popUntil ,
    // Null)" takes it off the stack together with the display.
    EXPECT_EQ(Take(), (Steps{"(close , TimeScale)", "(open , Pause)", "(open , TimeScale)",
                             "(open , Loading)", "(popUntil , Null)", "(close , Level)",
                             "(open , MainMenu)", "(close , Loading)"}));
    EXPECT_FALSE(player()) << "the level was unloaded";
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"Main(Clone)"}));
}

TEST_F(ScreenFlow, ALevelPlacedInTheSceneRunsOnItsOwnInTestMode) {
    Boot("scenes/Placed");
    // With an empty stack an idle flow already counts as resting, so Boot can return before the
    // level is there. These extra frames give it time to load.
    _world->Step(3);  // the placed level loads
    EXPECT_TRUE(context->TestMode());
    EXPECT_TRUE(flow->MenuStack().empty()) << "no menu is pushed";
    ASSERT_TRUE(player());
    EXPECT_TRUE(player()->IsLevelStarted());
    EXPECT_EQ(player()->Context(), context.As<AGameContext>());
}

// --- Guards ----------------------------------------------------------------------------------

TEST_F(ScreenFlow, ABusyFlowRefusesRestartsAndPausesAndTheDisplayStaysQuiet) {
    Boot("scenes/Bare");
    ASSERT_TRUE(flow->TryOpenLevel(ID::New(0, 0)));
    // Stops at the frame in which the display reaches the top of the stack, while it is still
    // opening and its step still runs. Settle would go past this moment. The limit of 40 frames
    // keeps a flow that never gets there from hanging the test.
    for (int i = 0; i < 40 && flow->TopMenu() != flow->gameHud.Instance(); ++i) _world->Step();
    const Ref<GameHud> hud = Menu<GameHud>(flow->gameHud);
    ASSERT_EQ(hud->CurrentState(), BaseMenu::State::Opening);
    ASSERT_TRUE(flow->IsBusy());
    int restarts = 0;
    hud->onRestart += [&](Ref<GameHud>) { ++restarts; };
    // Emptied here so that the last check proves that neither the click nor the two calls left a
    // step behind to run later.
    Take();
    // The display drops the click as well: its restart event is not raised, so listeners never
    // hear of a restart that the flow would refuse.
    hud->restartButton->onClick.Invoke();
    EXPECT_FALSE(flow->LevelRestart({}));
    EXPECT_FALSE(flow->PauseGame(hud)) << "the display is still opening";
    EXPECT_EQ(restarts, 0);
    Settle();
    EXPECT_TRUE(Take().empty()) << "nothing was queued";
}

TEST_F(ScreenFlow, ALevelEndDuringAStepWaitsForTheFlowAndIsThenCarriedOut) {
    Boot("scenes/Bare");  // no game-over screen: a win opens the next level
    ASSERT_TRUE(flow->TryOpenLevel(ID::New(0, 0)));
    Settle();
    Take();
    Menu<GameHud>(flow->gameHud)->pauseButton->onClick.Invoke();
    ASSERT_TRUE(flow->IsBusy()) << "the pause screen opens";
    ASSERT_TRUE(player()->FinishGame(true, 0.0f));
    _world->Step();  // the menu delay of 0 ends while the flow is busy
    Settle();
    // "level won" is journaled when it happens, in the middle of the pause step, while the steps
    // it leads to come only after that step is done. The pause screen then goes with the rest of
    // the stack, without a close step.
    EXPECT_EQ(Take(),
              (Steps{"(close , TimeScale)", "(open , Pause)", "level won", "(open , TimeScale)",
                     "(popUntil , Null)", "(open , Loading)", "(close , Level)", "(open , Level)",
                     "player created, with context", "(close , Loading)", "(open , Hud)"}));
    EXPECT_EQ(flow->LastOpenedId(), ID::New(0, 1));
}

TEST_F(ScreenFlow, ALevelEndWhileTheTopMenuMovesWaitsForIt) {
    Boot("scenes/Bare");
    ASSERT_TRUE(flow->TryOpenLevel(ID::New(0, 0)));
    Settle();
    const Ref<PauseMenu> popup = Menu<PauseMenu>(flow->pauseMenu);
    // The flow is not busy here, but its top menu is still opening. A level end therefore has to
    // check both: emptying the stack now would remove a menu in the middle of its movement.
    ASSERT_TRUE(flow->PushMenu(popup, nullptr, true));  // outside the flow: it stays idle
    Take();
    ASSERT_TRUE(player()->FinishGame(true, 0.0f));
    _world->Step();
    EXPECT_EQ(Take(), (Steps{"level won"})) << "waits while the top menu opens";
    Settle();
    EXPECT_EQ(Take().back(), "(open , Hud)");
    EXPECT_EQ(flow->LastOpenedId(), ID::New(0, 1));
}

TEST_F(ScreenFlow, StepsQueuedWhileAStepRunsWaitTheirTurn) {
    PlayFromMain();
    Win(1, 1);
    Run(0.5f);
    EXPECT_EQ(Take(), (Steps{"level won", "(open , Delay)"}));
    // Emptying the queue by hand must not start the next step while one is running. The delay
    // began within the last 0.5 s, is still running 0.375 s later and is over after another 0.25
    // s; only then does the pop start.
    flow->ConsumeQueue();  // as a second recipe would while the delay runs
    EXPECT_TRUE(Take().empty()) << "the pop waits for the delay";
    Run(0.375f);
    EXPECT_TRUE(Take().empty());
    Run(0.25f);
    EXPECT_EQ(Take(), (Steps{"(popUntil , Null)"}));
    Settle();
    EXPECT_EQ(Take(), (Steps{"(open , GameOver)"}));
}

TEST_F(ScreenFlow, RefusedFailingAndUnknownStepsAreLoggedAndSkipped) {
    Boot("scenes/Bare");
    engine::LogCapture log;
    ASSERT_TRUE(flow->TryOpenLevel(ID::New(0, 0)));
    Settle();
    Take();
    // Only the step for the missing menu is skipped. Those around it still run, which is why the
    // stack is empty and the level unloaded afterwards.
    flow->GameToMenu(flow->TopMenu());  // there is no main menu
    Settle();
    EXPECT_TRUE(log.Contains("action is not handled: (open , MainMenu)"));
    EXPECT_TRUE(flow->MenuStack().empty()) << "nothing was pushed";
    EXPECT_FALSE(player());

    log.Clear();
    // Enqueue only collects; nothing runs before ConsumeQueue. The first three steps fail in
    // different ways: a menu that is not on the stack, an unknown type, which is printed as "?",
    // and a custom menu given a number, whose failed cast is logged and does not leave
    // ConsumeQueue. The fourth is valid and shows that the queue went on to its end.
    flow->Enqueue({Flow::Operation::close, Flow::ActionType::Pause});  // not on the stack
    flow->Enqueue({Flow::Operation::open, static_cast<Flow::ActionType>(99)});
    flow->Enqueue({Flow::Operation::open, Flow::ActionType::CustomMenu, false, engine::Any(3)});
    flow->Enqueue({Flow::Operation::open, Flow::ActionType::TimeScale});
    flow->ConsumeQueue();
    EXPECT_TRUE(log.Contains("action is not handled: (close , Pause)"));
    EXPECT_TRUE(log.Contains("action is not handled: (open , ?)"));
    EXPECT_TRUE(log.Contains("Specified cast is not valid."));
    // Checked without running a frame: one ConsumeQueue call works through all four steps and
    // leaves the flow idle.
    EXPECT_FALSE(flow->IsBusy()) << "every step was skipped, the last one ran";
    EXPECT_TRUE(flow->TryOpenLevel(ID::New(0, 1))) << "the flow takes requests again";
}

TEST_F(ScreenFlow, ALevelThatCannotBeLoadedIsLoggedAndTheFlowGoesOn) {
    Boot("scenes/Bare");
    engine::LogCapture log;
    // The request is accepted, because the failure shows only when the level is loaded. Callers
    // cannot take a true result to mean that a player will exist.
    ASSERT_TRUE(flow->TryOpenLevel(ID::New(2, 0)));  // a level of no shell player
    Settle();
    EXPECT_TRUE(log.Contains("Cannot load level!"));
    EXPECT_FALSE(player());
    EXPECT_FALSE(flow->IsBusy());
    EXPECT_TRUE(flow->TryOpenLevel(ID::New(0, 0)));
    Settle();
    EXPECT_TRUE(player());
}

TEST_F(ScreenFlow, ACallbackForAnIdleFlowRunsAtOnceAndABusyFlowsWhenItRunsEmpty) {
    Boot("scenes/Bare");
    int calls = 0;
    flow->NotifyWhenAvailable([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(flow->TryOpenLevel(ID::New(0, 0)));
    // The callback is kept while the flow is busy and runs once it is idle again. The total of 2,
    // not 3, also shows that the first callback was called once and then forgotten.
    flow->NotifyWhenAvailable([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    Settle();
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace flow_test
