/*
 * Round-trips two containers through BinaryObjectData and checks that state behind the visible
 * elements, such as spare slots and freed keys, comes back too. Both tests pin the stored field
 * names in order, then write a shared_ptr, read it back and inspect the copy.
 */
#include <gtest/gtest.h>

#include "foundation/containers/auto_indexed_map.h"
#include "foundation/containers/exposed_list.h"
#include "foundation/serialization/binary_object_data.h"

namespace {

struct Point {
    float x = 0;
    REFLECT_STRUCT(Point, x)
};

// A stored list type derived from the exposed list.
class PointList : public ExposedList<Point> {
public:
    REFLECT_DERIVED(PointList, ExposedList<Point>)
};

std::vector<std::string> StoredNames(const engine::Type& type) {
    std::vector<std::string> names;
    for (const auto& f : *type.StoredFields()) names.push_back(f.field->Name());
    return names;
}

}  // namespace

TEST(StoredContainers, ExposedListStoresCountArrayAndSweepTimeOnlyThroughADerivedType) {
    // The bare list type reports a null field list and is written as a single 0x00 byte.
    // StoredNames dereferences that pointer, so it may only be given a type that has a list.
    EXPECT_EQ(engine::TypeOf<ExposedList<Point>>().StoredFields(), nullptr);
    EXPECT_EQ(BinaryObjectData::Of(std::make_shared<ExposedList<Point>>()).data,
              (engine::Array<uint8_t>{0x00}));
    EXPECT_EQ(StoredNames(engine::TypeOf<PointList>()),
              (std::vector<std::string>{"_count", "array", "lastSweepTime"}));

    auto list = std::make_shared<PointList>();
    list->Add({1.0f});
    list->Add({2.0f});
    list->RemoveLastFast();  // a stale slot beyond the count is stored too
    list->lastSweepTime = 3.5f;
    const auto read = BinaryObjectData::Of(list).GetObject<std::shared_ptr<PointList>>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Count(), 1);
    // Two adds leave an array of 4 slots and the removal lowers only the count, so slot 1 still
    // holds 2.0.
    EXPECT_EQ(read->array.Length(), 4);
    EXPECT_EQ(read->array[1].x, 2.0f);
    EXPECT_EQ(read->lastSweepTime, 3.5f);
}

TEST(StoredContainers, AutoIndexedMapKeepsItsFreeKeys) {
    EXPECT_EQ(StoredNames(engine::TypeOf<AutoIndexedMap<int32_t>>()),
              (std::vector<std::string>{"_elements", "_existences", "_nextIndex", "_count"}));
    auto map = std::make_shared<AutoIndexedMap<std::string>>();
    map->AddElement("a");
    map->AddElement("b");
    map->AddElement("c");
    map->RemoveElement(1);
    const auto read =
        BinaryObjectData::Of(map).GetObject<std::shared_ptr<AutoIndexedMap<std::string>>>();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Capacity(), 3);
    EXPECT_EQ(read->Count(), 2);
    EXPECT_FALSE(read->ContainsKey(1));
    EXPECT_EQ((*read)[2], "c");
    // The copy hands out the freed key 1 again instead of growing to key 3, which needs the key
    // bookkeeping restored along with the elements.
    EXPECT_EQ(read->AddElement("d"), 1);
}

REFLECT_DEFINE(Point)
REFLECT_DEFINE(PointList)
