// The replaying level set and the plain per-world catalogue: walks past the anchor, linear
// indices, the seed table and hash, the pool picks of both modes, and catalogues as content.
#include "shell/context/level_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "shell/context/level_data.h"
#include "shell_fixture.h"

namespace {

using ID = ALevelSet::ID;

/// World 0 with levels 0..9 and world 1 with level 0; replay on with `subLevels`, the pool
/// being world 0 from its first level.
engine::Ref<LevelSet> TenLevels(int32_t subLevels, int32_t groupCount = 1, bool seeded = false) {
    const auto set = shell_test::MakeCatalogue<LevelSet>({{ID::New(0, 0)},
                                                          {ID::New(0, 1)},
                                                          {ID::New(0, 2)},
                                                          {ID::New(0, 3)},
                                                          {ID::New(0, 4)},
                                                          {ID::New(0, 5)},
                                                          {ID::New(0, 6)},
                                                          {ID::New(0, 7)},
                                                          {ID::New(0, 8)},
                                                          {ID::New(0, 9)},
                                                          {ID::New(1, 0)}});
    LevelSet::RandomConfiguration& random = set->randomConfiguration;
    random.enabled = true;
    random.subLevelPerLevel = subLevels;
    random.levelGroupCount = groupCount;
    random.seedBasedShufflerEnabled = seeded;
    random.ignoreUntilSubLevel = -1;  // the first level itself, whose sub-level is unset
    // Comes after the settings above are in place; a case that later moves the start of the pool
    // calls it again.
    random.Initialize(true);
    return set;
}

class LevelSetTest : public shell_test::ShellTest {};

}  // namespace

TEST_F(LevelSetTest, ReplayIdentifiersFollowTheAnchorSubLevelBySubLevel) {
    const auto set = TenLevels(3);
    // The anchor is the last entry of world 0, at index 9. The entry of world 1 counts in
    // `LevelCount` but lies behind the anchor, so replays continue world 0 at level 10.
    EXPECT_EQ(set->LastLevelIndexBeforeRandom(), 9);
    EXPECT_EQ(set->FirstRandomID(), ID::New(0, 10, 0));
    EXPECT_EQ(set->LevelCountBeforeRandom(), 10);
    EXPECT_EQ(set->LevelCount(), 11);

    // With three sub-levels per level the sub-level runs 0, 1, 2 and then the level goes up by
    // one: 0-10-2 is followed by 0-11-0.
    const std::vector<ID> walk = {ID::New(0, 9),     ID::New(0, 10, 0), ID::New(0, 10, 1),
                                  ID::New(0, 10, 2), ID::New(0, 11, 0), ID::New(0, 11, 1)};
    ID id = walk.front();
    for (size_t i = 1; i < walk.size(); ++i) {
        ASSERT_TRUE(set->TryIncreaseLevel(id)) << i;
        EXPECT_EQ(id, walk[i]) << i;
        int32_t linear = -1;
        EXPECT_TRUE(set->TryGetLinearIndex(id, linear));
        // For 0-11-1 the index is 10 + (11 - 10) * 3 + 1 = 14, which is 9 + 5 at the fifth step.
        EXPECT_EQ(linear, 9 + static_cast<int32_t>(i)) << "one after another from the anchor";
        EXPECT_TRUE(set->IsRandomID(id));
        EXPECT_EQ(set->ToNearestLevelId(id), id) << "opened as stored";
    }
    // Walking back retraces the same identifiers, and its last step leaves the replays: 0-10-0
    // goes back to the authored 0-9.
    for (size_t i = walk.size() - 1; i > 0; --i) {
        ASSERT_TRUE(set->TryDecreaseLevel(id)) << i;
        EXPECT_EQ(id, walk[i - 1]) << i;
    }
    EXPECT_FALSE(set->IsRandomID(ID::New(0, 9)));
    EXPECT_FALSE(set->IsRandomID(ID::New(1, 12))) << "another world";

    // 1-0 is in the catalogue, but with replay on the walk never reaches it, so it has neither a
    // successor nor a linear index. The failed lookup overwrites `linear` with -1.
    ID past = ID::New(1, 0);
    EXPECT_FALSE(set->TryIncreaseLevel(past)) << "past startWorld";
    int32_t linear = 0;
    EXPECT_FALSE(set->TryGetLinearIndex(ID::New(1, 0), linear));
    EXPECT_EQ(linear, -1);

    std::vector<ID> dependencies;
    // Each target has exactly one dependency. For a replay that opens a new level it is the last
    // sub-level of the level before, so 0-11-0 needs 0-10-2.
    for (ID target : {ID::New(0, 10, 0), ID::New(0, 11, 0), ID::New(0, 3)}) {
        auto e = set->GetDependencies(target);
        ASSERT_TRUE(e.MoveNext());
        dependencies.push_back(e.Current());
        EXPECT_FALSE(e.MoveNext());
    }
    EXPECT_EQ(dependencies, (std::vector<ID>{ID::New(1, 0), ID::New(0, 10, 2), ID::New(0, 2)}))
        << "the first replay depends on the catalogue's last entry";

    // The flag is read on each call, so switching it off takes effect without another
    // `Initialize`. The walk now crosses into world 1, and replay identifiers are no longer known.
    set->randomConfiguration.enabled = false;
    ID last = ID::New(0, 9);
    EXPECT_TRUE(set->TryIncreaseLevel(last));
    EXPECT_EQ(last, ID::New(1, 0)) << "without replay the catalogue's own walk";
    EXPECT_FALSE(set->TryIncreaseLevel(last));
    EXPECT_TRUE(set->TryGetLinearIndex(ID::New(1, 0), linear));
    EXPECT_EQ(linear, 10);
    ID replay = ID::New(0, 10, 0);
    EXPECT_FALSE(set->TryIncreaseLevel(replay));
    EXPECT_FALSE(set->TryGetLinearIndex(replay, linear));
}

