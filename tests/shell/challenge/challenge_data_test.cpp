// The weekly timetable: which levels are open at which second of the week, the time left of an
// interval, intervals it refuses, and the local week of a moment.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/base/errors.h"
#include "engine/core/test_world.h"
#include "engine/core/time.h"
#include "shell/challenge/challenge_data.h"
#include "shell/challenge/challenge_list_ui.h"

namespace {

using engine::Ref;
using Open = std::vector<int32_t>;

// Seconds count from Sunday 00:00, so Monday 10:00 is 34 hours: 34 * 3,600 = 122,400.
constexpr int32_t kMonday10 = 122'400;  // Monday 10:00
constexpr int32_t kWeek = 604'800;

// Each interval is a start second and a duration, not an end: {100, 50} is open from 100 to 149.
ChallengeData::Level LevelOf(std::initializer_list<ChallengeData::Interval> intervals,
                             int32_t id = 0) {
    ChallengeData::Level level;
    level.intervals = engine::Array<ChallengeData::Interval>(intervals);
    level.level = ALevelSet::ID(id);
    return level;
}

Ref<ChallengeData> Timetable(std::initializer_list<ChallengeData::Level> levels) {
    auto data = engine::Object::Create<ChallengeData>();
    data->levels = engine::Array<ChallengeData::Level>(levels);
    // Comes after the levels are filled in, since it builds the lookup from them. It throws when a
    // level's intervals are out of order.
    data->UpdateInternalStructure();
    return data;
}

TEST(ChallengeTimetable, ALevelIsOpenFromItsStartSecondUpToItsEndSecond) {
    engine::TestWorld world;
    // Level 0 ends at 122,400 + 7,200 = 129,600, a second at which it is already closed. Level 2
    // runs from 604,700 to 605,700. Times are not wrapped at the week's end: its last 900 seconds
    // are found only by asking past kWeek, and second 0 opens level 1 alone.
    const auto data = Timetable({
        LevelOf({{kMonday10, 7'200}}),    // 0: Monday 10:00 to 12:00
        LevelOf({{0, 3'600}}),            // 1: the first hour of the week
        LevelOf({{kWeek - 100, 1'000}}),  // 2: past the week's end
    });
    const struct {
        int32_t time;
        Open open;
    } cases[] = {
        {-1, {}},
        {0, {1}},
        {3'599, {1}},
        {3'600, {}},
        {kMonday10 - 1, {}},
        {kMonday10, {0}},
        {kMonday10 + 7'199, {0}},
        {kMonday10 + 7'200, {}},
        {kWeek - 101, {}},
        {kWeek - 100, {2}},
        {kWeek - 1, {2}},
        {kWeek + 899, {2}},
        {kWeek + 900, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(data->GetActiveLevels(c.time), c.open) << c.time;
}

TEST(ChallengeTimetable, LevelsOfOneIntervalShareOneCombination) {
    engine::TestWorld world;
    // Levels 0 and 1 run from 100 to 150 and level 2 from 120 to 220, so the open set changes at
    // 100, 120, 150 and 220, the last time to the empty set.
    const auto data =
        Timetable({LevelOf({{100, 50}}), LevelOf({{100, 50}}), LevelOf({{120, 100}})});
    EXPECT_EQ(data->GetActiveLevels(100), (Open{0, 1}));
    EXPECT_EQ(data->GetActiveLevels(130), (Open{0, 1, 2}));
    EXPECT_EQ(data->GetActiveLevels(150), (Open{2}));
    EXPECT_EQ(data->CombinationCount(), 4) << "{0, 1}, {0, 1, 2}, {2} and the empty one";
    // The first two endpoints are the starts of levels 0 and 1, both at 100, and must lead to the
    // same set.
    EXPECT_EQ(data->Endpoints().array[0].combinationIndex,
              data->Endpoints().array[1].combinationIndex);
}

TEST(ChallengeTimetable, TouchingIntervalsAreAcceptedWhateverTheirLevels) {
    engine::TestWorld world;
    for (int round = 0; round < 3; ++round) {  // every build orders them the same way
        // Second 200 is both an end and a start of level 0, which must stay open across it. Second
        // 300 hands over from level 0 to level 1 with no gap and no shared second.
        const auto data = Timetable({LevelOf({{100, 100}, {200, 100}}), LevelOf({{300, 10}})});
        EXPECT_EQ(data->GetActiveLevels(199), (Open{0}));
        EXPECT_EQ(data->GetActiveLevels(200), (Open{0}));
        EXPECT_EQ(data->GetActiveLevels(299), (Open{0}));
        EXPECT_EQ(data->GetActiveLevels(300), (Open{1})) << "one ends as the other starts";
    }
}

TEST(ChallengeTimetable, IntervalsItCannotOrderAreRefusedAndOpenNothing) {
    engine::TestWorld world;
    const struct {
        const char* what;
        std::vector<ChallengeData::Interval> intervals;
    } cases[] = {
        {"overlapping", {{100, 100}, {150, 100}}},
        {"out of order", {{200, 10}, {100, 10}}},
        {"a negative duration", {{100, -10}}},
    };
    for (const auto& c : cases) {
        auto data = engine::Object::Create<ChallengeData>();
        ChallengeData::Level level;
        level.intervals =
            engine::Array<ChallengeData::Interval>(c.intervals.begin(), c.intervals.end());
        data->levels = {level};
        try {
            data->UpdateInternalStructure();
            // Reached only if nothing was thrown; catching by hand lets the message be checked as
            // well.
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const engine::InvalidOperationException& error) {
            EXPECT_STREQ(error.what(), "Time intervals are not arranged correctly.") << c.what;
        }
        // Second 205 lies inside {150, 100} and {200, 10}, so an interval kept from either of the
        // first two cases would show here.
        EXPECT_TRUE(data->GetActiveLevels(205).empty()) << c.what;
    }
    // A length of zero is accepted, unlike a negative one, but its start and end fall on the same
    // second.
    EXPECT_TRUE(Timetable({LevelOf({{100, 0}})})->GetActiveLevels(100).empty())
        << "an interval of no length is never open";
}

TEST(ChallengeTimetable, TheTimeLeftIsThatOfTheLastIntervalStarted) {
    // The time left is start + duration - time for the last interval begun: at 450 it is 400 + 100
    // - 450 = 50, and at 200, between the two, 100 + 50 - 200 = -50. Before the first start there
    // is no interval, which gives the smallest integer and index -1.
    const auto level = LevelOf({{100, 50}, {400, 100}});
    const struct {
        int32_t time, left, index;
    } cases[] = {
        {99, std::numeric_limits<int32_t>::min(), -1},
        {100, 50, 0},
        {149, 1, 0},
        {200, -50, 0},  // over
        {450, 50, 1},
    };
    for (const auto& c : cases) {
        int32_t index = 99;
        EXPECT_EQ(level.GetLeftTime(c.time, index), c.left) << c.time;
        EXPECT_EQ(index, c.index) << c.time;
    }
}

TEST(ChallengeTimetable, ALevelIsFoundByItsIdentifier) {
    engine::TestWorld world;
    // The identifiers 7 and 9 differ from the positions 0 and 1, so a lookup by position would not
    // pass.
    const auto data = Timetable({LevelOf({{0, 10}}, 7), LevelOf({{0, 10}}, 9)});
    ChallengeData::Level found;
    ASSERT_TRUE(data->TryGetLevel(9, found));
    EXPECT_EQ(found.level.Value(), 9);
    // `found` still holds level 9 from the lookup above; a failed lookup must clear it.
    EXPECT_FALSE(data->TryGetLevel(8, found));
    EXPECT_TRUE(found.intervals.IsNull()) << "an empty level";
}

TEST(ChallengeWeek, TheWeekStartsOnSundayAtMidnightLocalTime) {
    using namespace std::chrono;
    engine::TestWorld world;
    // The week is chosen by local time: 22:00 UTC on Saturday is already Sunday 00:00 two hours
    // ahead, so the offset is 0, and one second earlier is the last second of the week before.
    // Identifiers of neighbouring weeks differ by 6,048,000,000,000, which is 10,000,000 for each
    // of the 604,800 seconds.
    const struct {
        sys_seconds utc;
        hours zone;
        int32_t offset;
        int64_t weekId;
    } cases[] = {
        // Sunday 2024-03-03 00:00 local, two hours ahead of UTC.
        {sys_days(2024y / March / 2) + 22h, 2h, 0, 638450208000000000},
        {sys_days(2024y / March / 2) + 21h + 59min + 59s, 2h, kWeek - 1, 638444160000000000},
        {sys_days(2024y / March / 4) + 10h, 0h, kMonday10, 638450208000000000},
        // Saturday 23:59:59 local, five hours behind UTC.
        {sys_days(2024y / March / 3) + 4h + 59min + 59s, -5h, kWeek - 1, 638444160000000000},
        {sys_days(2024y / March / 10) + 5h, -5h, 0, 638456256000000000},
    };
    for (const auto& c : cases) {
        // GetTimeOffset receives only the UTC moment; the zone comes from engine::Time and must be
        // set first.
        engine::Time::SetUtcOffset(c.zone);
        int64_t weekId = 0;
        EXPECT_EQ(ChallengeListUI::GetTimeOffset(c.utc, weekId), c.offset) << c.offset;
        EXPECT_EQ(weekId, c.weekId) << c.offset;
    }
}

TEST(ChallengeWeek, TimeLeftReadsInDaysHoursMinutesAndSeconds) {
    // 93,784 is 86,400 + 7,200 + 180 + 4. The day part is left out when it is zero, and a negative
    // time reads as zero.
    const struct {
        int32_t seconds;
        const char* text;
    } cases[] = {{93'784, "1d:02h:03m:04s"},
                 {59, "00h:00m:59s"},
                 {7'200, "02h:00m:00s"},
                 {-5, "00h:00m:00s"}};
    for (const auto& c : cases) EXPECT_EQ(ChallengeListUI::ToString(c.seconds), c.text);
}

}  // namespace

namespace {

TEST(ChallengeTimetable, TheSampleTimetableOpensItsWeekendRunOnlyAroundTheWeekend) {
    engine::TestWorld world;
    engine::AssetDatabase::SetContentRoot(GAME_CONTENT_DIR);
    const auto data = engine::AssetDatabase::Load<ChallengeData>("settings/challenges");
    // Friday 18:00 is 5 * 86,400 + 18 * 3,600 = 496,800. As times do not wrap, level 1 needs one
    // interval up to the week's end and another for the first hour of Sunday.
    const struct {
        int32_t time;
        Open open;
    } cases[] = {
        {0, {0, 1}},          // Sunday 00:00
        {3'600, {0}},         // Sunday 01:00
        {kMonday10, {0}},     // Monday 10:00
        {496'799, {0}},       // Friday 17:59:59
        {496'800, {0, 1}},    // Friday 18:00
        {kWeek - 1, {0, 1}},  // Saturday 23:59:59
    };
    for (const auto& c : cases) EXPECT_EQ(data->GetActiveLevels(c.time), c.open) << c.time;
}

}  // namespace
