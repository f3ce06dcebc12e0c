/*
 * Turns the levels' opening intervals into one list of starts and ends sorted by time, and gives
 * every distinct set of open levels a number. UpdateInternalStructure runs the build in a fixed
 * order: check and collect, sort, number, then copy the sets out of the shared dictionary.
 * GetActiveLevels reads the result of that build, so it has to run again after a change to the
 * levels. GetLeftTime and TryGetLevel read the level data directly and need no build.
 */
#include "shell/challenge/challenge_data.h"

#include <algorithm>
#include <limits>

#include "engine/base/errors.h"

REFLECT_DEFINE(ChallengeData)
REFLECT_DEFINE(ChallengeData::Interval)
REFLECT_DEFINE(ChallengeData::Score)
REFLECT_DEFINE(ChallengeData::Level)

const ChallengeData::EndPointComparer ChallengeData::s_endPointComparer;
const ChallengeData::IntervalComparer ChallengeData::s_intervalComparer;
// Emptied at the start of a build and not read after it, since the sets are copied to
// _combinations. Builds must run one after another, because two at once would mix their sets.
CombinationKeyDictionary<int32_t, int32_t> ChallengeData::s_dic;
// GetActiveLevels returns a reference, so its empty answer needs an object that outlives the call.
const ChallengeData::Combination ChallengeData::s_emptyCombination;

