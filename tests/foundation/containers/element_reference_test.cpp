/*
 * Checks that an ElementReference holds -1 until given a key, converts implicitly to and from
 * int32_t, and can be an AutoIndexedMap element found by value.
 */
#include "foundation/containers/element_reference.h"

#include <gtest/gtest.h>

#include "foundation/containers/auto_indexed_map.h"

TEST(ElementReference, NamesNoElementByDefaultAndConvertsFromAndToItsKey) {
    EXPECT_EQ(ElementReference().id, -1);
    const ElementReference parent = 4;
    EXPECT_EQ(parent.id, 4);
    const int32_t key = parent;
    EXPECT_EQ(key, 4);
    EXPECT_TRUE(parent == ElementReference(4));
    EXPECT_TRUE(parent == 4);

    AutoIndexedMap<ElementReference> map;
    map.AddElement(7);
    map.AddElement(parent);
    EXPECT_EQ(map.KeyOf(4), 1);
}
