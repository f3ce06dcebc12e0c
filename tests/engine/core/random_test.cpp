/*
 * Checks that the shared generator replays a sequence from a seed or a saved state, and that
 * ranges drawn from a separate generator obey their bounds.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Random, SeedAndStateReplayTheSameSequence) {
    engine::Random::InitState(42);
    std::vector<float> first;
    for (int i = 0; i < 5; ++i) first.push_back(engine::Random::Value());
    engine::Random::InitState(42);
    // The state is taken before the first draw, so restoring it later rewinds to first[0].
    const auto state = engine::Random::GetState();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(engine::Random::Value(), first[i]);
    engine::Random::SetState(state);
    EXPECT_EQ(engine::Random::Value(), first[0]);
}

TEST(Random, RangesFollowTheEngineBounds) {
    engine::RandomGenerator rng(7);
    bool sawMin = false;
    for (int i = 0; i < 10000; ++i) {
        const int v = rng.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3) << "the int range excludes its maximum";
        // Reversed bounds still exclude the second one, so 5 and 2 give 3, 4 or 5.
        const int w = rng.Range(5, 2);
        ASSERT_GT(w, 2);
        ASSERT_LE(w, 5);
        const float f = rng.Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
        sawMin |= v == 0;
    }
    EXPECT_TRUE(sawMin);
    EXPECT_EQ(rng.Range(4, 4), 4);
    EXPECT_EQ(rng.Range(3.0f, 3.0f), 3.0f);
}
