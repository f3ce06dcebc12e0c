/*
 * Checks a keyed store of progress values that keeps 32-bit values, 64-bit values and byte blocks
 * in three separate maps. The tests write through the typed setters, then read back directly or
 * after a pass through the binary serializer, and some compare the serialized bytes themselves.
 * Two properties run through them: a value's bits must come back unchanged, and a map that was
 * never written is stored differently from one that was emptied.
 */
#include "foundation/serialization/base_game_progress.h"

#include <gtest/gtest.h>

#include <bit>

#include "foundation/serialization/binary_object_data.h"

namespace {

// Serializes and loads again, so the checks on the result see only what the bytes carry.
std::shared_ptr<BaseGameProgress> RoundTrip(const std::shared_ptr<BaseGameProgress>& store) {
    return BinaryObjectData::Of(store).GetObject<std::shared_ptr<BaseGameProgress>>();
}

}  // namespace

// Reading a missing key returns the caller's default and does not create a map, as the bytes at
// the end show. They hold a record tag (0x14), the count 3, and then for each map its name length,
// its name and the tag 0.
TEST(BaseGameProgress, ANewStoreAnswersDefaults) {
    BaseGameProgress store;
    EXPECT_EQ(store.GetFloat("k", 2.5f), 2.5f);
    EXPECT_EQ(store.GetInt("k", -3), -3);
    EXPECT_TRUE(store.GetBool("k", true));
    EXPECT_FALSE(store.GetBool("k", false));
    EXPECT_EQ(store.GetLong("k", 7), 7);
    EXPECT_EQ(store.GetBytes("k"), nullptr);
    EXPECT_EQ(store.GetString("k", "d"), "d");
    EXPECT_FALSE(store.Has32BitValue("k"));
    EXPECT_FALSE(store.HasBytes("k"));
    EXPECT_FALSE(store.RemoveValue("k"));
    EXPECT_FALSE(store.RemoveBytes("k"));
    // Maps never written are stored absent (tag 0).
    EXPECT_EQ(BinaryObjectData::Of(std::make_shared<BaseGameProgress>()).data,
              (engine::Array<uint8_t>{
                  0x14, 0x03, 17,  '_', 'g', 'e',  'n', 'e', 'r', 'a',  'l', 'U', 's', 'e', 'V',
                  'a',  'l',  'u', 'e', 's', 0x00, 17,  '_', 'g', 'e',  'n', 'e', 'r', 'a', 'l',
                  'U',  's',  'e', '6', '4', 'B',  'i', 't', 's', 0x00, 16,  '_', 'g', 'e', 'n',
                  'e',  'r',  'a', 'l', 'U', 's',  'e', 'B', 'y', 't',  'e', 's', 0x00}));
}

TEST(BaseGameProgress, BitPatternsSurviveAStoreAndALoad) {
    auto store = std::make_shared<BaseGameProgress>();
    // Several of these are not-a-number patterns when seen as floats: -8388607 is 0xFF800001, for
    // instance. Handling them as numbers instead of bits could change them.
    const int32_t ints[] = {-1, -8388607, INT32_MIN, 0x7FC00001, 0x7F800001, 12345};
    for (int32_t v : ints) store->SetInt("i" + std::to_string(v), v);
    // The same for 64 bits: the third and fourth values are not-a-number patterns of a double.
    const int64_t longs[] = {-1, INT64_MIN, 0x7FF0000000000001, 0x7FF8000000000001, 42};
    for (int64_t v : longs) store->SetLong("l" + std::to_string(v), v);
    store->SetFloat("f", 0.5f);
    store->SetBytes("b", engine::Array<uint8_t>{1, 2, 3});

    const auto loaded = RoundTrip(store);
    for (int32_t v : ints) EXPECT_EQ(loaded->GetInt("i" + std::to_string(v), 0), v) << v;
    for (int64_t v : longs) EXPECT_EQ(loaded->GetLong("l" + std::to_string(v), 0), v) << v;
    EXPECT_EQ(loaded->GetFloat("f", 0), 0.5f);
    EXPECT_TRUE(loaded->GetBool("i-1", false));  // a non-zero pattern (here not-a-number) is true
    ASSERT_NE(loaded->GetBytes("b"), nullptr);
    EXPECT_EQ(*loaded->GetBytes("b"), (engine::Array<uint8_t>{1, 2, 3}));
}

