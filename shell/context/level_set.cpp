/*
 * Extends a sorted level catalogue with replay identifiers that follow an anchor entry. Look-ups
 * first decide whether an identifier is a catalogue entry or a replay; a replay is hashed to an
 * index in a pool of catalogue levels, and other look-ups fall back to BaseLevelSet. The pool is
 * filled on first use and then reused. The seed table must be drawn by Initialize before a seeded
 * hash is taken, which OnAfterDeserialize takes care of.
 */
#include "shell/context/level_set.h"

#include <algorithm>
#include <vector>

#include "engine/base/errors.h"
#include "engine/core/subtractive_random.h"

REFLECT_DEFINE(LevelSet::LevelReference)
REFLECT_DEFINE(LevelSet::RandomConfiguration)
REFLECT_DEFINE(LevelSet)

namespace {

// The unsigned order of packed identifiers, as the catalogue sorts them.
bool After(ALevelSet::ID a, ALevelSet::ID b) {
    // A signed comparison would put identifiers with the top bit set before all others.
    return static_cast<uint32_t>(a.Value()) > static_cast<uint32_t>(b.Value());
}

// a * b + c in 32-bit wrap-around arithmetic.
int32_t WrapMulAdd(int32_t a, int32_t b, int32_t c) {
    // The 64-bit intermediate holds any product of two 32-bit values plus c, so only the final
    // narrowing wraps.
    return static_cast<int32_t>(static_cast<int64_t>(a) * b + c);
}

// What an empty pool answers: a reference to no asset.
const ALevelSet::AddressableLevel& NoLevel() {
    // Static because callers receive a reference, which must outlive this call.
    static const ALevelSet::AddressableLevel none;
    return none;
}

}  // namespace

void LevelSet::RandomConfiguration::Initialize(bool deep) {
    // The raised counts are written back because TryIncreaseLevel, TryGetLinearIndex and
    // PreviousRandomID use subLevelPerLevel without a clamp of their own.
    subLevelPerLevel = std::max(subLevelPerLevel, 1);
    levelGroupCount = std::max(levelGroupCount, 1);
    engine::SubtractiveRandom random(seed);
    seeds = engine::Array<uint32_t>(kSeedCount);
    for (int32_t i = 0; i < kSeedCount; ++i) seeds[i] = static_cast<uint32_t>(random.Next());
    if (deep) _levels.Clear();
}

uint32_t LevelSet::RandomConfiguration::Hash(int32_t input) const {
    uint32_t mixed = static_cast<uint32_t>(input);
    // The table repeats after 10000 inputs: input 10003 reads seeds[3].
    if (seedBasedShufflerEnabled) mixed += seeds[input % kSeedCount];
    return mixed ^ kHashMask;
}

void LevelSet::RandomConfiguration::EnsureLevels(const LevelSet& set) const {
    // A filled pool is kept as it is, so later changes to startWorld or the ignoreUntil fields
    // have no effect until a deep Initialize empties it.
    if (_levels.Count() > 0) return;
    const Map& levels = set.Levels();
    const ID first = ID::New(ignoreUntilWorld, ignoreUntilLevel, ignoreUntilSubLevel);
    int32_t index = levels.GetIndex(first.Value());
    // A miss is the complement of the insertion point: -4 becomes 3, the first entry after the
    // missing identifier.
    if (index < 0) index = ~index;
    for (; index < levels.Count(); ++index) {
        const Map::Pair& entry = levels.array[index];
        const ID id(entry.key);
        // Entries are sorted by identifier, so no later one can belong to a world in range.
        if (id.World() > startWorld) break;
        if (entry.value.RuntimeKeyIsValid()) _levels.Add(LevelReference{id, entry.value});
    }
}

// Hashes the replay position to a group, then uses the position itself to choose within it. With
// 10 pool levels in groups of 4 there are 3 groups, the last holding 2. Level 5, sub-level 2 at 3
// sub-levels per level gives x = 17. A hash remainder of 5 picks group 1 and index 4 + 17 % 4 = 5;
// a remainder of 9 picks group 2 and index 8 + 17 % 2 = 9.
int32_t LevelSet::RandomConfiguration::GetIndex(const LevelSet& set, ID id) const {
    EnsureLevels(set);
    const int32_t count = _levels.Count();
    if (count == 0) return -1;
    const int32_t group = std::max(levelGroupCount, 1);
    const int32_t x = WrapMulAdd(id.Level(), std::max(subLevelPerLevel, 1), id[2]);
    const int32_t groups = (count + group - 1) / group;
    const int32_t last = count - group * (groups - 1);
    const auto hashed = static_cast<int32_t>(Hash(x) % static_cast<uint32_t>(count));
    const int32_t picked = hashed / group;
    // The short last group needs its own modulus; using the full group size could run past the
    // pool.
    if (last >= 1 && picked == groups - 1) return group * (groups - 1) + x % last;
    return group * picked + x % group;
}

