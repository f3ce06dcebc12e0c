// House progress: the weighted ratios, the saved keys the street reads, a house counting as
// finished, and the stars of the progress bar.
#include "game/house/house_progress.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/house/house_info_extension.h"
#include "services/analytics/game_context_with_analytics.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using Data = HouseProgress::HouseData;

// Each share is done over total, with 0 of 0 counting as complete. The first row gives 0.5 for
// normal cargo, 1 for the empty prime group and 0 for upgrades, so 1.5 / 3 = 0.5. The third
// weights normal cargo twice: (2 x 0.5 + 0 + 1) / 4 = 0.5.
TEST(HouseProgress, TheProgressIsTheWeightedMeanOfThePlacedAndBoughtShares) {
    const struct {
        float normal, prime, upgrade;
        Data data;
        float progress;
    } cases[] = {
        {1, 1, 1, {10, 20, 0, 0, 0, 4}, 0.5f}, {1, 1, 1, {20, 20, 1, 1, 0, 4}, 2.0f / 3.0f},
        {2, 1, 1, {5, 10, 0, 2, 3, 3}, 0.5f},  {1, 1, 1, {0, 0, 0, 0, 0, 0}, 1.0f},
        {0, 0, 0, {3, 10, 0, 1, 0, 1}, 0.0f},  // no weights: 0, not a division by 0
        {1, -1, 0, {3, 10, 0, 1, 0, 1}, 0.0f},
    };
    for (const auto& c : cases) {
        auto asset = engine::Object::Create<HouseProgress>();
        asset->cargoCoefficient = c.normal;
        asset->primeCargoCoefficient = c.prime;
        asset->upgradeCoefficient = c.upgrade;
        EXPECT_FLOAT_EQ(asset->CalculateProgress(c.data), c.progress) << c.data.currentCargo;
    }
}

// Saving writes the overall ratio, the normal and prime ratios and the cash figures under separate
// keys ending in the house id. Renaming a key would lose the progress of existing saves.
TEST_F(CargoContextTest, TheHouseSavesItsProgressUnderTheKeysTheStreetReads) {
    Boot();
    const ALevelSet::ID house = ALevelSet::ID::New(0, 4);
    auto asset = engine::Object::Create<HouseProgress>();
    Data data{20, 20, 0, 2, 1, 4};
    data.cashPerSecond = 2.5f;
    data.totalCash = 130;
    // Starts at a value no ratio can have, which shows that SaveProgress fills it in.
    float progress = -1.0f;
    asset->SaveProgress(*context, house, data, progress);
    // Normal cargo is complete (1), prime is 0 of 2 and upgrades are 1 of 4, so (1 + 0 + 0.25) /
    // 3.
    EXPECT_FLOAT_EQ(progress, 1.25f / 3.0f);
    const std::string h = house.ToString();
    EXPECT_FLOAT_EQ(Progress()->GetFloat("house_progress_" + h, -1), progress);
    EXPECT_FLOAT_EQ(Progress()->GetFloat("house_progress_Normal" + h, -1), 1.0f);
    EXPECT_FLOAT_EQ(Progress()->GetFloat("house_progress_Prime" + h, -1), 0.0f);
    EXPECT_EQ(Progress()->GetInt("ttl_csh" + h, -1), 130);
    EXPECT_FLOAT_EQ(Progress()->GetFloat("csh_pr_t" + h, -1), 2.5f);
    // The prime share is 0 here as well, so only the normal ratio decides.
    EXPECT_TRUE(HouseProgress::IsFinished(*context, house)) << "upgrades do not hold it back";
    int32_t cash = 0;
    float perSecond = 0;
    HouseProgress::GetCashProgress(*context, house, cash, perSecond);
    EXPECT_EQ(cash, 130);
    EXPECT_FLOAT_EQ(perSecond, 2.5f);

    // The finished check allows for rounding in the saved ratio: 0.99999 is enough, 0.99998 is
    // not.
    for (const auto& [ratio, finished] : {std::pair{0.99998f, false}, {0.99999f, true}}) {
        Progress()->SetFloat("house_progress_Normal" + h, ratio);
        EXPECT_EQ(HouseProgress::IsFinished(*context, house), finished) << ratio;
    }
    EXPECT_FALSE(HouseProgress::IsFinished(*context, ALevelSet::ID::New(0, 9))) << "never opened";
    EXPECT_EQ(HouseProgress::GetProgress(*context, ALevelSet::ID::New(0, 9)), 0.0f);
}

// The ratio is saved once when the level is ready and again after a placement. The fallback of -1
// tells a saved 0 from a key that was never written.
TEST_F(CargoContextTest, TheSupplySavesTheProgressWhenReadyAndAfterEachPlacement) {
    Boot();
    auto player = Play("levels/tracker");
    const auto supply = CargoStackComponent::Get(player);
    const std::string h = GameContextWithAnalytics::LastOpenedId(*context).ToString();
    EXPECT_FLOAT_EQ(Progress()->GetFloat("house_progress_Normal" + h, -1), 0.0f);
    EXPECT_FLOAT_EQ(supply->Progress(), 0.0f);
    auto zone = At<DropZoneComponent::Data>(player, 4);
    zone->TakeCargo(supply->InstantiateCargo(*zone, -1), false, true);
    // One of the level's eight normal pieces is placed.
    EXPECT_FLOAT_EQ(Progress()->GetFloat("house_progress_Normal" + h, -1), 1.0f / 8.0f);
    zone->UnlockUpgrade(0);
    // Normal cargo counts double here: 1 of 8 placed, no prime cargo and 1 of 3 upgrades give
    // (0.25 + 0 + 0.333) / 4, about 0.146.
    EXPECT_FLOAT_EQ(supply->Progress(), (2.0f / 8.0f + 0.0f + 1.0f / 3.0f) / 4.0f);
}

// The first star appears between 0.3 and 0.4, and the last must be lit at exactly 1. A strict
// comparison with the threshold would leave a finished house one star short.
TEST(HouseInfo, AStarShowsFromItsThresholdOnSoFullProgressShowsEveryStar) {
    engine::TestWorld world;
    auto extension = engine::GameObject::Create("info")->AddComponent<HouseInfoExtension>();
    std::vector<engine::Ref<engine::GameObject>> stars;
    extension->stars = engine::Array<engine::Ref<engine::Image>>(3);
    for (int i = 0; i < 3; ++i) {
        extension->stars[i] = engine::GameObject::Create("star")->AddComponent<engine::Image>();
        stars.push_back(extension->stars[i]->GetGameObject());
    }
    const struct {
        float progress;
        int shown;
    } cases[] = {{0.0f, 0}, {0.3f, 0}, {0.4f, 1}, {0.7f, 2}, {1.0f, 3}};
    // The rows share one extension, so each update works on the stars as the previous row left
    // them.
    for (const auto& c : cases) {
        extension->UpdateStars(c.progress);
        int shown = 0;
        for (const auto& star : stars) shown += star->ActiveSelf() ? 1 : 0;
        EXPECT_EQ(shown, c.shown) << c.progress;
    }
}

}  // namespace
}  // namespace cargo_test
