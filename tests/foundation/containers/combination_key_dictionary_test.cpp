/*
 * The dictionary stores values under combinations of keys, and these tests cover look-up, hashing,
 * the reuse of key sets and the life of a key builder. A builder from NewKey collects keys and is
 * then used up by Add, by Dispose or by a TryGet told to hand its set back. Sets handed back go to
 * a cache from which later builders draw.
 */
#include "foundation/containers/combination_key_dictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Dictionary = CombinationKeyDictionary<int, int>;

Dictionary::Key KeyOf(Dictionary& dic, const std::vector<int>& keys) {
    Dictionary::Key key = dic.NewKey();
    for (int k : keys) key.AddKey(k);
    return key;
}

// Returns the stored set objects themselves, not copies, so that tests can tell by pointer whether
// a set was reused.
std::vector<std::shared_ptr<const Dictionary::KeySet>> StoredSets(const Dictionary& dic) {
    std::vector<std::shared_ptr<const Dictionary::KeySet>> sets;
    auto e = dic.GetEnumerator();
    while (e.MoveNext()) sets.push_back(e.Current().key);
    return sets;
}

}  // namespace

// Keys form a set, so {1, 2, 2} finds the entry of {1, 2}, and the empty combination is a valid
// key. A miss must overwrite the -1 in value with 0.
TEST(CombinationKeyDictionary, ACombinationIsFoundWhateverTheOrderOfItsKeys) {
    Dictionary dic;
    KeyOf(dic, {1, 2, 3}).Add(10);
    KeyOf(dic, {1, 2}).Add(20);
    KeyOf(dic, {}).Add(30);
    const struct {
        std::vector<int> keys;
        bool found;
        int value;
    } cases[] = {
        {{3, 1, 2}, true, 10}, {{2, 1}, true, 20}, {{1, 2, 2}, true, 20},
        {{1, 3}, false, 0},    {{}, true, 30},     {{1}, false, 0},
    };
    for (const auto& c : cases) {
        int value = -1;
        EXPECT_EQ(KeyOf(dic, c.keys).TryGet(value, true), c.found) << c.keys.size();
        EXPECT_EQ(value, c.value) << c.keys.size();
    }
    EXPECT_EQ(dic.Count(), 3);

    auto chained = dic.NewKey().AddKey(2).AddKey(1);
    int value = 0;
    // Passing false keeps the builder alive, which is why it can still be disposed below.
    EXPECT_TRUE(chained.TryGet(value, false));
    EXPECT_EQ(value, 20);
    chained.Dispose();
    EXPECT_EQ(dic.Count(), 3) << "handing back a look-up key stores nothing";
}

// Summing squares makes the hash independent of order: 1 + 4 = 5. In 32 bits 65536 squared is 2^32
// and wraps to 0, and 46341 squared is 2147488281, which is 4633 above 2^31.
TEST(CombinationKeyDictionary, TheSetHashIsTheWrappingSumOfSquaredKeyHashes) {
    const struct {
        Dictionary::KeySet keys;
        int32_t hash;
    } cases[] = {
        {{}, 0}, {{1, 2}, 5}, {{-3}, 9}, {{65536}, 0}, {{46341}, INT32_MIN + 4633},
    };
    for (const auto& c : cases) EXPECT_EQ(Dictionary::GetHashCode(c.keys), c.hash) << c.hash;
    EXPECT_TRUE(Dictionary::Equals({1, 2}, {2, 1}));
    EXPECT_FALSE(Dictionary::Equals({1, 2}, {1, 3}));
    EXPECT_FALSE(Dictionary::Equals({1, 2}, {1, 2, 3}));
}

TEST(CombinationKeyDictionary, HandedBackAndClearedSetsAreReusedEmptied) {
    Dictionary dic;
    KeyOf(dic, {1, 2}).Add(7);
    // Holding this pointer keeps the set alive after the dictionary lets go of it, so a new set
    // cannot get the same address and the comparisons below are reliable.
    const auto stored = StoredSets(dic).at(0);
    dic.Clear(true);
    EXPECT_EQ(dic.Count(), 0);

    auto probe = KeyOf(dic, {8});  // takes the recycled set, emptied
    int value = -1;
    EXPECT_FALSE(probe.TryGet(value, true));
    EXPECT_EQ(value, 0);
    KeyOf(dic, {9}).Add(1);  // the set handed back by TryGet
    EXPECT_EQ(StoredSets(dic).at(0), stored);
    EXPECT_EQ(*stored, (Dictionary::KeySet{9}));

    dic.Clear(false);
    KeyOf(dic, {5}).Add(2);
    EXPECT_NE(StoredSets(dic).at(0), stored) << "without recycling the cache stays empty";
}

TEST(CombinationKeyDictionary, AStoredCombinationIsRefusedTwiceAndABuilderIsUsedUpOnce) {
    Dictionary dic;
    KeyOf(dic, {1, 2}).Add(7);
    // The same combination in another order is a duplicate: Add throws and the count stays at 1.
    auto again = KeyOf(dic, {2, 1});
    EXPECT_THROW(again.Add(8), engine::ArgumentException);
    EXPECT_EQ(dic.Count(), 1);
    int value = 0;
    EXPECT_TRUE(again.TryGet(value, false)) << "a refused builder keeps its set";
    EXPECT_EQ(value, 7);

    auto stored = KeyOf(dic, {3});
    stored.Add(9);
    auto disposed = KeyOf(dic, {4});
    disposed.Dispose();
    auto looked = KeyOf(dic, {5});
    (void)looked.TryGet(value, true);  // hands its set back
    // Whichever way a builder was used up, each of its operations must throw. Otherwise AddKey(1)
    // on the first one could alter the set {3} that is now a key in the dictionary.
    for (auto* used : {&stored, &disposed, &looked}) {
        EXPECT_THROW(used->AddKey(1), engine::ObjectDisposedException);
        EXPECT_THROW(used->Dispose(), engine::ObjectDisposedException);
        EXPECT_THROW((void)used->TryGet(value, false), engine::ObjectDisposedException);
        EXPECT_THROW(used->Add(1), engine::ObjectDisposedException);
    }
    EXPECT_EQ(*StoredSets(dic).at(1), (Dictionary::KeySet{3})) << "the stored set is untouched";
}