int32_t LevelSet::RandomConfiguration::GetIndexGroupMode(const LevelSet& set, ID id) const {
    EnsureLevels(set);
    const int32_t count = _levels.Count();
    if (count == 0) return -1;
    const int32_t group = std::max(levelGroupCount, 1);
    int32_t linear = -1;
    set.TryGetLinearIndex(id, linear);
    const int32_t r = linear - set.GetLevelCount(0);
    const auto groups = static_cast<uint32_t>((count - 1 + group) / group);
    // Hashing r / group gives a whole run of replays the same group. With 10 pool levels in groups
    // of 4, r = 8 to 11 share one hash; if it selects the last group, they get 8, 9, 9 and 9,
    // because the result is capped at the last index.
    const auto start = static_cast<int32_t>(Hash(r / group) % groups) * group;
    return std::min(start + r % group, count - 1);
}

const LevelSet::LevelReference* LevelSet::RandomConfiguration::Pick(const LevelSet& set,
                                                                    ID id) const {
    EnsureLevels(set);
    if (_levels.Count() == 0) return nullptr;
    // The empty pool is already ruled out, so the -1 that both index methods give for it cannot
    // arrive here.
    return &_levels[groupBasedRandomnessEnabled ? GetIndexGroupMode(set, id) : GetIndex(set, id)];
}

const ALevelSet::AddressableLevel& LevelSet::RandomConfiguration::GetLevel(const LevelSet& set,
                                                                           ID id) const {
    const LevelReference* picked = Pick(set, id);
    return picked ? picked->level : NoLevel();
}

ALevelSet::ID LevelSet::RandomConfiguration::GetOriginalID(const LevelSet& set, ID id) const {
    const LevelReference* picked = Pick(set, id);
    return picked ? picked->id : ID();
}

int32_t LevelSet::LastLevelIndexBeforeRandom() const {
    ID next;
    next.SetItem(0, randomConfiguration.startWorld + 1);
    // Searches for the start of the world after startWorld and steps back one. A hit at 7 and a
    // miss of -8 both lead to anchor index 6.
    int32_t index = Levels().GetIndex(next.Value());
    if (index < 0) index = ~index;
    if (index == 0)
        throw engine::InvalidOperationException(
            "There is no suitable level as the last level before random levels.");
    return index - 1;
}

ALevelSet::ID LevelSet::FirstRandomID() const {
    ID first(Levels().array[LastLevelIndexBeforeRandom()].key);
    // An anchor at (2,7,1) gives (2,8,0); the world stays the same.
    first.SetItem(1, first.Level() + 1);
    first.SetItem(2, 0);
    return first;
}

bool LevelSet::IsRandomID(ID id) const {
    int32_t anchorIndex = 0;
    return IsRandomID(id, anchorIndex);
}

bool LevelSet::IsRandomID(ID id, int32_t& anchorIndex) const {
    // The anchor index is written even when the answer is false, and a catalogue without an anchor
    // throws here.
    anchorIndex = LastLevelIndexBeforeRandom();
    const ID anchor(Levels().array[anchorIndex].key);
    return id.World() == anchor.World() && After(id, anchor);
}

const ALevelSet::AddressableLevel& LevelSet::operator[](ID id) const {
    // Testing enabled first keeps IsRandomID, which throws without an anchor, out of the way when
    // replay is off.
    if (randomConfiguration.enabled && IsRandomID(id))
        return randomConfiguration.GetLevel(*this, id);
    return BaseLevelSet::operator[](id);
}

ALevelSet::ID LevelSet::ToNearestLevelId(ID id) const {
    if (randomConfiguration.enabled && IsRandomID(id)) return id;
    return BaseLevelSet::ToNearestLevelId(id);
}

bool LevelSet::TryGetLinearIndex(ID id, int32_t& index) const {
    const RandomConfiguration& random = randomConfiguration;
    if (Levels().GetIndex(id.Value()) >= 0) {
        if (random.enabled && id.World() > random.startWorld) {
            index = -1;
            return false;
        }
        return BaseLevelSet::TryGetLinearIndex(id, index);
    }
    int32_t anchorIndex = 0;
    if (random.enabled && IsRandomID(id, anchorIndex)) {
        const ID anchor(Levels().array[anchorIndex].key);
        // Replay numbers continue straight after the anchor's. With the anchor at level 7,
        // LinearId 20 and 3 sub-levels per level, replay (8,0) gets 21 and (9,1) gets 1 * 3 + 20 +
        // 1 + 1 = 25.
        index = WrapMulAdd(id.Level() - anchor.Level() - 1, random.subLevelPerLevel,
                           Levels().array[anchorIndex].value.LinearId + 1 + id[2]);
        return true;
    }
    index = -1;
    return false;
}

