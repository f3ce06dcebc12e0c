/*
 * Checks the refresh rate in the static screen state, which is reset first and last so that no
 * value passes between tests.
 */
#include "engine/core/screen.h"

#include <gtest/gtest.h>

#include "engine/base/errors.h"

TEST(Screen, RefreshRateIsSixtyUntilSetAndZeroStandsForUnknown) {
    engine::Screen::Reset();
    EXPECT_EQ(engine::Screen::RefreshRate(), 60);
    engine::Screen::SetRefreshRate(120);
    EXPECT_EQ(engine::Screen::RefreshRate(), 120);
    engine::Screen::SetRefreshRate(0);
    EXPECT_EQ(engine::Screen::RefreshRate(), 0);
    EXPECT_THROW(engine::Screen::SetRefreshRate(-1), engine::ArgumentException);
    // The refused -1 leaves the earlier 0 in place.
    EXPECT_EQ(engine::Screen::RefreshRate(), 0);
    engine::Screen::Reset();
    EXPECT_EQ(engine::Screen::RefreshRate(), 60);
}
