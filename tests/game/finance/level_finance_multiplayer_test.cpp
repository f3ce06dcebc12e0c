// The per-house multipliers: local x remote entry by the open level's number, the saved local
// array, and an unreadable saved array.
#include "game/finance/level_finance_multiplayer.h"

#include <gtest/gtest.h>

#include "foundation/serialization/base_game_progress.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using ID = ALevelSet::ID;

// GetCurrent picks one entry from each array by the number of the level opened last. The product
// of the two is the multiplier, with an absent entry or a product of 0 giving 1, so bad data can
// never wipe out the earnings.
TEST_F(CargoContextTest, TheMultiplierIsTheProductOfTheLocalAndRemoteEntriesOfTheOpenHouse) {
    // Level 2 reads 3 from this list and 1.2 from the local array, giving 3.6. The list has four
    // entries, so levels 4 and 9 find nothing here.
    Boot({{"homeEconomyScales", "1,2,3,0"}});
    const auto& multipliers = LevelFinanceMultiplayer::Get(*context);
    ASSERT_TRUE(multipliers);
    multipliers->SetMultiplayers({1.0f, 1.0f, 1.2f, 1.5f, 2.0f, 0.0f});
    const struct {
        int32_t level;
        float multiplier;
    } cases[] = {{-1, 1.0f},
                 {0, 1.0f},
                 {1, 2.0f},
                 {2, 1.2f * 3.0f},
                 {3, 1.0f} /* remote 0: product 0 counts 1 */,
                 {4, 2.0f} /* no remote entry */,
                 {5, 1.0f} /* local 0 */,
                 {9, 1.0f} /* neither */};
    for (const auto& c : cases) {
        // A row with level -1 sets a default ID, the case of no open level.
        flow->SetLastOpened(c.level < 0 ? ID() : ID::New(0, c.level));
        EXPECT_FLOAT_EQ(multipliers->GetCurrent(), c.multiplier) << c.level;
    }
}

TEST_F(CargoContextTest, TheLocalArrayIsSavedOnlyWhenItChangesAndReadAtTheNextStart) {
    Boot({{"homeEconomyScales", "1,2,3,4"}});
    LevelFinanceMultiplayer::Get(*context)->SetMultiplayers({1.0f, 1.0f, 1.2f, 1.5f});
    const auto progress = context->GameProgressValue();
    ASSERT_NE(progress->GetBytes(LevelFinanceMultiplayer::c_saveKey), nullptr);
    // A one-byte marker replaces the real save. Had the equal array below been written again, the
    // length would no longer be 1.
    progress->SetBytes(LevelFinanceMultiplayer::c_saveKey, {7});
    LevelFinanceMultiplayer::Get(*context)->SetMultiplayers({1.0f, 1.0f, 1.2f, 1.5f});
    EXPECT_EQ(progress->GetBytes(LevelFinanceMultiplayer::c_saveKey)->Length(), 1)
        << "an equal array writes nothing";
    LevelFinanceMultiplayer::Get(*context)->SetMultiplayers({1.0f, 1.0f, 1.2f, 1.5f, 1.5f});
    // The store has to reach the disk before Restart, because only the files in the persistent
    // folder carry over to the next start.
    context->GameProgress()->ForceSave();

    Restart();
    Boot({{"homeEconomyScales", "1,2,3,4"}});
    const auto& read = LevelFinanceMultiplayer::Get(*context);
    EXPECT_TRUE(read->IsTheSame({1.0f, 1.0f, 1.2f, 1.5f, 1.5f}));
    flow->SetLastOpened(ID::New(0, 3));
    // Level 3 has 1.5 in the saved local array and 4 in the remote list, so 6.
    EXPECT_FLOAT_EQ(read->GetCurrent(), 6.0f);
}

TEST_F(CargoContextTest, AnUnreadableSavedArrayIsReportedAndCountsAsMissing) {
    Boot();
    context->GameProgressValue()->SetBytes(LevelFinanceMultiplayer::c_saveKey, {0xFF, 0x01});
    context->SaveProgress();
    context->GameProgress()->ForceSave();
    Restart();
    Boot({{"homeEconomyScales", "2,2"}});
    EXPECT_TRUE(_log.Contains("cannot be read"));
    const auto& multipliers = LevelFinanceMultiplayer::Get(*context);
    EXPECT_TRUE(multipliers->LocalMultiplayers().IsNull());
    flow->SetLastOpened(ID::New(0, 1));
    // With the local array missing, the remote entry 2 for level 1 stands alone.
    EXPECT_FLOAT_EQ(multipliers->GetCurrent(), 2.0f);
    EXPECT_NE(context->GameProgressValue()->GetBytes(LevelFinanceMultiplayer::c_saveKey), nullptr)
        << "the unreadable bytes are kept";
}

}  // namespace
}  // namespace cargo_test