bool LevelSet::TryIncreaseLevel(ID& id) const {
    const RandomConfiguration& random = randomConfiguration;
    if (random.enabled && IsRandomID(id)) {
        id.SetItem(2, id[2] + 1);
        // With 3 sub-levels per level, (8,2) rolls over to (9,0). Replays have no end, so this
        // branch always succeeds.
        if (id[2] >= random.subLevelPerLevel) {
            id.SetItem(1, id.Level() + 1);
            id.SetItem(2, 0);
        }
        return true;
    }
    if (random.enabled && id.World() > random.startWorld) return false;
    const Map& levels = Levels();
    int32_t index = levels.GetIndex(id.Value());
    if (index < 0) return false;
    // Without replay the -1 matches no index, so the walk below simply runs to the end of the
    // catalogue.
    const int32_t anchorIndex = random.enabled ? LastLevelIndexBeforeRandom() : -1;
    while (true) {
        // Tested before each step, so replay starts both from the anchor itself and when the walk
        // skips over entries without a valid key and lands on an anchor that has none.
        if (index == anchorIndex) {
            id = FirstRandomID();
            return true;
        }
        if (++index >= levels.Count()) return false;
        if (levels.array[index].value.RuntimeKeyIsValid()) {
            id = ID(levels.array[index].key);
            return true;
        }
    }
}

bool LevelSet::TryDecreaseLevel(ID& id) const {
    if (Levels().GetIndex(id.Value()) >= 0) return BaseLevelSet::TryDecreaseLevel(id);
    if (!randomConfiguration.enabled || !IsRandomID(id)) return false;
    // The first replay needs its own case: PreviousRandomID would turn (8,0) into a sub-level of
    // the anchor's level instead of the anchor.
    if (id == FirstRandomID()) {
        id = ID(Levels().array[LastLevelIndexBeforeRandom()].key);
    } else {
        id = PreviousRandomID(id);
    }
    return true;
}

ALevelSet::IdEnumerator LevelSet::GetDependencies(ID target) const {
    const Map& levels = Levels();
    if (levels.GetIndex(target.Value()) >= 0) return BaseLevelSet::GetDependencies(target);
    std::vector<ID> dependencies;
    if (randomConfiguration.enabled && IsRandomID(target)) {
        dependencies.push_back(target == FirstRandomID() ? ID(levels.array[levels.Count() - 1].key)
                                                         : PreviousRandomID(target));
    }
    return IdEnumerator(std::move(dependencies), false);
}

ALevelSet::ID LevelSet::PreviousRandomID(ID id) const {
    // Works on a copy, so the caller's identifier is untouched. With 3 sub-levels per level, (9,0)
    // becomes (8,2). Callers handle FirstRandomID themselves, since nothing here stops at the
    // anchor.
    id.SetItem(2, id[2] - 1);
    if (id[2] < 0) {
        id.SetItem(1, id.Level() - 1);
        id.SetItem(2, randomConfiguration.subLevelPerLevel - 1);
    }
    return id;
}

ALevelSet::ID LevelSet::ConvertToBaseId(ID id) const {
    // Replay mode is not consulted, so identifiers after the anchor are mapped even when it is
    // off.
    return IsRandomID(id) ? randomConfiguration.GetOriginalID(*this, id) : id;
}

int32_t LevelSet::LevelCount() const {
    const Map& levels = Levels();
    // Scans from the back because trailing entries may lack a valid key and must not set the
    // count.
    for (int32_t i = levels.Count() - 1; i >= 0; --i)
        if (levels.array[i].value.RuntimeKeyIsValid()) return levels.array[i].value.LinearId + 1;
    return -1;
}

int32_t LevelSet::LevelCountBeforeRandom() const {
    return Levels().array[LastLevelIndexBeforeRandom()].value.LinearId + 1;
}

void LevelSet::OnAfterDeserialize() {
    BaseLevelSet::OnAfterDeserialize();
    // Comes after the base has read its block. The seed table is not serialized and has to be
    // drawn again, while the shallow form leaves the pool alone.
    randomConfiguration.Initialize(false);
}
