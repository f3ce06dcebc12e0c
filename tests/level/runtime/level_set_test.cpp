/*
 * Tests the level catalogue from the packed id up to its stored bytes. MakeSet writes a set into
 * its `_data` block and lets a second set read it, so the walks, counts and nearest lookups run on
 * a catalogue that went through storage. An entry counts as playable only if its key names an
 * existing asset, which is why the catalogue tests keep a fixtures::LevelTest alive while they
 * query. StoredEntry spells the block out by hand, and two tests compare it with what is written
 * and what is read.
 */
#include "level/runtime/level_set.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "level_fixtures.h"

namespace {

using ID = ALevelSet::ID;

struct Entry {
    int32_t world, level;
    const char* key;  // a key of the test content; empty: a hole without a reference
};

// A catalogue written into its stored block and read back, as a stored asset is.
engine::Ref<BaseLevelSet> MakeSet(std::initializer_list<Entry> entries) {
    engine::Array<BaseLevelSet::Map::Pair> pairs(static_cast<int32_t>(entries.size()));
    int32_t i = 0;
    for (const Entry& e : entries) {
        // The map key is the packed integer, not the ID object.
        pairs[i++] = {ID::New(e.world, e.level).Value(), ALevelSet::AddressableLevel(e.key)};
    }
    auto authored = engine::Object::Create<BaseLevelSet>();
    authored->Levels() = BaseLevelSet::Map(std::move(pairs));
    authored->OnBeforeSerialize();

    auto stored = engine::Object::Create<BaseLevelSet>();
    // The field is reached by name through reflection; the block in it is all that passes from the
    // authored set to the stored one.
    const engine::Field* data = engine::TypeOf<BaseLevelSet>().FindField("_data");
    data->Set(static_cast<void*>(stored.Get()),
              data->Get<BinaryObjectData>(static_cast<void*>(authored.Get())));
    // The levels are rebuilt from the block here; a set that skips this step answers like an empty
    // one.
    stored->OnAfterDeserialize();
    return stored;
}

}  // namespace

TEST(LevelSetId, PacksFourFieldsStoredAsValuePlusOne) {
    const ID first = ID::New(0, 0);
    // World 0 is stored as 1 from bit 24 up and level 0 as 1 from bit 10 up. The two other fields
    // hold 0, which reads as -1, unset.
    EXPECT_EQ(first.Value(), (1 << 24) | (1 << 10));
    EXPECT_EQ(first.World(), 0);
    EXPECT_EQ(first.Level(), 0);
    EXPECT_EQ(first[2], -1);
    EXPECT_EQ(first[3], -1);
    EXPECT_EQ(ID().World(), -1) << "all zero reads unset";
    // World 0 and level 4: 1 << 24 is 16777216, 5 << 10 is 5120, and the sum is the number
    // printed.
    EXPECT_EQ(ID::FromWorldLevel(0, 4).ToString(), "16782336");
    EXPECT_EQ(ID::New(1, 2, 3)[2], 3);

    ID id = ID::New(3, 7, 5);
    // The level field has 14 bits, so 16382 is the highest level it can hold.
    id.SetItem(1, 16383);  // stores 16384 & 16383 = 0
    EXPECT_EQ(id.Level(), -1);
    EXPECT_EQ(id.World(), 3) << "the other fields stay";
    EXPECT_EQ(id[2], 5);
    id.SetItem(3, 14);
    EXPECT_EQ(id[3], 14);

    // World 200 is stored as 201, which sets the top bit of the integer. From world 127 on, values
    // are therefore negative, and reading the world back must not carry the sign along.
    EXPECT_LT(ID::New(200, 0).Value(), 0);
    EXPECT_EQ(ID::New(200, 0).World(), 200);
    EXPECT_THROW(id.Item(4), engine::IndexOutOfRangeException);
    EXPECT_THROW(id.SetItem(-1, 0), engine::IndexOutOfRangeException);

    EXPECT_TRUE(first.Equals(engine::Any(ID::New(0, 0))));
    EXPECT_FALSE(first.Equals(engine::Any(first.Value()))) << "a boxed int is not an ID";
    EXPECT_EQ(ALevelSet::IdFromValue(first.Value()), first);
}

