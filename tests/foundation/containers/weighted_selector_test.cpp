/*
 * Checks the choice of an index with a chance in proportion to its weight. With adds weights in
 * order, IndexAt maps a point on the running sum to an index, and SelectNext passes it a random
 * point between zero and the total. Testing IndexAt directly keeps the edge cases free of
 * randomness.
 */
#include "foundation/containers/weighted_selector.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/random.h"

namespace {

WeightedSelector With(const std::vector<float>& weights) {
    WeightedSelector selector;
    for (float w : weights) selector.AddWeight(w);
    return selector;
}

}  // namespace

TEST(WeightedSelector, IndexAtAnswersTheFirstIndexWhoseRunningSumReachesThePoint) {
    // Weights 1, 1, 2 have running sums 1, 2, 4. Point 1.5 is first reached by the sum 2, so the
    // answer is index 1; a point equal to a sum belongs to that sum's index. A point above the
    // total gives the number of weights, which is one past the last index.
    const struct {
        std::vector<float> weights;
        float point;
        int index;
    } cases[] = {
        {{1, 1, 2}, 0.0f, 0},
        {{1, 1, 2}, 0.5f, 0},
        {{1, 1, 2}, 1.0f, 0},
        {{1, 1, 2}, 1.5f, 1},
        {{1, 1, 2}, 2.0f, 1},
        {{1, 1, 2}, 2.5f, 2},
        {{1, 1, 2}, 4.0f, 2},
        {{1, 0, 1}, 1.0f, 0},
        {{1, 0, 1}, 1.5f, 2},
        // A zero weight never wins while the total is positive.
        {{0, 2}, 0.0f, 1},
        {{0, 0, 3, 0}, 0.0f, 2},
        // No positive weight, no weights, a point above the total.
        {{0, 0, 0}, 0.0f, 0},
        {{}, 0.0f, 0},
        {{1, 1, 2}, 5.0f, 3},
    };
    for (const auto& c : cases) {
        const WeightedSelector selector = With(c.weights);
        EXPECT_EQ(selector.IndexAt(c.point), c.index)
            << c.weights.size() << " weights, point " << c.point;
    }
}

TEST(WeightedSelector, SelectNextDrawsOnceFromTheSharedGeneratorOverTheClosedTotal) {
    WeightedSelector selector = With({0, 1, 0, 3});
    std::set<int> picked;
    for (int seed = 1; seed <= 200; ++seed) {
        engine::Random::InitState(seed);
        // A generator with the same seed predicts the draw, and equal states afterwards show that
        // SelectNext advanced the shared one by the same amount.
        engine::RandomGenerator same(seed);
        const int expected = selector.IndexAt(same.Range(0.0f, selector.TotalWeight()));
        const int index = selector.SelectNext();
        EXPECT_EQ(index, expected) << seed;
        EXPECT_EQ(engine::Random::GetState(), same.GetState()) << seed;
        picked.insert(index);
    }
    EXPECT_EQ(picked, (std::set<int>{1, 3}));

    engine::Random::InitState(7);
    engine::RandomGenerator same(7);
    same.NextUInt();
    EXPECT_EQ(WeightedSelector().SelectNext(), 0);
    EXPECT_EQ(engine::Random::GetState(), same.GetState()) << "one draw without weights";
}

TEST(WeightedSelector, TotalsAreSingleSumsInOrderAndResetForgetsThem) {
    // Above 2^24 = 16777216 floats are 2 apart, so adding 1 rounds back to the same sum. Adding
    // the ones first would give 16777218.
    WeightedSelector selector = With({16777216.0f, 1.0f, 1.0f});
    EXPECT_EQ(selector.TotalWeight(), 16777216.0f) << "each 1 is lost to single precision";
    EXPECT_EQ(selector.IndexAt(selector.TotalWeight()), 0);

    selector.Reset();
    EXPECT_EQ(selector.TotalWeight(), 0.0f);
    selector.AddWeight(0.0f);
    selector.AddWeight(2.0f);
    EXPECT_EQ(selector.TotalWeight(), 2.0f);
    EXPECT_EQ(selector.IndexAt(1.0f), 1);
    EXPECT_EQ(selector.IndexAt(2.5f), 2) << "only the two new weights count";
}