// A later write under the same key replaces the earlier value whatever its kind, and a read takes
// the stored bits as the kind asked for.
TEST(BaseGameProgress, KindsShareTheThirtyTwoBitMap) {
    BaseGameProgress store;
    store.SetInt("k", 0);
    // The stored zero answers false although the default is true, so the default serves missing
    // keys only.
    EXPECT_FALSE(store.GetBool("k", true));
    store.SetFloat("k", 0.5f);
    EXPECT_TRUE(store.GetBool("k", false));
    // The bits are reinterpreted, not converted: 0.5f is 0x3F000000, so the integer read is
    // 1056964608 and not 0.
    EXPECT_EQ(store.GetInt("k", 0), std::bit_cast<int32_t>(0.5f));
    store.SetBool("k", true);
    // True is stored as the float 1.0, not as the integer 1.
    EXPECT_EQ(store.GetFloat("k", 0), 1.0f);
    // 64-bit values and byte blocks are separate entries under the same key.
    store.SetLong("k", 9);
    store.SetString("k", "x");
    EXPECT_EQ(store.GetFloat("k", 0), 1.0f);
    // Removes the 32-bit entry alone; the long and the byte block under this key are still found
    // below.
    EXPECT_TRUE(store.RemoveValue("k"));
    EXPECT_FALSE(store.Has32BitValue("k"));
    EXPECT_EQ(store.GetLong("k", 0), 9);
    EXPECT_TRUE(store.HasBytes("k"));
    EXPECT_TRUE(store.RemoveBytes("k"));
    EXPECT_FALSE(store.HasBytes("k"));
}

TEST(BaseGameProgress, StringsAreUtf16LittleEndian) {
    BaseGameProgress store;
    store.SetString("s", "ab");
    EXPECT_EQ(*store.GetBytes("s"), (engine::Array<uint8_t>{0x61, 0x00, 0x62, 0x00}));
    // Low bytes come first: 0x0041 is A and 0x00E9 is an accented e. The pair 0xD83D, 0xDE00 joins
    // into U+1F600, which takes four bytes in UTF-8.
    store.SetBytes("raw", engine::Array<uint8_t>{0x41, 0x00, 0xE9, 0x00, 0x3D, 0xD8, 0x00, 0xDE});
    EXPECT_EQ(store.GetString("raw", ""), "A\xC3\xA9\xF0\x9F\x98\x80");
    store.SetString("round", "h\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(store.GetString("round", ""), "h\xC3\xA9 \xF0\x9F\x98\x80");
    // Damaged text decodes with replacement characters instead of failing.
    store.SetBytes("odd", engine::Array<uint8_t>{0x41, 0x00, 0x00, 0xD8, 0x42});
    EXPECT_EQ(store.GetString("odd", ""), "A\xEF\xBF\xBD\xEF\xBF\xBD");
    // The stored array is returned itself, so changes through it stay.
    (*store.GetBytes("s"))[0] = 0x63;
    // Only the low byte of the first unit was changed, from 0x61 to 0x63, so "ab" now reads as
    // "cb".
    EXPECT_EQ(store.GetString("s", ""), "cb");
}

TEST(BaseGameProgress, ResetKeepsTheMapsEmpty) {
    auto store = std::make_shared<BaseGameProgress>();
    store->SetInt("a", 1);
    store->SetLong("b", 2);
    store->ResetAllData();
    EXPECT_FALSE(store->Has32BitValue("a"));
    const auto bytes = BinaryObjectData::Of(store).data;
    // Two empty dictionaries (tag 22, count 0) and the never-written byte map (tag 0).
    const auto loaded = RoundTrip(store);
    EXPECT_EQ(loaded->GetLong("b", 5), 5);
    // Writing the loaded store again gives the same bytes, so the difference between an empty and
    // an absent map survives loading.
    EXPECT_EQ(BinaryObjectData::Of(loaded).data, bytes);
    // Two header bytes, one length byte and the 17 letters of the first name fill positions 0 to
    // 19. The first map's tag is therefore at 20 and its count at 21.
    EXPECT_EQ(bytes[20], 0x16);
    EXPECT_EQ(bytes[21], 0x00);
}

TEST(BaseGameProgress, RecordLinesAreSortedWhateverTheWritingOrder) {
    BaseGameProgress first, second;
    first.SetInt("b", -1);
    first.SetLong("a", 1);
    first.SetString("z", "A");
    first.SetInt("a", 2);
    second.SetInt("a", 2);
    second.SetString("z", "A");
    second.SetLong("a", 1);
    second.SetInt("b", -1);
    // A line holds the kind, the key and the bits in hexadecimal: 8 digits for 32-bit values, so
    // -1 is ffffffff, and 16 for 64-bit ones. Byte blocks keep their stored order, so "A" in
    // UTF-16 becomes 4100.
    const std::vector<std::string> lines = {"b z 4100", "i a 00000002", "i b ffffffff",
                                            "l a 0000000000000001"};
    EXPECT_EQ(first.SortedRecordLines(), lines);
    EXPECT_EQ(second.SortedRecordLines(), lines);
    EXPECT_TRUE(BaseGameProgress().SortedRecordLines().empty());
}