TEST(BaseLevelSet, WalksSkipEntriesWithoutAReference) {
    fixtures::LevelTest content;
    const auto set = MakeSet({{0, 0, "levels/house"}, {0, 1, ""}, {0, 2, "levels/two_probes"}});
    ID id = ID::New(0, 0);
    EXPECT_TRUE(set->TryIncreaseLevel(id));
    EXPECT_EQ(id, ID::New(0, 2));
    // A walk that finds nothing leaves the id as it was, so callers can go on using it.
    EXPECT_FALSE(set->TryIncreaseLevel(id));
    EXPECT_EQ(id, ID::New(0, 2));
    EXPECT_TRUE(set->TryDecreaseLevel(id));
    EXPECT_EQ(id, ID::New(0, 0));
    // An id that is not in the catalogue is no starting point: neither direction moves to a
    // neighbour.
    ID absent = ID::New(5, 5);
    EXPECT_FALSE(set->TryIncreaseLevel(absent));
    EXPECT_FALSE(set->TryDecreaseLevel(absent));

    // A level depends on the playable level just before it, so the walk from (0, 2) passes over
    // the hole and gives (0, 0) alone.
    auto dependencies = set->GetDependencies(ID::New(0, 2));
    ASSERT_TRUE(dependencies.MoveNext());
    EXPECT_EQ(dependencies.Current(), ID::New(0, 0));
    EXPECT_FALSE(dependencies.MoveNext());
    EXPECT_THROW(dependencies.Reset(), engine::NotSupportedException);
    EXPECT_FALSE(set->GetDependencies(ID::New(0, 0)).MoveNext()) << "the first playable level";
    EXPECT_FALSE(set->GetDependencies(ID::New(4, 0)).MoveNext()) << "not in the catalogue";

    // The index counts playable entries up to and including the id, less one. The hole at (0, 1)
    // is found too and shares index 0 with the level before it.
    const struct {
        ID id;
        bool found;
        int32_t linear;
    } linear[] = {
        {ID::New(0, 0), true, 0},
        {ID::New(0, 1), true, 0},
        {ID::New(0, 2), true, 1},
        {ID::New(1, 0), false, -1},
    };
    for (const auto& c : linear) {
        // Starts at 99 so that the -1 of a failed lookup is seen to have been written.
        int32_t index = 99;
        EXPECT_EQ(set->TryGetLinearIndex(c.id, index), c.found) << c.id.ToString();
        EXPECT_EQ(index, c.linear) << c.id.ToString();
    }

    std::vector<std::string> keys;
    for (auto all = set->GetAllLevels(); all.MoveNext();)
        keys.push_back(all.Current().value.AssetKey());
    EXPECT_EQ(keys, (std::vector<std::string>{"levels/house", "levels/two_probes"}));
    EXPECT_EQ((*set)[ID::New(0, 2)].AssetKey(), "levels/two_probes");
    ID first = ID::New(0, 0);
    EXPECT_FALSE(MakeSet({{0, 0, "levels/house"}, {0, 1, "levels/none"}})->TryIncreaseLevel(first))
        << "a reference to no asset is a hole";
    EXPECT_THROW((*set)[ID::New(0, 3)], engine::IndexOutOfRangeException);
}

