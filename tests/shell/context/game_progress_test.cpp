// The saved progress record: its stored form, level results and their merge into the total,
// unlocking, and the ownership and quantity records of item sets.
#include "shell/context/game_progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "foundation/serialization/binary_object_data.h"
#include "shell/economy/item_set.h"
#include "shell_fixture.h"

namespace {

using ID = ALevelSet::ID;
using Progress = GameProgress<LevelResult>;
using shell_test::ProbeShellContext;

// Checks the saved progress record on its own and through item sets. Result, MakeItemSet and
// StoredNames build small inputs and read the stored field names; the tests then store results,
// merge them, reset the record or write it to bytes and back. Most tests use the fixture's
// `progress`, which is separate from the record the context makes for itself once activated. The
// context mainly receives the money events that go with score changes. Item sets come in two
// kinds, owned or counted, and each kind has its own record.
std::shared_ptr<LevelResult> Result(float score, int32_t challenge, bool completed) {
    auto result = std::make_shared<LevelResult>();
    result->score = score;
    result->levelChallenge = challenge;
    result->completed = completed;
    return result;
}

// Keeps the order in which the type lists its fields, since the written form depends on it. The
// type has to have stored fields, as the result is dereferenced.
std::vector<std::string> StoredNames(const engine::Type& type) {
    std::vector<std::string> names;
    for (const engine::StoredField& field : *type.StoredFields()) names.emplace_back(field.name);
    return names;
}

// Items get their keys from the order of `defaultLevels`, starting at 0: {5, 0, 2} gives item 0
// level 5, item 1 level 0 and item 2 level 2. A `defaultItem` of -1 means none.
engine::Ref<ItemSet> MakeItemSet(const std::string& name, bool stackable, int32_t defaultItem,
                                 std::initializer_list<int32_t> defaultLevels) {
    auto set = engine::Object::Create<ItemSet>();
    set->SetName(name);
    set->stackable = stackable;
    set->defaultItem = defaultItem;
    for (int32_t level : defaultLevels) {
        auto item = std::make_shared<ItemSet::Item>();
        item->defaultLevel = level;
        set->items->AddElement(item);
    }
    return set;
}

class GameProgressTest : public shell_test::ShellTest {
protected:
    GameProgressTest() {
        // Not activated: the context only hears the money hook here.
        auto go = engine::GameObject::Create("context");
        go->SetActive(false);
        context = go->AddComponent<ProbeShellContext>();
    }

    engine::Ref<ProbeShellContext> context;
    Progress progress;
};

}  // namespace