namespace {

// Compares instead of subtracting, as a difference of two far-apart ints would overflow.
int32_t CompareInts(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

int32_t ChallengeData::Interval::End() const {
    // Summed in 64 bits, so that start 2147483000 with duration 1000 is held at 2147483647 instead
    // of overflowing.
    const int64_t end = static_cast<int64_t>(start) + duration;
    return static_cast<int32_t>(std::clamp<int64_t>(end, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

int32_t ChallengeData::EndPointComparer::Compare(const EndPoint& a, const EndPoint& b) const {
    if (a.time != b.time) return CompareInts(a.time, b.time);
    return CompareInts(a.isStart ? 1 : 0, b.isStart ? 1 : 0);
}

int32_t ChallengeData::IntervalComparer::Compare(const Interval& a, const Interval& b) const {
    return CompareInts(a.start, b.start);
}

int32_t ChallengeData::Level::GetLeftTime(int32_t timeOffset, int32_t& intervalIndex) const {
    const Interval* begin = intervals.IsNull() ? nullptr : &intervals[0];
    const Interval* end = begin ? begin + intervals.Length() : nullptr;
    const Interval probe{timeOffset, 0};
    // The first interval that starts after timeOffset; the one before it is in force.
    const Interval* after = std::upper_bound(begin, end, probe, s_intervalComparer);
    if (after == begin) {
        intervalIndex = -1;
        return std::numeric_limits<int32_t>::min();
    }
    intervalIndex = static_cast<int32_t>(after - begin) - 1;
    // The interval started at or before timeOffset, so the rest cannot exceed its duration. It can
    // fall below the int range, as with an end of -5 and a timeOffset of 2147483647, hence the
    // lower bound alone.
    const int64_t left = static_cast<int64_t>(intervals[intervalIndex].End()) - timeOffset;
    return static_cast<int32_t>(std::max<int64_t>(left, std::numeric_limits<int32_t>::min()));
}

void ChallengeData::ThrowException() {
    throw engine::InvalidOperationException("Time intervals are not arranged correctly.");
}

CombinationKeyDictionary<int32_t, int32_t>::Key ChallengeData::CreateKey(
    const std::unordered_set<int32_t>& keys) {
    // The keys go in by the set's iteration order, which is not fixed. The numbering relies on the
    // dictionary finding the same set whatever order its keys were added in.
    CombinationKeyDictionary<int32_t, int32_t>::Key key = s_dic.NewKey();
    for (const int32_t k : keys) key.AddKey(k);
    return key;
}

void ChallengeData::UpdateInternalStructure() {
    if (levels.IsNull()) return;
    endpoints.Clear();
    _combinations.clear();
    s_dic.Clear(false);
    try {
        CollectEndPoints();
        if (endpoints.Count() > 1)
            std::stable_sort(&endpoints.array[0], &endpoints.array[0] + endpoints.Count(),
                             s_endPointComparer);
        NumberCombinations();
    } catch (...) {
        endpoints.Clear();  // a timetable that cannot be built opens nothing
        throw;
    }
    // The numbers run from 0 without gaps, so the dictionary's count is the size needed and each
    // number is an index.
    _combinations.assign(static_cast<size_t>(s_dic.Count()), Combination());
    for (auto stored = s_dic.GetEnumerator(); stored.MoveNext();) {
        const auto& pair = stored.Current();
        Combination& combination = _combinations[static_cast<size_t>(pair.value)];
        combination.assign(pair.key->begin(), pair.key->end());
        std::sort(combination.begin(), combination.end());
    }
}

void ChallengeData::CollectEndPoints() {
    for (int32_t i = 0; i < levels.Length(); ++i) {
        const engine::Array<Interval>& intervals = levels[i].intervals;
        for (int32_t k = 0; k < intervals.LengthOrZero(); ++k) {
            const Interval& interval = intervals[k];
            if (interval.duration < 0) ThrowException();
            // Equal starts pass here. If both intervals have a length, NumberCombinations raises
            // on the second start.
            if (k > 0 && s_intervalComparer.Compare(intervals[k - 1], interval) > 0)
                ThrowException();                  // the searches of GetLeftTime need the order
            // Its end would sort before its own start, and NumberCombinations would raise on an
            // end of a level that is not open.
            if (interval.duration == 0) continue;  // never open
            endpoints.Add({i, true, interval.start, -1});
            endpoints.Add({i, false, interval.End(), -1});
        }
    }
}

// Sweeps the sorted end points, keeping the set of open levels, and numbers the set once per
// distinct time. A set seen before gets its old number: one level open from 0 to 100 and from 200
// to 300 gives the sets {0}, {}, {0}, {} and the numbers 0, 1, 0, 1.
void ChallengeData::NumberCombinations() {
    const int32_t n = endpoints.Count();
    // The sentinel differs in time from every end point before it.
    endpoints.Add({0, false, std::numeric_limits<int32_t>::min(), 0});
    std::unordered_set<int32_t> open;
    int32_t next = 0;
    int32_t marked = -1;
    for (int32_t j = 0; j < n; ++j) {
        const EndPoint& point = endpoints.array[j];
        if (point.isStart) {
            if (!open.insert(point.level).second) ThrowException();
        } else if (open.erase(point.level) == 0) {
            ThrowException();
        }
        // The set is complete after the last end point of a time. The sentinel makes this
        // look-ahead valid for the last real point too.
        if (endpoints.array[j + 1].time == point.time) continue;
        CombinationKeyDictionary<int32_t, int32_t>::Key key = CreateKey(open);
        int32_t number = 0;
        if (key.TryGet(number, false)) {
            key.Dispose();
        } else {
            number = next++;
            key.Add(number);
        }
        // All points of one time get the same number, so the search may land on the first of them.
        for (int32_t k = marked + 1; k <= j; ++k) endpoints.array[k].combinationIndex = number;
        marked = j;
    }
    endpoints.RemoveAt(n);
}

const ChallengeData::Combination& ChallengeData::GetActiveLevels(int32_t time) const {
    const EndPoint* begin = endpoints.Count() > 0 ? &endpoints.array[0] : nullptr;
    const EndPoint* end = begin ? begin + endpoints.Count() : nullptr;
    // Finds the first end point at or after time. With points at 0, 50 and 100, time 50 uses its
    // own point, time 70 the one at 50, and a time before 0 has none and gets the empty
    // combination.
    const EndPoint* at = std::lower_bound(
        begin, end, time, [](const EndPoint& point, int32_t t) { return point.time < t; });
    int32_t index = -1;
    if (at != end && at->time == time) {
        index = at->combinationIndex;
    } else if (at != begin) {
        index = (at - 1)->combinationIndex;
    }
    if (index < 0 || index >= static_cast<int32_t>(_combinations.size())) return s_emptyCombination;
    return _combinations[static_cast<size_t>(index)];
}

bool ChallengeData::TryGetLevel(int32_t id, Level& level) const {
    for (int32_t i = 0; i < levels.LengthOrZero(); ++i) {
        if (levels[i].level.Value() != id) continue;
        level = levels[i];
        return true;
    }
    level = Level();
    return false;
}