TEST(BaseLevelSet, CountsWorldsAndLevels) {
    fixtures::LevelTest content;
    const char* k = "levels/house";
    const auto set = MakeSet(
        {{0, 0, k}, {0, 9, k}, {2, 0, k}, {2, 3, k}, {199, 0, k}, {200, 4, k}, {254, 1, k}});
    // The count is the highest level number plus one, gaps included: world 0 has entries 0 and 9
    // and gives 10. Worlds without entries or out of range give 0.
    const struct {
        int32_t world, levels;
    } cases[] = {
        {0, 10}, {1, 0}, {2, 4}, {3, 0}, {199, 1}, {200, 5}, {201, 0}, {254, 2}, {-1, 0}, {300, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(set->GetLevelCount(c.world), c.levels) << c.world;
    // Highest world plus one. The key of world 254 is a negative integer, so an order by signed
    // value would put world 2 last and give 3.
    EXPECT_EQ(set->WorldCount(), 255);
    ID id = ID::New(199, 0);
    EXPECT_TRUE(set->TryIncreaseLevel(id))
        << "world 200 sorts after 199 though its key is negative";
    EXPECT_EQ(id, ID::New(200, 4));
}

TEST(BaseLevelSet, NearestLevelAndAnEmptyCatalogueAnswerWithoutReadingPastTheEnd) {
    fixtures::LevelTest content;
    const char* k = "levels/house";
    // A playable id is its own answer; otherwise the next playable one above is taken, and failing
    // that the last one. So the hole (0, 2) goes up to (0, 3), and (0, 4) falls back to it.
    const auto set = MakeSet({{0, 1, k}, {0, 2, ""}, {0, 3, k}, {0, 4, ""}});
    const struct {
        ID wanted, nearest;
    } cases[] = {
        {ID::New(0, 0), ID::New(0, 1)}, {ID::New(0, 2), ID::New(0, 3)},
        {ID::New(0, 3), ID::New(0, 3)}, {ID::New(0, 4), ID::New(0, 3)},
        {ID::New(3, 0), ID::New(0, 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(set->ToNearestLevelId(c.wanted), c.nearest) << c.wanted.ToString();

    const auto empty = MakeSet({});
    EXPECT_EQ(empty->WorldCount(), 0);
    EXPECT_EQ(empty->GetLevelCount(0), 0);
    // With nothing to choose from, the wanted id comes back unchanged; the same holds below for a
    // set made only of holes.
    EXPECT_EQ(empty->ToNearestLevelId(ID::New(1, 1)), ID::New(1, 1));
    EXPECT_FALSE(empty->GetAllLevels().MoveNext());
    EXPECT_THROW((*empty)[ID::New(0, 0)], engine::IndexOutOfRangeException);

    const auto holes = MakeSet({{0, 0, ""}});
    EXPECT_EQ(holes->ToNearestLevelId(ID::New(0, 0)), ID::New(0, 0));
    EXPECT_EQ(engine::Object::Create<BaseLevelSet>()->WorldCount(), 0) << "never read";
}

namespace {

// `text` as a stored name or string payload: its length, then its bytes.
std::vector<uint8_t> Text(const std::string& text) {
    // Fills the whole vector with the length, then copies the text over everything but the first
    // byte. "key" becomes 3, k, e, y. A single length byte limits the text to 255 bytes.
    std::vector<uint8_t> out(text.size() + 1, static_cast<uint8_t>(text.size()));
    std::copy(text.begin(), text.end(), out.begin() + 1);
    return out;
}

// The stored block of one entry under key 5, whose reference names `key` (and the sub-object
// strings given).
std::vector<uint8_t> StoredEntry(const std::string& key, const std::string& subName = "",
                                 const std::string& subType = "") {
    std::vector<uint8_t> bytes = {0x0F, 0x01, 0x14, 0x02};
    const auto append = [&](std::initializer_list<std::vector<uint8_t>> parts) {
        for (const auto& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    };
    // The entry's key, 5, takes four bytes with the lowest first.
    append({Text("key"), {0x03, 0x05, 0x00, 0x00, 0x00}, Text("value"), {0x14, 0x03}});
    append({Text("m_AssetGUID"), {0x0A}, Text(key)});
    append({Text("m_SubObjectName"), {0x0A}, Text(subName)});
    append({Text("m_SubObjectType"), {0x0A}, Text(subType)});
    return bytes;
}

}  // namespace

TEST(BaseLevelSet, StoresOneArrayOfKeyAndValueRecords) {
    fixtures::LevelTest content;
    auto set = engine::Object::Create<BaseLevelSet>();
    ALevelSet::AddressableLevel level("levels/house");
    // The expected block has no place for this 7: the linear id is not stored.
    level.LinearId = 7;
    set->Levels() = BaseLevelSet::Map(engine::Array<BaseLevelSet::Map::Pair>{{5, level}});
    set->OnBeforeSerialize();
    const engine::Field* field = engine::TypeOf<BaseLevelSet>().FindField("_data");
    const auto& bytes = field->Get<BinaryObjectData>(static_cast<void*>(set.Get())).data;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), StoredEntry("levels/house"));
}

TEST(BaseLevelSet, ABlockInTheStoredFormLoadsItsPlayableLevels) {
    fixtures::LevelTest content;
    // The sub-object strings are filled in here to show that they survive reading and writing,
    // even though the lookups below never ask for them.
    const std::vector<uint8_t> stored = StoredEntry("levels/house", "part", "Level");
    BinaryObjectData data;
    data.data = engine::Array<uint8_t>(stored.begin(), stored.end());
    auto set = engine::Object::Create<BaseLevelSet>();
    const engine::Field* field = engine::TypeOf<BaseLevelSet>().FindField("_data");
    field->Set(static_cast<void*>(set.Get()), data);
    set->OnAfterDeserialize();
    // ID(5) wraps the raw value, matching the stored key directly rather than packing a world and
    // a level.
    EXPECT_EQ((*set)[ID(5)].AssetKey(), "levels/house");
    auto levels = set->GetAllLevels();
    ASSERT_TRUE(levels.MoveNext()) << "the entry is a playable level";
    EXPECT_EQ(levels.Current().key, 5);
    int32_t index = -1;
    EXPECT_TRUE(set->TryGetLinearIndex(ID(5), index));
    // The index is worked out from the loaded entries: the first playable one gets 0.
    EXPECT_EQ(index, 0);

    set->OnBeforeSerialize();
    const auto& written = field->Get<BinaryObjectData>(static_cast<void*>(set.Get())).data;
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), stored)
        << "written back as read, sub-object strings included";
}

TEST(ListIndexer, WritesOnlyThroughAWritableView) {
    engine::List<int32_t> list{1, 2, 3};
    // The view holds a pointer to the list and no copy, so the list has to outlive it.
    ListIndexer<int32_t> readOnly(&list, false);
    EXPECT_EQ(readOnly.Count(), 3);
    EXPECT_EQ(readOnly[1], 2);
    try {
        readOnly.Set(0, 9);
        FAIL() << "a read-only view wrote";
    } catch (const engine::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "Write is not enabled for this property.");
    }
    // A second view of the same list may write, and the change shows in the list itself: the
    // permission belongs to the view.
    ListIndexer<int32_t>(&list, true).Set(0, 9);
    EXPECT_EQ(list[0], 9);
}
