// Shared set-up of the cargo game tests: a clean engine and simulated outside world on a fresh
// persistent folder, with the game's test content (a start scene whose cargo context has two
// alternative level sets and a loading screen, a screen flow whose in-game display carries the
// settings extension, and the cargo analytics asset).
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/files/temporary_folder.h"
#include "engine/sdk/simulated_services.h"
#include "foundation/serialization/base_game_progress.h"
#include "game/context/cargo_game_context.h"
#include "services/analytics/ad_manager_interface.h"
#include "shell/context/base_level_player.h"
#include "shell/flow/menu_manager.h"

class WalletComponent;

namespace cargo_test {

/// The screen flow, noting what the context looked like when the game started.
class ProbeCargoFlow : public VarivAdovovOzozu::UI::MenuManager {
public:
    bool multipliersAtStart = false;
    bool loadingScreenShownAtStart = true;

    void StartGame(const engine::Ref<BaseGameContext<>>& context, bool& testMode) override;
    /// Makes `id` the level opened last, as opening it would.
    void SetLastOpened(ALevelSet::ID id);

    REFLECT_DERIVED(cargo_test::ProbeCargoFlow, VarivAdovovOzozu::UI::MenuManager)
};

/// An advert manager that records the interstitial placements asked for; while
/// `rewardedReady` it takes rewarded adverts and keeps their answers for the test to give.
class ProbeAdverts : public engine::Behaviour, public IAdManager {
public:
    std::vector<std::string> interstitials;
    bool rewardedReady = false;
    std::vector<RewardedFinish> rewarded;

    bool IsAdsActive() const override { return true; }
    void SetIsAdsActive(bool) override {}
    bool IsInterstitialAvailable() override { return true; }
    void ShowInterstitial(InterstitialStateChange, const std::string& eventName) override {
        interstitials.push_back(eventName);
    }
    bool ShowRewarded(engine::Action<>, RewardedFinish onFinish, const std::string&) override {
        if (!rewardedReady) return false;
        rewarded.push_back(std::move(onFinish));
        return true;
    }

    REFLECT_DERIVED(cargo_test::ProbeAdverts, engine::Behaviour)
};

/// The names of the publisher's analytics events sent, in order.
std::vector<std::string> EventsSent();

class CargoContextTest : public ::testing::Test {
protected:
    CargoContextTest() { Restart(); }

    /// A fresh engine and simulated world on the same persistent data folder.
    void Restart();
    /// Loads the start scene with `remote` as the remote values, activates the context and runs
    /// frames until the flow rests with its first level open.
    void Boot(const engine::sdk::RemoteValues& remote = {});

    /// Plays the level asset `key` on its own with the booted context, and runs frames until
    /// its components have started and finished their set-up (`frames` after the start).
    engine::Ref<BaseLevelPlayer<>> Play(const std::string& key, int frames = 3);
    /// Ends the level of `player` and runs a frame, so that what it placed is gone.
    void End(engine::Ref<BaseLevelPlayer<>>& player);
    /// The progress store of the booted context.
    std::shared_ptr<BaseGameProgress> Progress() const;
    /// Makes a camera tagged "MainCamera" unless the scene already has a main camera.
    static void EnsureMainCamera();
    /// A wallet of the test money units ("items/money") on a new object under `player`; not
    /// registered as the level's main wallet.
    static engine::Ref<WalletComponent> MakeWallet(const engine::Ref<BaseLevelPlayer<>>& player,
                                                   bool persistent);
    /// Runs frames until `done` holds, at most `seconds`; whether it holds.
    template <class F>
    bool RunUntil(float seconds, F&& done) {
        for (float t = 0; t < seconds; t += _world->FrameTime()) {
            if (done()) return true;
            _world->Step();
        }
        return done();
    }
    /// The level's component under `key` as a T.
    template <class T>
    static std::shared_ptr<T> At(const engine::Ref<BaseLevelPlayer<>>& player, int32_t key) {
        return std::dynamic_pointer_cast<T>(player->RootComponents->At(key));
    }

    engine::TemporaryPersistentFolder _folder{"/tmp", "cargo_test"};
    engine::LogCapture _log;
    std::optional<engine::TestWorld> _world;
    engine::Ref<CargoGameContext> context;
    engine::Ref<ProbeCargoFlow> flow;
    engine::Ref<ProbeAdverts> adverts;
};

}  // namespace cargo_test
