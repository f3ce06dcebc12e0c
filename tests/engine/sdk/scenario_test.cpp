/*
 * Checks that a service scenario, a JSON description of how the simulated services should behave,
 * is read correctly from a string, from a file and from the content folder. Parse and ReadFile
 * give back an object with one section per service, with defaults for whatever the JSON leaves
 * out; faults raise a FormatException that names the place. The content sample is also applied and
 * played through, which ties the reading to the running simulation.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/asset_database.h"
#include "engine/files/temporary_folder.h"
#include "sdk_world.h"

using engine::sdk::DependencyStatus;
using engine::sdk::ReviewErrorCode;
using engine::sdk::RewardedVideoResult;
using engine::sdk::ServiceScenario;
using engine::sdk::SimulatedServices;
using testing_support::ExpectFormatError;
using testing_support::SdkWorld;

TEST(ServiceScenario, ReadsEverySectionAndLeavesOutKeysAtTheirDefaults) {
    SdkWorld world;
    // Enum values may be given by name or by number: 2 reads as Finished and launchError 3 as
    // NetworkError. A number without a name, such as 9, is kept unchanged, while an unknown name
    // is refused, as the fault table shows.
    const auto scenario = ServiceScenario::Parse(R"({"$type": "ServiceScenario",
        "adverts": {"initialises": false, "rewardedResults": ["Skipped", 2, 9],
                    "impression": {"withRevenue": false},
                    "script": [{"after": 1.5, "notice": "BannerClicked"}]},
        "remoteConfig": {"k": "v"},
        "appAnalytics": {"dependencyStatus": "UnavailableMissing"},
        "socialEvents": {"initialised": true},
        "review": {"launchError": 3}})");
    const auto& adverts = scenario->adverts;
    EXPECT_FALSE(adverts.initialises);
    EXPECT_FLOAT_EQ(adverts.showDelay, 0.1f) << "left out: the default";
    ASSERT_EQ(adverts.rewardedResults.Count(), 3);
    EXPECT_EQ(adverts.rewardedResults[0], RewardedVideoResult::Skipped);
    EXPECT_EQ(adverts.rewardedResults[1], RewardedVideoResult::Finished);
    EXPECT_EQ(static_cast<int>(adverts.rewardedResults[2]), 9) << "a value the package never sends";
    EXPECT_FALSE(adverts.impression.withRevenue);
    // The impression section is present but partial, so defaults are filled in per field, not per
    // section.
    EXPECT_EQ(adverts.impression.adNetwork, "simulated");
    ASSERT_EQ(adverts.script.Count(), 1);
    EXPECT_FLOAT_EQ(adverts.script[0].after, 1.5f);
    EXPECT_EQ(scenario->remoteConfig.At("k"), "v");
    EXPECT_EQ(scenario->appAnalytics.dependencyStatus, DependencyStatus::UnavailableMissing);
    EXPECT_TRUE(scenario->socialEvents.initialised);
    EXPECT_EQ(scenario->review.requestError, ReviewErrorCode::NoError);
    EXPECT_EQ(scenario->review.launchError, ReviewErrorCode::NetworkError);
}

TEST(ServiceScenario, FaultsNameTheirPlace) {
    SdkWorld world;
    // Each message is a fragment of the full text. The rows cover a wrong root, an unknown key, a
    // wrong value type, negative times (also inside a script entry), an unknown enum name, another
    // asset type and broken JSON.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {"[]", "scenario: expected an object"},
        {R"({"advert": {}})", "advert"},
        {R"({"adverts": {"showDelay": "soon"}})", "scenario.adverts.showDelay"},
        {R"({"adverts": {"watchTime": -1}})", "watchTime must be a time of at least 0"},
        {R"({"adverts": {"script": [{"after": -2}]}})", "after must be a time"},
        {R"({"adverts": {"rewardedResults": ["Watched"]}})", "unknown value \"Watched\""},
        {R"({"review": {"delay": -0.5}})", "delay must be a time"},
        {R"({"remoteConfig": {"k": 3}})", "scenario.remoteConfig"},
        {R"({"$type": "Scene"})", "expected \"ServiceScenario\""},
        {R"({"adverts": )", "not valid JSON"},
    };
    for (const auto& c : cases)
        ExpectFormatError([&] { ServiceScenario::Parse(c.json); }, c.json, c.message);
}

TEST(ServiceScenario, TheContentSampleIsAValidAssetThatPlaysOnThisMachine) {
    SdkWorld world;
    engine::AssetDatabase::SetContentRoot(GAME_CONTENT_DIR);
    const auto sample = engine::AssetDatabase::Load<ServiceScenario>("services/sample");
    SimulatedServices::Apply(*sample);
    EXPECT_EQ(SimulatedServices::RemoteConfig().GetInt("InterstitialFirstDRD", 0), 30);

    auto& adverts = SimulatedServices::Adverts();
    // Starts as a result other than the expected one, so Finished at the end must have come from
    // the callback.
    RewardedVideoResult result = RewardedVideoResult::Failed;
    int results = 0;
    adverts.SetRewardedResultCallback([&](RewardedVideoResult r) {
        result = r;
        ++results;
    });
    adverts.Init("key");
    // Lets the adverts finish initialising and a rewarded video become available; showing it comes
    // after that, and its result has arrived by 1.0 s.
    world.RunUntil(0.2);
    ASSERT_TRUE(adverts.IsRewardedVideoAvailable());
    adverts.ShowRewardedVideo();
    world.RunUntil(1.0);
    // One show must answer exactly once, since a second answer could grant a reward twice.
    EXPECT_EQ(results, 1);
    EXPECT_EQ(result, RewardedVideoResult::Finished);
}

TEST(ServiceScenario, FilesAreReadWithTheirNameInEveryFault) {
    SdkWorld world;
    const engine::TemporaryPersistentFolder folder("/tmp", "scenario_test");
    const auto good = folder.Path() / "paused.json";
    const auto bad = folder.Path() / "bad.json";
    // The stream is a temporary that is closed at the end of the statement, so the text is on disk
    // before ReadFile opens it.
    std::ofstream(good) << R"({"adverts": {"rewardedAvailable": false}})";
    std::ofstream(bad) << R"({"adverts": {"initDelay": true}})";
    const auto scenario = ServiceScenario::ReadFile(good);
    EXPECT_FALSE(scenario->adverts.rewardedAvailable);
    // The name is the file name without folder or extension.
    EXPECT_EQ(scenario->Name(), "paused");
    // The message starts with the full path and then gives the place inside the JSON, so a fault
    // can be traced to one of several files.
    ExpectFormatError([&] { ServiceScenario::ReadFile(bad); }, "bad.json",
                      bad.string() + ": scenario.adverts.initDelay: expected a number");
    // A file that is not there is an IOException, distinct from the FormatException for bad
    // content.
    EXPECT_THROW(ServiceScenario::ReadFile(folder.Path() / "none.json"), engine::IOException);
}
