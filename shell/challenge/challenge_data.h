// ChallengeData: the weekly timetable of the challenge levels. Each level is open during one or
// more intervals of the week, in seconds from Sunday 00:00 local time, from an interval's start
// second up to, not including, its end second (the week does not wrap: an interval reaching past
// its end is open until the week ends). Built once when the asset is read: every interval's start
// and end, sorted by time, each carrying the number of the combination of levels open from then
// on, so that the open levels of a moment are one binary search away.
//
// At equal times ends sort before starts, so two intervals of one level that touch (one ends at
// the second the next starts) are accepted; intervals of one level that overlap, that are not in
// ascending order of start, or that have a negative duration make the build raise "Time
// intervals are not arranged correctly.".
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "engine/render/sprite.h"
#include "foundation/containers/combination_key_dictionary.h"
#include "foundation/containers/exposed_list.h"
#include "level/runtime/level_set.h"
#include "shell/economy/prize_data.h"

class ChallengeData : public engine::Object {
public:
    /// Open from `start` for `duration` seconds.
    struct Interval {
        int32_t start = 0;
        int32_t duration = 0;

        /// start + duration, held at the int range.
        int32_t End() const;

        REFLECT_STRUCT(ChallengeData::Interval, start, duration)
    };

    /// A score tier: reached at a challenge count of `value`, paying `prize`.
    struct Score {
        engine::Ref<engine::Sprite> icon;
        float value = 0.0f;
        std::shared_ptr<PrizeData> prize = std::make_shared<PrizeData>();

        REFLECT_STRUCT(ChallengeData::Score, icon, value, prize)
    };

    struct Level {
        /// Shown in the list.
        std::string name;
        /// In ascending order of start.
        engine::Array<Interval> intervals = nullptr;
        /// The level to open.
        ALevelSet::ID level;
        engine::Ref<engine::Sprite> banner;
        /// Read by nothing.
        std::string scoreKey;
        /// The tiers; the last one counts as the level's top score.
        engine::Array<Score> scores = nullptr;

        /// Seconds left of the interval in force at `timeOffset` (the last one that started at
        /// or before it; 0 or less when it is over), with its index; before the first start,
        /// index -1 and the smallest int.
        int32_t GetLeftTime(int32_t timeOffset, int32_t& intervalIndex) const;

        REFLECT_STRUCT(ChallengeData::Level, name, intervals, level, banner, scoreKey, scores)
    };

    /// One start or end of an interval.
    struct EndPoint {
        int32_t level = 0;
        bool isStart = false;
        int32_t time = 0;
        /// The combination open from `time` on.
        int32_t combinationIndex = -1;
    };

    /// Orders end points by time, ends before starts at equal times.
    class EndPointComparer {
    public:
        /// Negative, 0 or positive as `a` comes before, with or after `b`.
        int32_t Compare(const EndPoint& a, const EndPoint& b) const;
        bool operator()(const EndPoint& a, const EndPoint& b) const { return Compare(a, b) < 0; }
    };

    /// Orders intervals by start.
    class IntervalComparer {
    public:
        int32_t Compare(const Interval& a, const Interval& b) const;
        bool operator()(const Interval& a, const Interval& b) const { return Compare(a, b) < 0; }
    };

    using Combination = std::vector<int32_t>;

    static const EndPointComparer s_endPointComparer;
    static const IntervalComparer s_intervalComparer;
    /// Read by nothing.
    static constexpr const char* c_savePrefix = "chlng:";

    engine::Array<Level> levels = nullptr;

    /// Builds the sorted end points and the combinations; nothing without levels. Raises
    /// "Time intervals are not arranged correctly." for intervals it cannot order (see above).
    void UpdateInternalStructure();
    /// The indexes into `levels` of the levels open at `time` (seconds from Sunday 00:00), in
    /// ascending order.
    const Combination& GetActiveLevels(int32_t time) const;
    /// The first level whose identifier's stored integer is `id`; false with an empty level.
    [[nodiscard]] bool TryGetLevel(int32_t id, Level& level) const;
    /// A builder of the shared combination dictionary holding `keys`.
    static CombinationKeyDictionary<int32_t, int32_t>::Key CreateKey(
        const std::unordered_set<int32_t>& keys);
    [[noreturn]] static void ThrowException();

    const ExposedList<EndPoint>& Endpoints() const { return endpoints; }
    int32_t CombinationCount() const { return static_cast<int32_t>(_combinations.size()); }

    /// A timetable read from content is built at once.
    void OnAfterDeserialize() { UpdateInternalStructure(); }

private:
    /// Checks that the intervals of every level are in order and adds their end points.
    void CollectEndPoints();
    /// Gives every end point the number of the combination open from its time on.
    void NumberCombinations();

    /// Level-index set -> combination number; scratch shared by every timetable.
    static CombinationKeyDictionary<int32_t, int32_t> s_dic;
    static const Combination s_emptyCombination;

    ExposedList<EndPoint> endpoints;
    std::vector<Combination> _combinations;

    REFLECT_DERIVED(ChallengeData, engine::Object, levels)
};
