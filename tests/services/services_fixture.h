// A clean engine and simulated outside world on a fresh persistent data folder, with the
// services' test content: a start scene whose analytics context carries the advert manager, the
// remote-configuration support and the rate-us prompt, a screen flow whose only extra menu is
// the bonus popup, a catalogue of five levels, and the analytics asset.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/files/temporary_folder.h"
#include "engine/sdk/simulated_services.h"
#include "services/adverts/ad_manager.h"
#include "services/adverts/interstitial_popup.h"
#include "services/analytics/game_context_with_analytics.h"
#include "shell/flow/menu_manager.h"

namespace services_test {

/// The screen flow with a current level that the test sets.
class ProbeFlow : public VarivAdovovOzozu::UI::MenuManager {
public:
    engine::Ref<LevelPlayer> level;

    engine::Ref<LevelPlayer> CurrentLevel() const override { return level; }
    /// Makes `id` the level opened last, as opening it would.
    void SetLastOpened(ALevelSet::ID id);

    REFLECT_DERIVED(services_test::ProbeFlow, VarivAdovovOzozu::UI::MenuManager)
};

/// Counts the popups it saw continue.
class ProbeReacter : public InterstitialPopup::IInterstitialPopupOnCloseReacter {
public:
    int continued = 0;
    void OnContinueButtonClick(const engine::Ref<InterstitialPopup>& popup) override {
        ++continued;
    }

    REFLECT_DERIVED(services_test::ProbeReacter,
                    InterstitialPopup::IInterstitialPopupOnCloseReacter)
};

/// The calls made to `service` (all services when empty) as "Name(a, b)" lines.
std::vector<std::string> Calls(const std::string& service = {});
/// The names of the publisher's analytics events sent, in order.
std::vector<std::string> EventsSent();

class ServicesTest : public ::testing::Test {
protected:
    /// Frames of 0.25 s (sums of them are exact); frames up to 10 s count in full.
    ServicesTest() { Restart(); }

    /// A fresh engine and simulated world on the same persistent data folder.
    void Restart();

    /// Loads the start scene with `remote` as the remote values, activates it and runs frames
    /// until the screen flow exists and the advert package is up with an interstitial ready.
    void Boot(const engine::sdk::RemoteValues& remote = {});
    /// Runs frames of the world's frame time until the advert clock reads `clock`.
    void RunClockTo(float clock);

    engine::TemporaryPersistentFolder _folder{"/tmp", "services_test"};
    /// Everything logged (kept off the console).
    engine::LogCapture _log;
    std::optional<engine::TestWorld> _world;
    engine::Ref<GameContextWithAnalytics> context;
    engine::Ref<AdManagerIronSource> adverts;
    engine::Ref<ProbeFlow> flow;
};

}  // namespace services_test
