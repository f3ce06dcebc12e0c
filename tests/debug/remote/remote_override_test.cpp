/*
 * Checks how remote override sets are listed, fetched, stored and applied, and how the simulated
 * adverts answer. Showing the menu requests the list of names, the apply button fetches the chosen
 * set and stores it in the player preferences, and the next boot puts it into force. Network
 * replies arrive in real time while the world moves only when stepped, so the override cases poll
 * with WaitFor. The advert cases need no network and measure their delays in world time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../debug_fixture.h"
#include "debug/menu/debug_settings.h"
#include "debug/remote/debug_menu_disable_ads.h"
#include "debug/remote/debug_menu_remote_override.h"
#include "engine/core/player_loop.h"
#include "engine/core/time.h"
#include "engine/prefs/player_prefs.h"
#include "engine/sdk/services.h"
#include "set_server.h"

namespace debug_test {
namespace {

using namespace std::chrono;

class RemoteOverrideTest : public DebugMenuTest {
protected:
    /// Boots and points the override page at the test server.
    void BootWithServer() {
        Boot();
        ASSERT_TRUE(menu);
        page = Find<DebugMenuRemoteOverride>("Pages/Remote");
        ASSERT_TRUE(page);
        // Set before the menu is shown, because showing it sends the list request. The second
        // address ends in a slash since the escaped set name is appended to it.
        page->serverRemoteTagsAddress = server.Base() + "/sets";
        page->serverPreAddress = server.Base() + "/set/";
    }
    /// Runs frames, giving the network time, until `done` holds (at most 5 s of real time).
    template <class F>
    bool WaitFor(F done) {
        const auto end = steady_clock::now() + seconds(5);
        while (!done() && steady_clock::now() < end) {
            // Stepping alone moves world time but gives a reply no time to arrive, so each frame
            // is paired with a short real pause. Five seconds allow at most about 2500 frames.
            std::this_thread::sleep_for(milliseconds(2));
            _world->Step();
        }
        return done();
    }
    static bool Shown(const engine::Ref<engine::Text>& text) {
        return text->GetGameObject()->ActiveSelf();
    }
    static std::string Remote(const std::string& key) {
        // "live" is the fallback for a key without a value, so reading it back means that no
        // override is in force.
        return engine::sdk::Services::RemoteConfig().GetString(key, "live");
    }

    SetServer server;
    // Belongs to the current world; Restart does not clear it, so it must be looked up again after
    // the next Boot.
    engine::Ref<DebugMenuRemoteOverride> page;
};

TEST(RemoteOverrideKeys, AreTheListAnswersPartsWithoutBracketsAndQuotes) {
    // Parts are split at commas and kept even when empty, so "[]" gives one empty name and not an
    // empty list. Spaces inside the quotes stay.
    const struct {
        std::string answer;
        std::vector<std::string> names;
    } cases[] = {
        {R"(["day one","night"])", {"day one", "night"}},
        {"[]", {""}},
        {R"(["a",,"b"])", {"a", "", "b"}},
        {R"([" x "])", {" x "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DebugMenuRemoteOverride::ReadKeys(c.answer), c.names) << c.answer;
}

TEST_F(RemoteOverrideTest, AFetchedSetIsKeptAndAppliedFromTheNextStart) {
    server.Answer("/sets", R"(["day one","night"])");
    server.Answer("/set/day%20one", R"({"debugProbe": 7, "debugFlag": true})");
    BootWithServer();
    menu->Show();
    ASSERT_TRUE(WaitFor([&] { return page->dropdown->Options().size() == 2; }));
    EXPECT_EQ(page->dropdown->Options(), (std::vector<std::string>{"day one", "night"}));

    page->apply->onClick.Invoke();
    ASSERT_TRUE(WaitFor([&] { return Shown(page->successText); }));
    EXPECT_FALSE(Shown(page->errorText));
    EXPECT_EQ(server.Targets().back(), "/set/day%20one") << "the name is escaped";
    EXPECT_EQ(Remote("debugProbe"), "live") << "the set takes effect at the next start";

    engine::PlayerLoop::SendApplicationQuit();
    Restart();
    Boot();
    // Values come back as text whatever their JSON type, so the number 7 reads "7" and the flag
    // reads "true".
    EXPECT_EQ(Remote("debugProbe"), "7");
    EXPECT_EQ(Remote("debugFlag"), "true");

    page = Find<DebugMenuRemoteOverride>("Pages/Remote");
    page->ResetButtonOnClick();
    // No quit is sent this time, so the removal has to last without one.
    Restart();
    Boot();
    EXPECT_EQ(Remote("debugProbe"), "live");
}

TEST_F(RemoteOverrideTest, ASetThatIsNoRemoteConfigurationKeepsTheStoredOne) {
    const std::string stored = R"({"debugProbe": 1})";
    engine::PlayerPrefs::SetString(DebugMenuRemoteOverride::save_overridedRemoteSet, stored);
    server.Answer("/set/array", "[1, 2]");
    server.Answer("/set/broken", R"({"debugProbe": )");
    server.Answer("/set/nested", R"({"debugProbe": {"deeper": 1}})");
    // The body is a valid set, so only the status 500 can cause the refusal. The name "missing"
    // used below has no answer registered at all.
    server.Answer("/set/refused", R"({"debugProbe": 2})", 500);
    BootWithServer();
    menu->Show();
    // The list request must be over before options are set by hand, or a late result could
    // interfere with them.
    ASSERT_TRUE(WaitFor([&] { return _log.Contains("There is no remote override key."); }));
    for (const std::string name : {"array", "broken", "nested", "refused", "missing"}) {
        page->dropdown->SetOptions({name});
        page->apply->onClick.Invoke();
        ASSERT_TRUE(WaitFor([&] { return Shown(page->errorText); })) << name;
        EXPECT_FALSE(Shown(page->successText)) << name;
        EXPECT_EQ(engine::PlayerPrefs::GetString(DebugMenuRemoteOverride::save_overridedRemoteSet),
                  stored)
            << name;
        EXPECT_TRUE(_log.Contains("The remote override set '" + name + "'")) << name;
        // Hidden by hand, because an error text left showing would end the wait for the next name
        // at once.
        page->errorText->GetGameObject()->SetActive(false);
    }
}

TEST_F(RemoteOverrideTest, NoListLeavesTheChoiceEmptyWithAWarning) {
    BootWithServer();
    menu->Show();
    ASSERT_TRUE(WaitFor([&] { return _log.Contains("There is no remote override key."); }));
    // A failed list request leaves no options, unlike the answer "[]", which ReadKeys turns into
    // one empty name.
    EXPECT_TRUE(page->dropdown->Options().empty());
}

TEST_F(RemoteOverrideTest, TheStoredSetIsAppliedOnlyWithDebuggingOn) {
    engine::PlayerPrefs::SetString(DebugMenuRemoteOverride::save_overridedRemoteSet,
                                   R"({"debugProbe": 3})");
    DebugSettings::SetEnabled(false);
    Boot();
    EXPECT_EQ(Remote("debugProbe"), "live");
    // Restart switches debugging on again. The value read afterwards shows that the boot with
    // debugging off ignored the stored set but did not erase it.
    Restart();
    Boot();
    EXPECT_EQ(Remote("debugProbe"), "3");
}

class SimulatedAdvertsTest : public DebugMenuTest {
protected:
    // The advert manager is read after the click on the page's button. If it is not a
    // FakeAdManager the ASSERT fails, and GoogleTest then skips the test body.
    void SetUp() override {
        Boot();
        ASSERT_TRUE(menu);
        Login(kAccessCode);
        Find<DebugMenuDisableAds>("Pages/Ads")->button->onClick.Invoke();
        fake = context->adManager.As<FakeAdManager>();
        ASSERT_TRUE(fake);
    }

    engine::Ref<FakeAdManager> fake;
};

TEST_F(SimulatedAdvertsTest, ARewardedClaimIsClaimedAfterAFifthOfASecond) {
    std::vector<AGameContext::ClaimResult> answers;
    context->ClaimReward("debug_reward",
                         [&](AGameContext::ClaimResult r) { answers.push_back(r); });
    // The delay is 0.2 s: after 0.15 s nothing may have arrived, and after 0.25 s in total the
    // answer must be there. That leaves one 0.05 s frame of margin on either side.
    _world->RunFor(0.15f);
    EXPECT_TRUE(answers.empty());
    _world->RunFor(0.1f);
    EXPECT_EQ(answers, std::vector<AGameContext::ClaimResult>{AGameContext::ClaimResult::Claimed});
    EXPECT_FALSE(fake->IsInterstitialAvailable());
}

TEST_F(SimulatedAdvertsTest, NothingAnswersWhileGameTimeStandsStill) {
    int rewarded = 0, interstitials = 0;
    // Time is stopped before both requests, so their delays cannot have begun to run out when the
    // 5 s of frames start.
    engine::Time::SetTimeScale(0.0f);
    context->ClaimReward("debug_reward", [&](AGameContext::ClaimResult) { ++rewarded; });
    fake->ShowInterstitial(
        [&](InterstitialState s) { interstitials += s == InterstitialState::Closed; },
        "debug_break");
    _world->RunFor(5.0f);
    EXPECT_EQ(rewarded + interstitials, 0);
    engine::Time::SetTimeScale(1.0f);
    // With time running again, 0.25 s is enough for both delays, and each request must answer
    // exactly once.
    _world->RunFor(0.25f);
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(interstitials, 1);
}

}  // namespace
}  // namespace debug_test
