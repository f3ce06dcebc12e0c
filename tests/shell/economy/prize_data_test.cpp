/*
 * Applies prizes directly to the saved progress, without a spawner, and checks what each kind
 * changes and how its label reads. One prize object is reused for all kinds, with progress wiped
 * and the total set to 10 before each, so a grant shows up as a difference from a known state. The
 * label test needs no progress at all.
 */
#include "shell/economy/prize_data.h"

#include <gtest/gtest.h>

#include "economy_fixture.h"

namespace economy_test {
namespace {

using Prizes = EconomyTest;

TEST_F(Prizes, APrizeGrantsItsAmountAtItsRank) {
    const auto skins = MakeSet("skins", false, {{"Hat"}, {"Cape"}});
    PrizeData prize;
    // The fraction tells the kinds apart: a score adds the full 2.9, a quantity gives 2 coins, and
    // a multiplier adds (2.9 - 1) x 4 = 7.6 for a level score of 4.
    prize.value = 2.9f;
    const struct {
        PrizeData::Type type;
        Ref<ItemSet> set;
        float scoreAfter;
        int32_t coinsAfter;
        bool ownsCape;
    } cases[] = {
        {PrizeData::Type::Score, nullptr, 12.9f, 0, false},
        {PrizeData::Type::ItemWithQuantity, coins, 10.0f, 2, false},  // cut toward zero
        {PrizeData::Type::SingleItem, skins, 10.0f, 0, true},
        {PrizeData::Type::ScoreMultiplayer, nullptr, 10.0f + 1.9f * 4.0f, 0, false},
    };
    for (const auto& c : cases) {
        // Without the wipe, coins or the cape from an earlier case would still be owned in the
        // next one.
        progress()->ResetAllData();
        progress()->SetTotalScore(10.0f);
        prize.giftType = c.type;
        prize.set = c.set;
        prize.itemId = 1;
        prize.ApplyToData(context.Get(), *progress(), 4.0f, 0, true, "gift");
        EXPECT_FLOAT_EQ(progress()->TotalScore(), c.scoreAfter) << static_cast<int>(c.type);
        EXPECT_EQ(progress()->GetQuantityItemSet(*coins)->Item(1), c.coinsAfter);
        EXPECT_EQ(progress()->GetItemSet(*skins)->HasItem(1), c.ownsCape);
        if (c.ownsCape) {
            EXPECT_EQ(progress()->GetItemSet(*skins)->EquippedItem(), 1);
        }
    }
    prize.giftType = PrizeData::Type::ScoreMultiplayer;
    prize.value = 1.0f;
    progress()->SetTotalScore(10.0f);
    prize.ApplyToData(context.Get(), *progress(), 50.0f, 0, false, "gift");
    EXPECT_EQ(progress()->TotalScore(), 10.0f) << "a multiplier of 1 adds nothing";
}

TEST_F(Prizes, TheLabelIsAFormatOrTakesTheAmountRightAfterIt) {
    PrizeData prize;
    prize.value = 5.0f;
    // The amount is value plus rank times this field: 5 + 1 x 2.5 = 7.5 at rank 1, and 5 + 2 x 2.5
    // = 10 at rank 2.
    prize.valueRankMultiplayer = 2.5f;
    prize.label = "x";
    EXPECT_EQ(prize.GetDisplayString(1), "x7.5");
    prize.label = "{0} coins";
    prize.labelIsFormat = true;
    EXPECT_EQ(prize.GetDisplayString(2), "10 coins");
    EXPECT_FALSE(prize.Icon()) << "a score prize has no icon";
}

}  // namespace
}  // namespace economy_test