TEST_F(LevelSetTest, WithoutReplayHolesAreSkipped) {
    // The middle entry has an identifier but no reference. It is passed over by the walk, 0-0 to
    // 0-2, and left out of the count.
    const auto set = shell_test::MakeCatalogue<LevelSet>(
        {{ID::New(0, 0)}, {ID::New(0, 1), ""}, {ID::New(0, 2)}});
    set->randomConfiguration.Initialize(false);
    ID id = ID::New(0, 0);
    EXPECT_TRUE(set->TryIncreaseLevel(id));
    EXPECT_EQ(id, ID::New(0, 2));
    EXPECT_FALSE(set->TryIncreaseLevel(id));
    EXPECT_EQ(set->LevelCount(), 2);
}

TEST_F(LevelSetTest, TheSeedTableAndTheHashAreFixed) {
    const auto set = TenLevels(1, 1, true);
    LevelSet::RandomConfiguration& random = set->randomConfiguration;
    // The table is pinned at both ends. The seeded picks are derived from it, so other values
    // would make the same replay identifier open another level.
    ASSERT_EQ(random.seeds.Length(), 10000);
    EXPECT_EQ(random.seeds[0], 478429429u);
    EXPECT_EQ(random.seeds[1], 2091237637u);
    EXPECT_EQ(random.seeds[2], 1431274478u);
    EXPECT_EQ(random.seeds[9999], 368850008u);

    // The hash is the input XOR 0x3B849A3B. With seeding, the input is first replaced by
    // `seeds[input % 10000] + input` in 32 bits: input 0 gives 478429429 XOR the constant =
    // 654367438, and input 10000 uses seed 0 again but adds 10000, giving 654373438.
    const struct {
        int32_t input;
        bool seeded;
        uint32_t hash;
    } cases[] = {
        {0, false, 998545979u},          {5, false, 5u ^ 0x3B849A3Bu}, {0, true, 654367438u},
        {1, true, 1193368381u},          {10000, true, 654373438u},  // the table wraps at 10000
        {2147483647, true, 2791732804u},                             // and the sum at 32 bits
    };
    for (const auto& c : cases) {
        // The table was filled when the set was made with seeding on; clearing the flag only
        // bypasses it.
        random.seedBasedShufflerEnabled = c.seeded;
        EXPECT_EQ(random.Hash(c.input), c.hash) << c.input << (c.seeded ? " seeded" : "");
    }
}