// Pins the field names and their order, then sends a filled record through the format. Renaming or
// moving a stored field changes the bytes and would fail here before it makes older saves
// unreadable.
TEST_F(GameProgressTest, AFullRecordRoundTripsThroughTheTaggedFormatInItsStoredOrder) {
    EXPECT_EQ(StoredNames(engine::TypeOf<Progress>()),
              (std::vector<std::string>{"_levels", "_itemSets", "_quantityItemSets",
                                        "_nextLevelToPlay", "_totalScore", "_generalUseValues",
                                        "_generalUse64Bits", "_generalUseBytes"}));
    EXPECT_EQ(StoredNames(engine::TypeOf<AGameProgress::ItemSetData>()),
              (std::vector<std::string>{"_ownedItems", "_equippedItem"}));
    EXPECT_EQ(StoredNames(engine::TypeOf<AGameProgress::QuantityItemSetData>()),
              (std::vector<std::string>{"_itemQuantities"}));
    EXPECT_EQ(StoredNames(engine::TypeOf<AGameProgress::Pair>()),
              (std::vector<std::string>{"key", "quantity"}));
    EXPECT_EQ(StoredNames(engine::TypeOf<LevelResult>()),
              (std::vector<std::string>{"score", "levelChallenge", "completed"}));

    auto record = std::make_shared<Progress>();
    record->SetLevelResult(context.Get(), ID::New(0, 0), Result(12.5f, 2, true));
    record->SetLevelResult(context.Get(), ID::New(0, 10, 1), Result(3.0f, 0, false));
    record->SetLevelResult(context.Get(), ID::New(200, 1), Result(1.0f, 1, true));
    // Made with default item 2, which is thereby owned and equipped; adding 0 then gives the owned
    // list {2, 0}.
    auto skins = record->GetItemSet("skins", 2);
    skins->AddItem(0);
    record->GetCustomQuantityData("coins")->AddItem(0, 150);
    // A quantity of 0 is kept as a pair, which is why two pairs are expected after reading.
    record->GetCustomQuantityData("coins")->AddItem(3, 0);
    record->GetCustomQuantityData("incremental-speed")->AddItem(1, 4);
    record->SetNextLevelToPlay(ID::New(0, 3));
    // Set after the level results, because storing a win adds to the total and would change this
    // value.
    record->SetTotalScore(987.25f);
    record->SetFloat("audio:Music", 0.5f);
    // Too large for 32 bits, so it shows that the 64-bit values are stored whole.
    record->SetLong("auto gift progress", 1234567890123);
    record->SetString("name", "Zoë");

    const BinaryObjectData stored = BinaryObjectData::Of(record);
    const std::vector<uint8_t> head = {0x14, 8, 7, '_', 'l', 'e', 'v', 'e', 'l', 's'};
    // Makes sure there are enough bytes for the comparison below, which would otherwise read past
    // the end.
    ASSERT_GE(stored.data.Length(), static_cast<int32_t>(head.size()));
    EXPECT_TRUE(std::equal(head.begin(), head.end(), stored.data.begin()))
        << "an object of eight fields, the record's own first";

    const auto read = stored.GetObject<std::shared_ptr<Progress>>();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Levels().Count(), 3);
    std::shared_ptr<LevelResult> result;
    ASSERT_TRUE(read->TryGetLevelResult(ID::New(200, 1), result));
    EXPECT_EQ(result->score, 1.0f);
    ASSERT_TRUE(read->TryGetLevelResult(ID::New(0, 0), result));
    EXPECT_EQ(result->score, 12.5f);
    EXPECT_EQ(result->levelChallenge, 2);
    EXPECT_TRUE(result->completed);
    // A failed lookup clears the output, so the result found just before does not linger.
    EXPECT_FALSE(read->TryGetLevelResult(ID::New(0, 1), result));
    EXPECT_FALSE(result);

    // The default of -1 has no effect here, as the record was read back and does not have to be
    // made.
    const auto readSkins = read->GetItemSet("skins", -1);
    EXPECT_EQ(readSkins->OwnedItems(), (engine::List<int32_t>{2, 0}));
    EXPECT_EQ(readSkins->EquippedItem(), 2);
    EXPECT_EQ(read->GetCustomQuantityData("coins")->Item(0), 150);
    EXPECT_EQ(read->GetCustomQuantityData("coins")->Pairs().Count(), 2);
    EXPECT_EQ(read->GetCustomQuantityData("incremental-speed")->Item(1), 4);
    EXPECT_EQ(read->NextLevelToPlay(), ID::New(0, 3));
    EXPECT_EQ(read->TotalScore(), 987.25f);
    EXPECT_EQ(read->GetFloat("audio:Music", 0), 0.5f);
    EXPECT_EQ(read->GetLong("auto gift progress", 0), 1234567890123);
    EXPECT_EQ(read->GetString("name", ""), "Zoë");

    // Equal bytes show that neither values nor the order of entries changed on the way.
    EXPECT_EQ(BinaryObjectData::Of(read).data, stored.data) << "written again, the same bytes";
}

TEST_F(GameProgressTest, EveryStoredWinAddsItsWholeMergedScoreToTheTotal) {
    const ID id = ID::New(0, 4);
    progress.SetLevelResult(context.Get(), id, progress.MergeLevelResult(id, Result(10, 1, true)));
    // Merging (7, 3, lost) into the stored (10, 1, won) keeps the better of each part: 10, 3, won.
    // Storing that adds 10 again, so the total goes from 10 to 20.
    progress.SetLevelResult(context.Get(), id, progress.MergeLevelResult(id, Result(7, 3, false)));

    std::shared_ptr<LevelResult> stored;
    ASSERT_TRUE(progress.TryGetLevelResult(id, stored));
    EXPECT_EQ(stored->score, 10.0f) << "the best score";
    EXPECT_EQ(stored->levelChallenge, 3) << "the best tier";
    EXPECT_TRUE(stored->completed) << "won once is won";
    EXPECT_EQ(progress.TotalScore(), 20.0f) << "the merged score is added on every store";
    ASSERT_EQ(context->money.size(), 2u);
    EXPECT_EQ(context->money[1].eventName, "money");
    EXPECT_EQ(context->money[1].amount, 10.0f);
    EXPECT_EQ(context->money[1].source, "LevelEnd");

    // A negative amount is spending: 20 - 15 leaves 5, reported under the given source.
    progress.ChangeTotalScore(context.Get(), -15.0f, "shop");
    EXPECT_EQ(progress.TotalScore(), 5.0f);
    EXPECT_EQ(context->money.back().source, "shop");

    LevelResult merged;
    merged.Merge(nullptr);
    EXPECT_EQ(merged.score, 0.0f) << "merging none changes nothing";
}

