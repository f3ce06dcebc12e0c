// Level telemetry: one report of each start and end, to the game's events, the log and the
// social app events; forced reports; levels outside the catalogue; failures kept from callers.
#include "services/analytics/telemetry_module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/sdk/call_log.h"
#include "tests/services/services_fixture.h"

namespace {

using services_test::Calls;
using services_test::EventsSent;
using Strings = std::vector<std::string>;
using ID = ALevelSet::ID;

// Combines a played level with the flow's last opened identifier, from which the telemetry takes
// the number and name it reports.
class Telemetry : public services_test::ServicesTest {
protected:
    /// Plays levels/first, opened as the catalogue's first level, until it started.
    engine::Ref<BaseLevelPlayer<>> Play() {
        // Must come before the level starts, because the start report already carries the level's
        // number and name.
        flow->SetLastOpened(ID::New(0, 0));
        const auto player =
            engine::AssetDatabase::Load<Level>("levels/first")->PlayLevel().As<BaseLevelPlayer<>>();
        player->SetContext(context);
        for (int frame = 0; frame < 10 && !player->IsLevelStarted(); ++frame) _world->Step();
        EXPECT_TRUE(player->IsLevelStarted());
        return player;
    }
    // Expects the GameComponent to be the first root component; with another type there the cast
    // gives null, which is dereferenced at once.
    TelemetryModule& Module(const engine::Ref<BaseLevelPlayer<>>& player) {
        return std::dynamic_pointer_cast<GameComponent::Data>(player->RootComponents->At(0))
            ->Telemetry();
    }
    /// The telemetry lines logged, in order.
    Strings Lines() const {
        // The prefix must stand at the very beginning, so error lines such as "Exception at
        // telemetry level start" are left out.
        Strings lines;
        for (const auto& message : _log.Messages())
            if (message.rfind("telemetry ", 0) == 0) lines.push_back(message);
        return lines;
    }
};

}  // namespace

TEST_F(Telemetry, EachStartAndEndIsReportedOnce) {
    Boot();
    const auto player = Play();
    TelemetryModule& module = Module(player);
    module.TrackLevel(player, true);  // again: no second start, still one subscription
    // The score is set before the end because the success report carries it, as "Score: 7.5" in
    // the social event.
    player->SetScore(7.5f);
    EXPECT_TRUE(player->FinishGame(true, 0.0f));
    // The level's end was already reported as a success, so an unforced failure after it must add
    // nothing.
    module.LevelFail(false);

    EXPECT_EQ(Lines(), (Strings{"telemetry start: 1 first", "telemetry success: 1 first"}));
    EXPECT_EQ(EventsSent(), (Strings{"level_started", "level_completed"}));
    EXPECT_EQ(
        Calls("socialEvents"),
        (Strings{
            "LogAppEvent(fb_mobile_level_started, no value, {level_index: 1, level_name: first})",
            "LogAppEvent(fb_mobile_level_achieved, no value, {level_index: 1, level_name: first, "
            "Score: 7.5})"}));

    engine::sdk::CallLog::Clear();
    // Forcing gets a second end through. After an end, the unforced start on the next line counts
    // as a new run and is reported; the start after it needs forcing, and the unforced success
    // then closes the open run.
    module.LevelFail(true);
    module.LevelStart(false);
    module.LevelStart(true);
    module.LevelSuccess(false, {{"stars", "3"}});
    EXPECT_EQ(EventsSent(),
              (Strings{"level_failed", "level_started", "level_started", "level_completed"}));
    EXPECT_EQ(Calls("publisherAnalytics").back(),
              "Event(level_completed, 1, {levelName: first, stars: 3})");
}

TEST_F(Telemetry, ALevelOutsideTheCatalogueIsNumberedByItsPackedIdentifier) {
    Boot();
    const auto player = Play();
    TelemetryModule module;
    // Section 2, level 5 is not in the catalogue, so there is no running number to report.
    flow->SetLastOpened(ID::New(2, 5));
    module.TrackLevel(player, false);
    module.LevelStart(false);
    // Both parts count from 1 here: 3 in the bits from 24 up and 6 in the bits from 10 up, which
    // gives 50337792.
    const int32_t packed = (3 << 24) | (6 << 10);
    EXPECT_EQ(module.CurrentLevelNumber(), packed);
    // The line ends in a space because the level's name, which would follow it, is empty.
    EXPECT_EQ(Lines().back(), "telemetry start: " + std::to_string(packed) + " ");
}

TEST_F(Telemetry, InsideTheEditorOnlyTheAnalyticsHookHearsOfIt) {
    Boot();
    // Set before Play, since the start is reported while the level is being played in.
    engine::Application::SetIsEditor(true);
    const auto player = Play();
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Calls("socialEvents").empty());
    EXPECT_TRUE(_log.Contains("FireAnalyticsEvent: level_started"));
}

TEST_F(Telemetry, AFailureIsLoggedAndNeverReachesTheCaller) {
    Boot();
    const auto before = Calls("socialEvents");  // the flow's own first level may have started
    // A plain GameContext instead of the analytics one makes the reports fail.
    const auto other = engine::GameObject::Create("Plain")->AddComponent<GameContext>();
    const auto player = engine::GameObject::Create("Level")->AddComponent<BaseLevelPlayer<>>();
    player->SetContext(other);
    TelemetryModule module;
    // Passing true asks for the start report at once, so the failure happens inside this call and
    // must end up in the log, not with the caller.
    EXPECT_NO_THROW(module.TrackLevel(player, true));
    EXPECT_NO_THROW(module.LevelFail(true));
    EXPECT_TRUE(_log.Contains("Exception at telemetry level start: "));
    EXPECT_TRUE(_log.Contains("Exception at telemetry level fail"));
    EXPECT_EQ(Calls("socialEvents"), before);
}