TEST_F(LevelSetTest, PoolPicksMatchTheReplayTables) {
    // (level of the replay, pool level picked): four groups of 4, 4 and the short 2.
    const std::vector<std::pair<int32_t, int32_t>> plain = {
        {10, 8}, {11, 9}, {12, 4}, {13, 5}, {14, 2}, {15, 3}, {16, 0}, {17, 1},
        {18, 2}, {19, 3}, {20, 4}, {21, 5}, {22, 6}, {23, 7}, {24, 4}, {25, 5}};
    // Seeding changes which group is chosen but not the place within it: 13 and 17 both take place
    // 1 of the first group, level 1. Only the short group wraps the place.
    const std::vector<std::pair<int32_t, int32_t>> plainSeeded = {
        {10, 6}, {11, 3}, {12, 4}, {13, 1}, {14, 2}, {15, 3}, {16, 8}, {17, 1},
        {18, 2}, {19, 3}, {20, 8}, {21, 1}, {22, 2}, {23, 3}, {24, 8}, {25, 5}};
    // Group mode with groups of 2: the replays r = 0, 1 share a group, then r = 2, 3, ...
    const std::vector<std::pair<int32_t, int32_t>> grouped = {{10, 8}, {11, 9}, {12, 6}, {13, 7},
                                                              {14, 4}, {15, 5}, {16, 2}, {17, 3}};
    // Seeded groups may repeat: replays 12 and 13 take levels 2 and 3, and so do 14 and 15. For
    // the first pair Hash(0) = 654367438, and 654367438 % 5 = 3, which is the group of levels 6
    // and 7.
    const std::vector<std::pair<int32_t, int32_t>> groupedSeeded = {
        {10, 6}, {11, 7}, {12, 2}, {13, 3}, {14, 2}, {15, 3}, {16, 0}, {17, 1}};
    // Plain mode takes the group from the hash of the linear index and the place from that index:
    // for 10, 998545969 % 10 = 9 lies in the group of 8 and 9, and place 10 % 4 = 2 wraps to 0, so
    // level 8. Group mode hashes r / 2 over the five groups: 998545979 % 5 = 4 gives levels 8 and
    // 9 for r = 0 and 1.
    const struct {
        const char* what;
        int32_t groupCount;
        bool seeded, groupMode;
        const std::vector<std::pair<int32_t, int32_t>>& picks;
    } tables[] = {
        {"plain", 4, false, false, plain},
        {"plain, seeded", 4, true, false, plainSeeded},
        {"group mode", 2, false, true, grouped},
        {"group mode, seeded", 2, true, true, groupedSeeded},
    };
    for (const auto& t : tables) {
        const auto set = TenLevels(1, t.groupCount, t.seeded);
        // Set after `Initialize`, which is early enough because the pool and the picks are only
        // worked out when a replay is first converted.
        set->randomConfiguration.groupBasedRandomnessEnabled = t.groupMode;
        EXPECT_EQ(set->randomConfiguration.Levels().Count(), 0) << "the pool is made on first use";
        for (const auto& [level, picked] : t.picks) {
            const ID replay = ID::New(0, level, 0);
            EXPECT_EQ(set->ConvertToBaseId(replay), ID::New(0, picked)) << t.what << ", " << level;
            // Every entry has the same key, so this only shows that a replay resolves to an asset.
            // Which level it is comes from the check above.
            EXPECT_EQ((*set)[replay].AssetKey(), "levels/one") << t.what;
        }
        // Ten and not eleven: the entry of world 1 is not part of the pool.
        EXPECT_EQ(set->randomConfiguration.Levels().Count(), 10) << t.what;
    }
    const auto set = TenLevels(1);
    EXPECT_EQ(set->ConvertToBaseId(ID::New(0, 4)), ID::New(0, 4)) << "an authored level";
}

TEST_F(LevelSetTest, AnEmptyPoolAnswersNoLevelAndNoAnchorIsAnError) {
    const auto set = TenLevels(1);
    // Replay stays on and the anchor still exists, so identifiers are valid while there is nothing
    // to pick from. Both index methods then answer -1, and the conversion gives an unset
    // identifier instead of throwing.
    set->randomConfiguration.ignoreUntilWorld = 1;  // the pool would start past startWorld
    set->randomConfiguration.Initialize(true);
    const ID replay = ID::New(0, 12, 0);
    EXPECT_FALSE((*set)[replay].RuntimeKeyIsValid());
    EXPECT_EQ(set->randomConfiguration.GetIndex(*set, replay), -1);
    EXPECT_EQ(set->randomConfiguration.GetIndexGroupMode(*set, replay), -1);
    EXPECT_EQ(set->ConvertToBaseId(replay), ID());

    // The only entry is in world 2, past `startWorld`, so there is no level for replays to follow.
    // Here the error is thrown, unlike with the empty pool above.
    const auto later = shell_test::MakeCatalogue<LevelSet>({{ID::New(2, 0)}});
    later->randomConfiguration.enabled = true;
    later->randomConfiguration.Initialize(false);
    try {
        later->FirstRandomID();
        FAIL() << "no entry in the worlds up to startWorld";
    } catch (const engine::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(),
                     "There is no suitable level as the last level before random levels.");
    }
    // 2-1 is not in the catalogue, so looking it up needs the anchor too and fails in the same
    // way.
    EXPECT_THROW((*later)[ID::New(2, 1)], engine::InvalidOperationException);
    later->randomConfiguration.enabled = false;
    EXPECT_EQ(later->ToNearestLevelId(ID::New(2, 0)), ID::New(2, 0)) << "no anchor needed";
}

