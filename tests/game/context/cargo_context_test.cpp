// The cargo context: the level set chosen by remote configuration, the start-up order (loading
// screen, finance multipliers before the flow), the vibration preference and the settings menu
// opened from the in-game display.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "engine/sdk/simulated_services.h"
#include "game/context/initial_loading_handler.h"
#include "game/context/settings_menu.h"
#include "game/context/vibration_setting_manager.h"
#include "game/finance/level_finance_multiplayer.h"
#include "services/adverts/interstitial_popup.h"
#include "shell/economy/ui_money_extension.h"
#include "shell/economy/wallet_component.h"
#include "shell/flow/game_hud.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

// Each case boots its own context and reads the chosen set back by name. Only "1" and "2" select
// an alternative. A missing value, "0", an index past the last alternative ("3") and a negative
// one ("-4") all leave the configured "houses" in place.
TEST_F(CargoContextTest, RemoteLevelSetIndexPicksAnAlternativeSetOrKeepsTheConfiguredOne) {
    const struct {
        const char* remote;  // null: no remote value (the default 0)
        const char* set;
    } cases[] = {{nullptr, "houses"},    {"0", "houses"}, {"1", "alternative_a"},
                 {"2", "alternative_b"}, {"3", "houses"}, {"-4", "houses"}};
    for (const auto& c : cases) {
        Restart();
        engine::sdk::RemoteValues remote;
        // A null case leaves the key out altogether, which is a different input from an explicit
        // "0" even though both must end at the same set.
        if (c.remote) remote["levelSetIndex"] = c.remote;
        Boot(remote);
        EXPECT_EQ(context->LevelData()->Name(), c.set) << (c.remote ? c.remote : "none");
    }
}

TEST_F(CargoContextTest, TheLoadingScreenHidesAndTheMultipliersExistBeforeTheFlowStarts) {
    Boot();
    // The state after Boot cannot tell which step came first, so the order is read from what the
    // flow noted at the moment it started.
    EXPECT_TRUE(flow->multipliersAtStart);
    EXPECT_FALSE(flow->loadingScreenShownAtStart);
    const auto screen = context->initialLoadingHandler.As<InitialLoadingHandler>();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->Group()) << "the screen watched the start-up loads";
    EXPECT_FALSE(screen->GetGameObject()->ActiveSelf());
    // Handed in empty and checked again after the throw: a refused Create must not leave an object
    // behind in its output argument.
    std::shared_ptr<LevelFinanceMultiplayer> again;
    try {
        LevelFinanceMultiplayer::Create(*context, again);
        // Reached only if Create returns normally. FAIL ends the test there, so the check after
        // the catch block runs only once the exception was seen.
        FAIL() << "a second set of multipliers was made";
    } catch (const engine::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot create LevelFinanceMultiplayer for the same context more than once.");
    }
    EXPECT_FALSE(again);
}

TEST_F(CargoContextTest, TheSettingsMenuBindsOnceAndTogglesTheStoredVibration) {
    Boot();
    auto& haptics = engine::sdk::SimulatedServices::Haptics();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(VibrationSettingManager::vibrationKey));
    EXPECT_TRUE(VibrationSettingManager::GetEnabled()) << "absent reads as on";
    const auto hud = flow->CurrentHud();
    ASSERT_TRUE(hud);
    const auto extension = hud->GetExtension<SettingsMenuExtension>();
    ASSERT_TRUE(extension);

    // Open and close twice, then open a third time: every handler is bound once.
    for (int round = 0; round < 3; ++round) {
        // A handler added again at every opening would fire once, twice and then three times,
        // giving 6 "settings_tapped" events. The count of 3 after the loop rules that out.
        extension->settingsButton->onClick.Invoke();
        _world->Step(2);
        ASSERT_EQ(flow->TopMenu(), extension->SettingsMenuInstance().As<BaseMenu>());
        // Game time stands still while the menu is on top, and closing must bring the scale back
        // to 1 or the level would stay frozen.
        EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
        // The last round leaves the menu open, because the vibration and restart buttons are
        // pressed on it below.
        if (round == 2) break;
        extension->SettingsMenuInstance()->backButton->onClick.Invoke();
        _world->Step(2);
        EXPECT_EQ(flow->TopMenu(), hud.As<BaseMenu>());
        EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    }
    const auto events = EventsSent();
    EXPECT_EQ(std::count(events.begin(), events.end(), "settings_tapped"), 3);

    const auto menu = extension->SettingsMenuInstance();
    const auto toggle = menu->switchVibrationButton->buttons[0]->button;
    // Image 0 stands for "on" and image 1 for "off"; exactly one of them is active after each
    // press.
    const auto on = menu->switchVibrationButton->images[0]->GetGameObject();
    const auto off = menu->switchVibrationButton->images[1]->GetGameObject();
    EXPECT_TRUE(on->ActiveSelf());
    EXPECT_FALSE(off->ActiveSelf());
    toggle->onClick.Invoke();
    // The fallback of -1 is neither of the two stored values, so a key that was never written
    // cannot pass for a stored 0.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(VibrationSettingManager::vibrationKey, -1), 0);
    EXPECT_FALSE(haptics.HapticsActive());
    EXPECT_FALSE(on->ActiveSelf());
    EXPECT_TRUE(off->ActiveSelf());
    toggle->onClick.Invoke();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(VibrationSettingManager::vibrationKey, -1), 1);
    EXPECT_TRUE(haptics.HapticsActive());

    // Pressed after three openings of the same menu, so a second binding of the restart handler
    // would show as more than one event.
    menu->restartButton->buttons[0]->button->onClick.Invoke();
    const auto afterRestart = EventsSent();
    EXPECT_EQ(std::count(afterRestart.begin(), afterRestart.end(), "Level_Restart"), 1);
}

TEST_F(CargoContextTest, AStoredVibrationChoiceHoldsFromTheFirstMenuOn) {
    // Written before Boot, so the haptics have to pick the choice up from the store without any
    // press of the toggle.
    engine::PlayerPrefs::SetInt(VibrationSettingManager::vibrationKey, 0);
    Boot();
    EXPECT_FALSE(engine::sdk::SimulatedServices::Haptics().HapticsActive());
}

TEST_F(CargoContextTest, ContinuingTheBonusPopupPaysItsMoneyIntoTheMainWallet) {
    Boot();
    const auto player = flow->CurrentPlayer();
    const auto wallet = MakeWallet(player, false);
    // The wallet gets one step to initialise before it is used; the assertion below confirms that
    // it did.
    _world->Step();
    ASSERT_TRUE(wallet->Initialized());
    const auto popup = flow->extraMenus[0].InstanceSafe().As<InterstitialPopup>();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(flow->PushMenu(popup, nullptr, false));
    _world->Step();
    popup->continueButton->onClick.Invoke();
    // The wallet exists and is ready at this point, but it has not been set as the player's main
    // one, and the popup pays only into that.
    EXPECT_EQ(wallet->GetAmount(0), 0) << "no main wallet registered: nothing is paid";

    UIMoneyExtension::SetMainWallet(player, wallet);
    ASSERT_TRUE(flow->PushMenu(popup, nullptr, false));
    _world->Step();
    popup->continueButton->onClick.Invoke();
    // The same popup was continued twice. A balance of 25 shows that only the second press paid; a
    // late payment for the first would make it 50.
    EXPECT_EQ(wallet->GetAmount(0), popup->Money());
    EXPECT_EQ(popup->Money(), 25);
}

}  // namespace
}  // namespace cargo_test
