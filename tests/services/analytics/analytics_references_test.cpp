// The analytics asset's records: remote variables read once per version of the asset (lists
// entry by entry, falling back on the default's entries), records bound to the asset they live
// in, and records without an asset.
#include "services/analytics/analytics_references.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/sdk/services.h"
#include "engine/sdk/simulated_services.h"
#include "tests/services/services_fixture.h"

namespace {

using engine::List;
using engine::sdk::SimulatedServices;

// The records under test point to one shared asset, whose version decides whether a record may
// keep its fetched value or must ask the remote configuration again.
class RemoteVariables : public services_test::ServicesTest {
protected:
    RemoteVariables() {
        asset = engine::Object::Create<AnalyticsReferences>();
        // Enabling the asset gives it a new version. Tests call it again whenever they want the
        // records to fetch afresh.
        asset->OnEnable();
    }

    /// A record of `key` in the asset.
    template <class V>
    V Variable(const std::string& key) {
        V variable;
        variable.name.name = key;
        variable.name.analytics = asset;
        return variable;
    }

    // Replaces the whole set of remote values but leaves the asset's version alone, so a record
    // that has already fetched does not notice the change.
    static void Remote(engine::sdk::RemoteValues values) {
        SimulatedServices::RemoteConfig().SetValues(std::move(values));
    }

    engine::Ref<AnalyticsReferences> asset;
};

// Copies the list into a vector so that its length and entries are compared in one check.
std::vector<int32_t> Items(const List<int32_t>& list) {
    std::vector<int32_t> items;
    for (int32_t i = 0; i < list.Count(); ++i) items.push_back(list[i]);
    return items;
}

}  // namespace

TEST_F(RemoteVariables, AListReadsEntryByEntryAndFallsBackOnTheDefaultsEntries) {
    // The remote text sets the length and the default fills the gaps by position: "1,x,3,4" over
    // {5, 6, 7} takes 6 for x and keeps the 4, although the default has no fourth entry. In
    // "a,b,c,d" the last part finds no default entry and becomes 0.
    const struct {
        const char* remote;  // null: no remote value
        List<int32_t> fallback;
        // The empty part after the last comma in "1,2," counts as a third part and takes the
        // default's 7. 2147483648 is one above the int32 maximum and 1.5 is no integer, so both
        // fall back. An empty or absent text gives the whole default, and a null default supplies
        // 0.
        std::vector<int32_t> expected;
    } cases[] = {
        {"1,x,3,4", {5, 6, 7}, {1, 6, 3, 4}},  {"a,b,c,d", {5, 6, 7}, {5, 6, 7, 0}},
        {"1,2,", {5, 6, 7}, {1, 2, 7}},        {" -4 , +8", {5, 6, 7}, {-4, 8}},
        {"2147483648,1.5", {5, 6, 7}, {5, 6}}, {"", {5, 6, 7}, {5, 6, 7}},
        {nullptr, {5, 6, 7}, {5, 6, 7}},       {"x,2", nullptr, {0, 2}},
    };
    for (const auto& c : cases) {
        Remote(c.remote ? engine::sdk::RemoteValues{{"list", c.remote}}
                        : engine::sdk::RemoteValues{});
        // A new record for each case has nothing fetched yet, so it reads the current remote text
        // although the asset's version stays the same.
        auto variable = Variable<IntArrayRemoteVariable>("list");
        variable.variable.defaultValue = c.fallback;
        EXPECT_EQ(Items(variable.Value()), c.expected) << (c.remote ? c.remote : "(none)");
    }

    Remote({{"floats", "1.5, 2e1 ,x,-0.25"}});
    auto floats = Variable<FloatArrayRemoteVariable>("floats");
    // Only the third entry is needed, for the part "x"; 9 in the result would mean a fallback
    // taken from the wrong place.
    floats.variable.defaultValue = {9.0f, 9.0f, 3.5f};
    const List<float> read = floats.Value();
    ASSERT_EQ(read.Count(), 4);
    EXPECT_EQ(read[0], 1.5f);
    EXPECT_EQ(read[1], 20.0f);
    EXPECT_EQ(read[2], 3.5f) << "the default's entry at the place of the part that is no number";
    EXPECT_EQ(read[3], -0.25f) << "'.' is the decimal point whatever the machine's culture";
}

TEST_F(RemoteVariables, CallersGetACopyOfTheDefaultList) {
    auto variable = Variable<IntArrayRemoteVariable>("absent");
    variable.variable.defaultValue = {5, 6, 7};
    List<int32_t> first = variable.Value();
    // Changes both an entry and the length, so a list shared with the record would show up as a 99
    // or a fourth item.
    first[0] = 99;
    first.Add(100);
    EXPECT_EQ(Items(variable.Value()), (std::vector<int32_t>{5, 6, 7}));
    EXPECT_EQ(Items(variable.variable.defaultValue), (std::vector<int32_t>{5, 6, 7}));
}