TEST_F(GameProgressTest, ALevelResultOfAnotherTypeOrNoneIsRefusedBeforeAnythingIsStored) {
    // Adds nothing but a type of its own, so that a plain LevelResult is refused for its type and
    // not for its content.
    class RicherResult : public LevelResult {};
    GameProgress<RicherResult> richer;
    EXPECT_THROW(richer.SetLevelResult(context.Get(), ID::New(0, 0), Result(5, 0, true)),
                 engine::InvalidCastException);
    EXPECT_THROW(progress.SetLevelResult(context.Get(), ID::New(0, 0), nullptr),
                 engine::NullReferenceException);
    // The type check has to come before any change; otherwise a refused result could leave a
    // level, a score or a money event behind.
    EXPECT_EQ(richer.Levels().Count(), 0);
    EXPECT_EQ(richer.TotalScore(), 0.0f);
    EXPECT_TRUE(context->money.empty());

    richer.SetLevelResult(context.Get(), ID::New(0, 0),
                          richer.MergeLevelResult(ID::New(0, 0), Result(5, 0, true)));
    // MergeLevelResult takes a plain result and returns one of the record's own type, so going
    // through it makes the same input acceptable.
    EXPECT_EQ(richer.TotalScore(), 5.0f) << "the merged result is a record of the kept type";
}

// Walks along a chain of three levels. What counts is the predecessor's completed flag: no result
// and a lost result both leave the next level locked.
TEST_F(GameProgressTest, ALevelIsUnlockedWhenItsPredecessorWasWon) {
    const auto catalogue = shell_test::MakeCatalogue<BaseLevelSet>(
        {{ID::New(0, 0)}, {ID::New(0, 1)}, {ID::New(0, 2)}});
    EXPECT_TRUE(progress.IsUnlocked(*catalogue, ID::New(0, 0), *context)) << "no dependency";
    EXPECT_FALSE(progress.IsUnlocked(*catalogue, ID::New(0, 1), *context)) << "no result";
    progress.SetLevelResult(context.Get(), ID::New(0, 0), Result(1, 0, false));
    EXPECT_FALSE(progress.IsUnlocked(*catalogue, ID::New(0, 1), *context)) << "a lost result";
    // SetLevelResult replaces the entry, so the lost result becomes a won one without a merge.
    progress.SetLevelResult(context.Get(), ID::New(0, 0), Result(1, 0, true));
    EXPECT_TRUE(progress.IsUnlocked(*catalogue, ID::New(0, 1), *context));
    EXPECT_FALSE(progress.IsUnlocked(*catalogue, ID::New(0, 2), *context));
    // The switch on the context unlocks level 2 although level 1 still has no result.
    context->bypassLevelUnlocking = true;
    EXPECT_TRUE(progress.IsUnlocked(*catalogue, ID::New(0, 2), *context));
}

TEST_F(GameProgressTest, ResetForgetsEverythingAndTheNextLevelReadsUnset) {
    progress.SetLevelResult(context.Get(), ID::New(0, 0), Result(4, 1, true));
    progress.GetItemSet("skins", 1);
    progress.GetCustomQuantityData("coins")->AddItem(0, 3);
    progress.SetInt("key", 9);
    progress.SetNextLevelToPlay(ID::New(0, 5));
    progress.ResetAllData();
    EXPECT_EQ(progress.Levels().Count(), 0);
    EXPECT_EQ(progress.TotalScore(), 0.0f);
    // An unset id reads -1 in all four of its fields, so it cannot be taken for level 0.
    for (int field = 0; field < 4; ++field) EXPECT_EQ(progress.NextLevelToPlay()[field], -1);
    EXPECT_FALSE(progress.Has32BitValue("key"));
    // With a default of -1 a new record owns nothing; had the old one survived, it would still
    // hold item 1.
    EXPECT_EQ(progress.GetItemSet("skins", -1)->OwnedItems().Count(), 0) << "made anew";
    EXPECT_EQ(progress.GetCustomQuantityData("coins")->Item(0), 0);
}

