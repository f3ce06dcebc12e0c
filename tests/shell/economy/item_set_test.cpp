/*
 * Checks the arithmetic and the fallbacks of a single item, without a level or saved progress. The
 * cost cases run a level through growth, the cap, rounding and the limits of int32_t, in one table
 * of items and expected costs. The second test fills one item step by step, so each assertion
 * depends on the fields set before it and the order of the steps matters.
 */
#include "shell/economy/item_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/test_world.h"

namespace {

// An infinite `costMax` by default means that only the case passing a fourth argument is capped.
ItemSet::Item Priced(int32_t cost, float increase, float geometric,
                     float costMax = std::numeric_limits<float>::infinity()) {
    ItemSet::Item item;
    item.cost = cost;
    item.costIncreaseForLevel = increase;
    item.geometricCostIncreaseForLevel = geometric;
    item.costMax = costMax;
    return item;
}

}  // namespace

// Without a geometric factor the cost is base plus increase times level, 10 + 5 x 3 = 25; with one
// it is base times factor to the level. The cap applies after growth, so 10 x 2^10 = 10240 becomes
// 50. Results outside int32_t stop at its limits, and NaN gives 0.
TEST(ItemSetItem, CostGrowsWithTheLevelAndRoundsHalvesToEven) {
    const struct {
        ItemSet::Item item;
        int32_t level;
        int32_t cost;
    } cases[] = {
        {Priced(10, 5, 0), 3, 25},  // linear without a geometric factor
        {Priced(10, 5, 0), 0, 10},
        {Priced(10, 0, 2), 3, 80},       // 10 x 2^3
        {Priced(12, 0.5f, 0), 1, 12},    // 12.5: halves go to the even neighbour
        {Priced(13, 0.5f, 0), 1, 14},    // 13.5
        {Priced(10, 0, 2, 50), 10, 50},  // capped
        {Priced(1, 0, 10), 20, std::numeric_limits<int32_t>::max()},  // beyond the range
        {Priced(-1, 0, 10), 20, std::numeric_limits<int32_t>::min()},
        {Priced(0, 0.1f, 0), 3, 0},  // 0.3 in single precision
        {Priced(100, 0, 1.5f), 2, 225},
        {Priced(1, std::nanf(""), 0), 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.item.GetCost(c.level), c.cost)
            << c.item.cost << " + " << c.item.costIncreaseForLevel << " at level " << c.level;
}

TEST(ItemSetItem, ValuesAndTextFallBackInOrder) {
    engine::TestWorld world;
    ItemSet::Item item;
    EXPECT_EQ(item.GetValueSafe(0, 7.0f), 7.0f) << "no values";
    item.values = engine::Array<float>{1.0f, 2.0f};
    EXPECT_EQ(item.GetValueSafe(1, 7.0f), 2.0f);
    // Two values make index 2 the first one past the end, which returns the fallback instead of
    // throwing.
    EXPECT_EQ(item.GetValueSafe(2, 7.0f), 7.0f);

    // Text is looked for in the name, then the sprite, then the first content; the fields are
    // filled from the last choice to the first, so each new one must win.
    EXPECT_EQ(item.ToString(), "null");
    auto crate = engine::Object::Create<engine::Object>();
    crate->SetName("crate");
    item.contents = engine::Array<engine::Ref<engine::Object>>{crate};
    EXPECT_EQ(item.ToString(), "crate");
    item.sprite = engine::Sprite::Create(engine::Rect(0, 0, 4, 4));
    item.sprite->SetName("icon");
    EXPECT_EQ(item.ToString(), "icon");
    item.name = "Red cap";
    EXPECT_EQ(item.ToString(), "Red cap");
}