TEST_F(RemoteVariables, AValueIsFetchedOncePerVersionOfTheAsset) {
    Remote({{"first", "30"}});
    auto integer = Variable<IntRemoveVariable>("first");
    auto floating = Variable<FloatRemoteVariable>("absent");
    EXPECT_EQ(integer.Value(), 30);
    // The key is absent, so the default passed in is the answer, and it is kept just as a remote
    // value would be.
    EXPECT_EQ(floating.GetValue(2.0f), 2.0f);
    Remote({{"first", "45"}, {"absent", "7.5"}});
    EXPECT_EQ(integer.Value(), 30) << "kept until the asset's version changes";
    EXPECT_EQ(floating.GetValue(9.0f), 2.0f) << "the first default's answer holds";
    // Four reads led to two service calls, and the second read with its default of 9 never got as
    // far as the service.
    EXPECT_EQ(services_test::Calls("remoteConfig"),
              (std::vector<std::string>{"GetInt(first, 0)", "GetFloat(absent, 2)"}));

    // Same records, new version: both fetch again, and the key that was absent is now found.
    asset->OnEnable();
    EXPECT_EQ(integer.Value(), 45);
    EXPECT_EQ(floating.GetValue(9.0f), 7.5f);
}

TEST_F(RemoteVariables, TheVersionSkipsZeroSoThatARecordThatNeverFetchedStillFetches) {
    Remote({{"first", "30"}});
    while (asset->Version() != 255) asset->OnEnable();
    // One more step from 255 would wrap a byte to 0, so the asset goes on to 1 instead.
    asset->OnEnable();
    EXPECT_EQ(asset->Version(), 1);

    // A record that has never fetched must differ from every version an asset can have. At version
    // 0 this one would look up to date and answer without asking.
    auto fresh = Variable<IntRemoveVariable>("first");
    fresh.variable.defaultValue = 7;
    EXPECT_EQ(fresh.Value(), 30);
    auto text = Variable<StringRemoteVariable>("missing");
    text.variable.defaultValue = "false";
    EXPECT_EQ(text.Value(), "false");
}

TEST_F(RemoteVariables, ARecordWithoutAnAssetAnswersItsDefaultAndFiresNothing) {
    Remote({{"first", "30"}});
    IntRemoveVariable integer;
    integer.name.name = "first";
    integer.variable.defaultValue = 4;
    FloatRemoteVariable floating;
    floating.name.name = "first";
    EXPECT_EQ(integer.Value(), 4);
    // Two different defaults in a row tell this apart from a record with an asset, which would
    // repeat 2.5.
    EXPECT_EQ(floating.GetValue(2.5f), 2.5f);
    EXPECT_EQ(floating.GetValue(3.5f), 3.5f) << "nothing is kept without an asset";

    AnalyticsEvent event;
    event.name = "tapped";
    std::vector<AGameContext::ClaimResult> answers;
    event.FireEvent({}, -1);
    event.ShowRewardedAdd([&](AGameContext::ClaimResult result) { answers.push_back(result); });
    EXPECT_EQ(answers, std::vector<AGameContext::ClaimResult>{AGameContext::ClaimResult::Failed})
        << "a claim no advert can answer fails at once, so that no caller waits for it";
    // Gives a delayed second answer time to arrive; the claim must be answered exactly once.
    _world->Step(10);
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_TRUE(engine::sdk::CallLog::Calls().empty());
}

// The records inside a loaded asset point back to that asset, so they can fetch without anyone
// setting `analytics` by hand as the fixture does.
TEST_F(RemoteVariables, ALoadedAssetBindsTheRecordsItHolds) {
    Remote({{"InterstitialFirstDRD", "12"}});
    const auto loaded = engine::AssetDatabase::Load<AnalyticsReferences>("analytics/references");
    EXPECT_EQ(loaded->levelStarted.analytics, loaded);
    EXPECT_EQ(loaded->RateUsFirst.name.analytics, loaded);
    EXPECT_EQ(loaded->InterstitialFirstDRD.Value(), 12);
    EXPECT_EQ(loaded->InterstitialFrequencyDRD.Value(), 45) << "absent remotely: the default";
    // Compares addresses: the asset hands out the service's own configuration object, not another
    // one with equal values.
    EXPECT_EQ(loaded->RemoteConfig(), &engine::sdk::Services::RemoteConfig());
}