TEST_F(GameProgressTest, OwnershipRecordsStartWithTheDefaultsAndNeverDuplicate) {
    // Neither a default item nor a default level above 0, so the new record starts empty with
    // nothing equipped.
    const auto none = MakeItemSet("hats", false, -1, {0, 0});
    const auto empty = progress.GetItemSet(*none);
    EXPECT_EQ(empty->OwnedItems().Count(), 0);
    EXPECT_EQ(empty->EquippedItem(), -1);

    // Item 1 comes first as the default item; items 2 and 3 follow for their levels 1 and 2, while
    // item 0 with level 0 is left out.
    const auto skins = MakeItemSet("skins", false, 1, {0, 0, 1, 2});
    const auto record = progress.GetItemSet(*skins);
    EXPECT_EQ(record->OwnedItems(), (engine::List<int32_t>{1, 2, 3}))
        << "the default item, then every item of default level 1 or more in key order";
    EXPECT_EQ(record->EquippedItem(), 1);
    EXPECT_EQ(progress.GetItemSet(*skins)->OwnedItems().Count(), 3) << "asked again";
    // False means the item was already owned and the list did not change.
    EXPECT_FALSE(record->AddItem(2));
    EXPECT_TRUE(record->AddItem(0));
    record->SetEquippedItem(7);
    EXPECT_EQ(record->EquippedItem(), 7) << "equipping does not check ownership";

    int32_t index = 0;
    context->GetGameObject()->SetActive(true);  // makes the save file and its record
    // GetEquippedItem looks in the context's record, so the item has to be equipped there and not
    // in the fixture's `progress`.
    context->GameProgressValue()->GetItemSet(*skins)->SetEquippedItem(2);
    EXPECT_EQ(skins->GetEquippedItem(*context, index), skins->items->Get(2));
    EXPECT_EQ(index, 2);
    context->GameProgressValue()->GetItemSet(*skins)->SetEquippedItem(9);
    // The set has items 0 to 3, so 9 finds none; the index output still reports the stored 9.
    EXPECT_EQ(skins->GetEquippedItem(*context, index), nullptr);
    EXPECT_EQ(index, 9);

    // Caught by hand because the message is checked too; FAIL covers the case that nothing is
    // thrown.
    try {
        progress.GetQuantityItemSet(*skins);
        FAIL() << "a non-stackable set has no quantities";
    } catch (const engine::ArgumentException& error) {
        EXPECT_STREQ(error.what(),
                     "Item set skins is NOT stackable. Use GetItemSet instead or change "
                     "stackable field to true.");
    }
}

TEST_F(GameProgressTest, QuantityRecordsSeedTheDefaultsOnlyWhenMade) {
    // Only defaults above 0 get a pair, so {5, 0, 2} makes two pairs, for items 0 and 2. Item 1
    // has none and reads as 0.
    const auto coins = MakeItemSet("coins", true, -1, {5, 0, 2});
    const auto record = progress.GetQuantityItemSet(*coins);
    EXPECT_EQ(record->Item(0), 5);
    EXPECT_EQ(record->Item(1), 0);
    EXPECT_EQ(record->Item(2), 2);
    EXPECT_EQ(record->Pairs().Count(), 2);

    // The pair stays in the record at 0. As the record exists, asking for it again does not add
    // the defaults a second time.
    record->AddItem(0, -5);
    EXPECT_EQ(progress.GetQuantityItemSet(*coins)->Item(0), 0) << "spent defaults stay spent";
    // Returns the new quantity, not the amount added; an item without a pair starts from 0.
    EXPECT_EQ(record->AddItem(4, 5), 5);
    EXPECT_EQ(record->AddItem(4, -5), 0);
    record->SetItem(2, 9);
    int32_t quantity = 0;
    // IndexOf gives the position among the pairs, not the key: with keys 0, 2, 4 in that order,
    // key 2 is at position 1.
    EXPECT_EQ(record->IndexOf(2, quantity), 1) << "replaced in place";
    EXPECT_EQ(quantity, 9);
    EXPECT_EQ(record->IndexOf(8, quantity), -1);
    // A key that is not found also resets the quantity output, which still held 9.
    EXPECT_EQ(quantity, 0);

    std::vector<int32_t> held;
    // The pairs are now 0:0, 2:9 and 4:0, so only key 2 is visited.
    for (auto e = record->GetQuantityEnumerator(); e.MoveNext();) held.push_back(e.Current().key);
    EXPECT_EQ(held, (std::vector<int32_t>{2})) << "pairs at 0 or less are skipped";

    bool freshNew = false;
    // The flag reports whether this call made the record: "coins" was there already, "upgrades"
    // was not.
    progress.GetCustomItemsetData("coins", freshNew);
    EXPECT_FALSE(freshNew);
    progress.GetCustomItemsetData("upgrades", freshNew);
    EXPECT_TRUE(freshNew);

    // The counterpart of the check on skins: a stackable set asked for ownership is refused, and
    // the message names the set and the call to use.
    try {
        progress.GetItemSet(*coins);
        FAIL() << "a stackable set has no ownership record";
    } catch (const engine::ArgumentException& error) {
        EXPECT_STREQ(error.what(),
                     "Item set coins is stackable. Use GetQuantityItemSet instead or change "
                     "stackable field to false.");
    }
}
