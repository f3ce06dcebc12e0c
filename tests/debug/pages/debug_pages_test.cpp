/*
 * Drives the pages of the debug menu through their buttons and fields and checks what changes in
 * the game, from the running level and its wallet to the time scale, saved progress and the log
 * viewer. A case boots the scene and looks its page up by path under the menu; those that need a
 * running level first wait until the flow has a player and is idle. Level changes and log rows
 * take frames to appear, so the cases step the world before they check them.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "../debug_fixture.h"
#include "debug/pages/debug_menu_add_money.h"
#include "debug/pages/debug_menu_debugging.h"
#include "debug/pages/debug_menu_level_operation.h"
#include "debug/pages/debug_menu_player_settings.h"
#include "debug/pages/log_viewer.h"
#include "debug/remote/debug_menu_remote_override.h"
#include "engine/assets/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/prefs/player_prefs.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "shell/economy/item_set.h"
#include "shell/economy/ui_money_extension.h"
#include "shell/economy/wallet_component.h"

namespace debug_test {
namespace {

class DebugPagesTest : public DebugMenuTest {
protected:
    /// Boots and waits until the flow plays its start level.
    void BootIntoLevel() {
        Boot();
        ASSERT_TRUE(menu);
        // Both conditions are needed: a player may exist while the flow is still busy with the
        // change.
        ASSERT_TRUE(RunUntil([&] { return flow->CurrentPlayer() && !flow->IsBusy(); }));
    }
    /// The catalogue position of the level the flow opened last.
    int32_t LastOpened() const {
        int32_t index = -1;
        (void)context->LevelData()->TryGetLinearIndex(flow->LastOpenedId(), index);
        return index;
    }
    /// Runs frames until the flow has opened another level and is idle again.
    void SettleFlow() {
        // Right after a click the flow can still look idle, and polling at once could end before
        // the change has begun. When a click opens nothing, the wait simply ends on its first
        // check.
        _world->Step(2);
        ASSERT_TRUE(RunUntil([&] { return !flow->IsBusy() && flow->CurrentPlayer(); }));
    }
};

TEST_F(DebugPagesTest, LevelOperationsStepJumpAndFinishTheRunningLevel) {
    BootIntoLevel();
    const auto page = Find<DebugMenuLevelOperation>("Pages/Levels");
    ASSERT_TRUE(page);
    ASSERT_EQ(LastOpened(), 0);

    // Stepping up a level depends on this extra menu. If it does not exist yet, the block first
    // checks that LevelUp leaves level 0 open, then makes the menu so that the clicks below can
    // work.
    if (!flow->extraMenus[0].Instance()) {
        page->LevelUp();  // the flow's first extra menu was never made: nothing opens
        _world->Step(4);
        EXPECT_EQ(LastOpened(), 0);
        flow->extraMenus[0].EnsureInit();
    }

    page->levelUpButton->onClick.Invoke();
    SettleFlow();
    EXPECT_EQ(LastOpened(), 1);
    // Opening a level from the page also moves the progress, so the level just opened is the next
    // one to play.
    EXPECT_EQ(context->GameProgressValue()->NextLevelToPlay(), flow->LastOpenedId());

    page->previousLevelButton->onClick.Invoke();
    SettleFlow();
    EXPECT_EQ(LastOpened(), 0);

    // Typed numbers count from 1 and positions from 0, so "3" opens position 2. "99" lies beyond
    // the three levels and "level" is no number; both leave position 2 as the last opened.
    const struct {
        const char* number;
        int32_t opened;
    } jumps[] = {{"3", 2}, {"3", 2}, {"99", 2}, {"level", 2}, {"1", 0}};
    for (const auto& jump : jumps) {
        page->increaseLevelInput->SetText(jump.number);
        page->goToLevelButton->onClick.Invoke();
        SettleFlow();
        EXPECT_EQ(LastOpened(), jump.opened) << jump.number;
    }

    page->EndCurrentLevel();
    // No frame runs in between, so the level has to be finished by the time EndCurrentLevel
    // returns.
    EXPECT_TRUE(flow->CurrentPlayer()->IsFinished());
}

TEST_F(DebugPagesTest, TheLevelNumberNeverGoesBelowOne) {
    Boot();
    const auto page = Find<DebugMenuLevelOperation>("Pages/Levels");
    ASSERT_TRUE(page);
    const auto& field = page->increaseLevelInput;
    field->SetText("2");
    // The steps build on each other from 2: minus 5 would give -3 and is held at 1, minus 1 would
    // give 0 and is held at 1, then plus 5 gives 6, plus 1 gives 7 and minus 1 gives 6.
    const struct {
        engine::Ref<engine::Button> button;
        const char* after;
    } steps[] = {{page->decrease5xButton, "1"},
                 {page->decreaseButton, "1"},
                 {page->increase5xButton, "6"},
                 {page->increaseButton, "7"},
                 {page->decreaseButton, "6"}};
    for (const auto& step : steps) {
        step.button->onClick.Invoke();
        EXPECT_EQ(field->GetText(), step.after);
    }
}

TEST_F(DebugPagesTest, MoneyGoesToTheMainWalletOfTheRunningLevel) {
    BootIntoLevel();
    const auto page = Find<DebugMenuAddMoney>("Pages/Money");
    ASSERT_TRUE(page);
    page->button->onClick.Invoke();  // no main wallet yet: nothing happens

    // The wallet is built by hand: a carrier object under the level holds it, and SetMainWallet
    // then names it as the one the page pays into.
    const auto player = flow->CurrentLevel();
    auto carrier = engine::GameObject::Create("Carrier");
    carrier->GetTransform()->SetParent(player->GetTransform(), false);
    const auto wallet = WalletComponent::Create(
        flow->CurrentPlayer(), carrier, engine::AssetDatabase::Load<ItemSet>("items/coins"), false);
    _world->Step();
    UIMoneyExtension::SetMainWallet(player, wallet);
    // Amounts are compared with this starting value, so the test does not depend on what a new
    // wallet holds.
    const int32_t start = wallet->GetAmount(0);

    // "abc" and "0" fall back to 1000, while "250" is taken as typed. The payments add up, so the
    // wallet ends 3250 above its start.
    const struct {
        const char* typed;
        int32_t added;
    } cases[] = {{"", 1000}, {"abc", 1000}, {"0", 1000}, {"250", 250}};
    int32_t expected = start;
    for (const auto& c : cases) {
        page->inputField->SetText(c.typed);
        page->button->onClick.Invoke();
        expected += c.added;
        EXPECT_EQ(wallet->GetAmount(0), expected) << "typed '" << c.typed << "'";
    }
}

TEST_F(DebugPagesTest, TheSliderSetsTheTimeScale) {
    Boot();
    const auto page = Find<DebugMenuPlayerSettings>("Pages/Time");
    ASSERT_TRUE(page);
    // The scale is 1 + 10 * slider, so 0.5 gives 6 and the left end gives normal speed.
    const struct { float slider, scale; } cases[] = {{0.5f, 6.0f}, {1.0f, 11.0f}, {0.0f, 1.0f}};
    for (const auto& c : cases) {
        page->slider->SetValue(c.slider);
        EXPECT_FLOAT_EQ(engine::Time::TimeScale(), c.scale) << c.slider;
    }
    // The last case left the slider at 0; it is moved away again so that the reset has something
    // to change.
    page->slider->SetValue(0.5f);
    page->timeScaleResetButton->onClick.Invoke();
    EXPECT_FLOAT_EQ(page->slider->Value(), 0.0f);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(DebugPagesTest, ResetForgetsTheProgressTheLoginAndTheOverride) {
    Boot();
    ASSERT_TRUE(menu);
    Login(kAccessCode);
    ASSERT_TRUE(screen->AlreadyLoggedIn());
    // Every kind of state gets a value before the reset, since a check on something never set
    // would pass even if the reset did nothing.
    engine::PlayerPrefs::SetString(DebugMenuRemoteOverride::save_overridedRemoteSet, "{}");
    engine::PlayerPrefs::SetInt("VibrationEnabled", 0);
    context->GameProgressValue()->SetTotalScore(40);

    Find<DebugMenuDebugging>("Pages/Debugging")->resetProgressButton->onClick.Invoke();
    EXPECT_FALSE(screen->AlreadyLoggedIn());
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(DebugMenuRemoteOverride::save_overridedRemoteSet));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("VibrationEnabled"));
    EXPECT_EQ(context->GameProgressValue()->TotalScore(), 0);
}

/// The texts of the viewer's rows, in order, that hold `marker`.
std::vector<std::string> RowTexts(const LogViewer& viewer, const std::string& marker) {
    std::vector<std::string> texts;
    const auto container = viewer.defaultLog->GetTransform()->Parent();
    // The rows share a parent with defaultLog; the first child is left out.
    for (int32_t i = 1; i < container->ChildCount(); ++i) {
        const auto row = container->GetChild(i)->GetGameObject()->GetComponent<UIItem>();
        engine::Ref<engine::Text> text;
        // Children without a UIItem or a first text are passed over, so the result can be shorter
        // than the child list.
        if (row && row->TryGetText(0, text) && text->GetText().find(marker) != std::string::npos)
            texts.push_back(text->GetText());
    }
    return texts;
}

TEST_F(DebugPagesTest, MessagesOfAWorkerThreadBecomeRowsInOrderWithoutLoss) {
    Boot();
    const auto page = Find<DebugMenuDebugging>("Pages/Debugging");
    ASSERT_TRUE(page && page->LogViewerInstance());
    const auto viewer = page->LogViewerInstance();
    menu->Show();
    page->openLogViewerButton->onClick.Invoke();
    // Opening the viewer closes the menu, and the back button further down does the reverse.
    EXPECT_FALSE(menu->IsMenuOpened());
    EXPECT_TRUE(viewer->canvas->Enabled());

    // Being constexpr, the count can be read inside the worker's lambda without a capture.
    constexpr int kCount = 200;
    std::thread worker([] {
        for (int i = 0; i < kCount; ++i) engine::Debug::LogWarning("worker " + std::to_string(i));
    });
    for (int i = 0; i < 20; ++i) _world->Step();  // rows are made while the worker logs
    // After the join all 200 messages have been sent, but rows may still lag behind, hence the
    // wait of up to 2000 frames.
    worker.join();
    ASSERT_TRUE(RunUntil([&] { return RowTexts(*viewer, "] worker ").size() == kCount; }, 2000));
    const std::vector<std::string> rows = RowTexts(*viewer, "] worker ");
    for (int i = 0; i < kCount; ++i) {
        const std::string& row = rows[static_cast<size_t>(i)];
        // The time stamp before the bracket can differ between runs, so only the rest is compared:
        // "[00:00] worker 7" becomes "] worker 7".
        EXPECT_EQ(row.substr(row.find(']')), "] worker " + std::to_string(i));
    }
    // Comparing lengths checks the form of the stamp without fixing the time it shows.
    EXPECT_EQ(rows[0].size(), std::string("[00:00] worker 0").size());

    viewer->backButton->onClick.Invoke();
    EXPECT_FALSE(viewer->canvas->Enabled());
    EXPECT_TRUE(menu->IsMenuOpened());
    viewer->clearButton->onClick.Invoke();
    EXPECT_TRUE(viewer->Logs().empty());
    // Clearing empties the message list at once; the rows are checked only after a frame.
    _world->Step();
    EXPECT_TRUE(RowTexts(*viewer, "worker").empty());
}

TEST_F(DebugPagesTest, TheViewerKeepsOnlyTheNewestMessages) {
    Boot();
    const auto viewer = Find<DebugMenuDebugging>("Pages/Debugging")->LogViewerInstance();
    ASSERT_TRUE(viewer);
    // Messages logged during boot are removed first, so that m0 is message number 0.
    viewer->Clear();
    const size_t extra = 10;
    // Ten messages more than the limit are sent, so m0 to m9 drop out and m10 becomes the oldest
    // one kept. Calling the viewer directly lets the test choose each stack trace.
    for (size_t i = 0; i < LogViewer::kMaxLogs + extra; ++i)
        viewer->LogMessageReceivedThreaded("m" + std::to_string(i), "trace " + std::to_string(i),
                                           engine::LogType::Log);
    const auto logs = viewer->Logs();
    ASSERT_EQ(logs.size(), LogViewer::kMaxLogs);
    EXPECT_EQ(logs.front().condition, "m10");
    EXPECT_EQ(logs.back().condition, "m" + std::to_string(LogViewer::kMaxLogs + extra - 1));

    viewer->Open();
    _world->Step();  // the first row shown is the oldest message kept
    // One frame makes one row, although the viewer holds kMaxLogs messages.
    EXPECT_EQ(RowTexts(*viewer, "] m").size(), 1u);
    // The number counts dropped messages too: 10 means m10, now first in the list, and not the
    // eleventh message kept.
    viewer->ShowStackTrace(static_cast<int32_t>(extra));
    EXPECT_EQ(viewer->stackTraceText->GetText(), "trace 10");
}

}  // namespace
}  // namespace debug_test