TEST_F(LevelSetTest, ACatalogueFromContentPicksTheSameLevelsOnEveryStart) {
    // These picks are tied to the stored settings and level order of `sets/replay`; changing
    // either in the content can change them.
    const std::vector<std::pair<ID, int32_t>> picks = {
        {ID::New(0, 10, 0), 5}, {ID::New(0, 10, 1), 2}, {ID::New(0, 10, 2), 2},
        {ID::New(0, 11, 0), 2}, {ID::New(0, 11, 1), 1}, {ID::New(0, 11, 2), 6},
        {ID::New(0, 12, 0), 1}, {ID::New(0, 12, 1), 0}, {ID::New(0, 12, 2), 2}};
    // Two separate engine starts must agree, because a replay is known only by its identifier and
    // has to open the same level after a restart.
    for (int start = 0; start < 2; ++start) {
        Restart();
        const auto set = engine::AssetDatabase::Load<LevelSet>("sets/replay");
        EXPECT_EQ(set->Name(), "replay");
        EXPECT_EQ(set->randomConfiguration.subLevelPerLevel, 3);
        // Starting at the anchor, each step must produce the next identifier of the table, so the
        // walk and the picks are checked together.
        ID id = ID::New(0, 9);
        for (const auto& [replay, picked] : picks) {
            ASSERT_TRUE(set->TryIncreaseLevel(id));
            EXPECT_EQ(id, replay);
            EXPECT_EQ(set->ConvertToBaseId(replay), ID::New(0, picked)) << "start " << start;
        }
        int32_t linear = -1;
        EXPECT_TRUE(set->TryGetLinearIndex(ID::New(0, 9), linear));
        EXPECT_EQ(linear, 9);
    }
    // A faulty catalogue has to fail while it is loaded, and the message must name the `levels`
    // field so that the content can be corrected.
    for (const char* bad : {"sets/bad_twice", "sets/bad_world"}) {
        try {
            engine::AssetDatabase::Load(bad);
            ADD_FAILURE() << bad;
        } catch (const engine::FormatException& error) {
            EXPECT_NE(std::string(error.what()).find("levels"), std::string::npos) << error.what();
        }
    }
}

TEST(LevelData, WorldsListTheirLevelsWithoutReplays) {
    engine::TestWorld world;
    const auto data = engine::Object::Create<LevelData>();
    // The empty world in the middle brings out the edge cases below: it adds nothing to linear
    // indices, yet it still has a place in the walk.
    for (int32_t count : {3, 0, 2}) {
        auto w = std::make_shared<LevelData::World>();
        for (int32_t i = 0; i < count; ++i)
            w->levels.Add(ALevelSet::AddressableLevel("levels/one"));
        data->worlds.Add(w);
    }
    // Called by hand, since these worlds are filled in code and not read from a stored asset.
    data->OnAfterDeserialize();
    EXPECT_EQ(data->WorldCount(), 3);
    EXPECT_EQ(data->GetLevelCount(2), 2);
    int32_t linear = 0;
    EXPECT_TRUE(data->TryGetLinearIndex(ID::New(2, 1), linear));
    EXPECT_EQ(linear, 4) << "three levels before world 2, then level 1";

    std::vector<ID> walk;
    // `id` is advanced in place, so the start itself is not listed. The walk enters the empty
    // world at 1-0 although no level is there; indexing that identifier throws, as checked further
    // down.
    for (ID id = ID::New(0, 0); data->TryIncreaseLevel(id);) walk.push_back(id);
    EXPECT_EQ(walk, (std::vector<ID>{ID::New(0, 1), ID::New(0, 2), ID::New(1, 0), ID::New(2, 0),
                                     ID::New(2, 1)}));

    auto dependencies = data->GetDependencies(ID::New(2, 0));
    ASSERT_TRUE(dependencies.MoveNext());
    // The first level of a world depends on the last one of the world before, count - 1. For an
    // empty world this is 0 - 1 = -1, so the answer names no playable level.
    EXPECT_EQ(dependencies.Current(), ID::New(1, -1)) << "world 1 has no level";
    EXPECT_FALSE(data->GetDependencies(ID::New(0, 0)).MoveNext());

    // Only an unset identifier is replaced by the first level. 1-7 comes back unchanged although
    // world 1 is empty, so the answer may still not be playable.
    EXPECT_EQ(data->ToNearestLevelId(ID()), ID::New(0, 0));
    EXPECT_EQ(data->ToNearestLevelId(ID::New(1, 7)), ID::New(1, 7));
    ID id = ID::New(0, 1);
    EXPECT_THROW(data->TryDecreaseLevel(id), engine::NotImplementedException);
    EXPECT_THROW((*data)[ID::New(1, 0)], engine::ArgumentOutOfRangeException);
    EXPECT_THROW((*data)[ID::New(5, 0)], engine::ArgumentOutOfRangeException);
    // An unset identifier throws here instead of answering false, unlike the replaying set's
    // lookup of an identifier it cannot place.
    EXPECT_THROW(data->TryGetLinearIndex(ID(), linear), engine::ArgumentOutOfRangeException);
    EXPECT_EQ(LevelData::World().ToString(), "Please enter a name for this world");
}
