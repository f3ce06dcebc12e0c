// Test support: a clean engine and simulated world, and a recorder of the advert package's
// notifications.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/test_world.h"
#include "engine/core/time.h"
#include "engine/sdk/simulated_services.h"

namespace testing_support {

/// Frames of 0.02 s; the engine reset at both ends also resets the simulated world.
class SdkWorld : public engine::TestWorld {
public:
    SdkWorld() : engine::TestWorld(0.02f) { engine::sdk::SimulatedServices::Reset(); }

    /// Runs frames until `seconds` of real time have passed since the world began.
    void RunUntil(double seconds) {
        while (engine::Time::RealtimeSinceStartupAsDouble() + 1e-6 < seconds) Step();
    }
};

/// Every notification of the advert package, as "Name" or "Name(detail)", with the time of
/// real time it arrived at.
class AdvertNotices {
public:
    explicit AdvertNotices(engine::sdk::IAdvertMediation& adverts) {
        using engine::sdk::AdvertError;
        adverts.onInitialized += [this] { Add("Initialized"); };
        adverts.onBannerLoaded += [this] { Add("BannerLoaded"); };
        adverts.onBannerFailed += [this](const std::string& e) { Add("BannerFailed(" + e + ")"); };
        adverts.onBannerClicked += [this] { Add("BannerClicked"); };
        adverts.onInterstitialFailed += [this](const AdvertError& e) {
            Add("InterstitialFailed(" + std::to_string(e.code) + ")");
        };
        adverts.onInterstitialDismissed += [this] { Add("InterstitialDismissed"); };
        adverts.onInterstitialShown += [this] { Add("InterstitialShown"); };
        adverts.onInterstitialClicked += [this] { Add("InterstitialClicked"); };
        adverts.onRewardedShown += [this] { Add("RewardedShown"); };
        adverts.onRewardedFailedToPlay += [this](const AdvertError& e) {
            Add("RewardedFailedToPlay(" + std::to_string(e.code) + ")");
        };
        adverts.onRewardedRewardReceived += [this](const engine::sdk::AdvertPlacement& p) {
            Add("RewardReceived(" + p.name + ")");
        };
        adverts.onRewardedClosed += [this] { Add("RewardedClosed"); };
        adverts.onImpression +=
            [this](const engine::sdk::AdvertImpression& i) { Add("Impression(" + i.adUnit + ")"); };
        adverts.SetRewardedResultCallback([this](engine::sdk::RewardedVideoResult r) {
            Add("Result(" + std::to_string(static_cast<int>(r)) + ")");
        });
    }

    std::vector<std::string> names;
    std::vector<double> times;

    /// The notices since the last Take.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(names);
        times.clear();
        return out;
    }

private:
    void Add(std::string name) {
        names.push_back(std::move(name));
        times.push_back(engine::Time::RealtimeSinceStartupAsDouble());
    }
};

using Names = std::vector<std::string>;

/// Expects `read()` to raise a FormatException whose message holds `message`; `what` names the
/// case.
template <class Read>
void ExpectFormatError(Read&& read, const std::string& what, const std::string& message) {
    try {
        read();
        ADD_FAILURE() << what << " was accepted";
    } catch (const engine::FormatException& e) {
        EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
            << what << ": " << e.what();
    }
}

}  // namespace testing_support
