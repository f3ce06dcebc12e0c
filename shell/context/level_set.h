// LevelSet: the game's level catalogue, which goes on past its authored levels. With replay on,
// the identifiers after the anchor (the last entry of the worlds up to startWorld) are replay
// identifiers: each is mapped, the same way on every run and machine, onto a pool of authored
// levels, so a stored replay identifier always plays the same level.
//
// The mapping hashes the replay's position, optionally mixed with a table of 10000 seeds drawn
// from a subtractive generator seeded with `seed`, and groups the pool so that consecutive
// replays stay in one group. A catalogue without any entry in the worlds 0..startWorld has no
// anchor: every look-up that needs one is an InvalidOperationException.
#pragma once
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/list.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/level_set.h"

class LevelSet : public BaseLevelSet {
public:
    /// One entry of the replay pool.
    struct LevelReference {
        ID id;
        AddressableLevel level;

        REFLECT_STRUCT(LevelSet::LevelReference, id, level)
    };

    struct RandomConfiguration {
        static constexpr int32_t kSeedCount = 10000;
        static constexpr uint32_t kHashMask = 0x3B849A3Bu;

        /// Replay mode on.
        bool enabled = false;
        /// Mixes a seed of the table into the hash.
        bool seedBasedShufflerEnabled = false;
        /// Consecutive replays walk one group of the pool in order (see GetIndexGroupMode).
        bool groupBasedRandomnessEnabled = false;
        /// Replay sub-levels per replay level; below 1 reads as 1.
        int32_t subLevelPerLevel = 0;
        /// Pool levels per group; below 1 reads as 1.
        int32_t levelGroupCount = 0;
        int32_t seed = 912639833;
        /// The seed table, drawn at initialization.
        engine::Array<uint32_t> seeds = nullptr;
        /// The first pool level.
        int32_t ignoreUntilWorld = 0;
        int32_t ignoreUntilLevel = 0;
        int32_t ignoreUntilSubLevel = 0;
        /// The last world that replay mode uses.
        int32_t startWorld = 0;

        /// Raises the counts to at least 1 and draws the seed table; `deep` also empties the
        /// pool.
        void Initialize(bool deep);
        /// (input + seed) XOR 0x3B849A3B with 32-bit wrap-around; the seed is the table's entry
        /// input mod 10000 when the seeds are mixed in, else 0.
        uint32_t Hash(int32_t input) const;
        /// Fills the pool when it is empty: the valid entries from the first pool level up to
        /// the last one of startWorld, in catalogue order.
        void EnsureLevels(const LevelSet& set) const;
        /// The pool index of replay identifier `id`; -1 for an empty pool.
        int32_t GetIndex(const LevelSet& set, ID id) const;
        /// The pool index in group mode; -1 for an empty pool.
        int32_t GetIndexGroupMode(const LevelSet& set, ID id) const;
        /// The pool level picked for `id`; a reference to no asset for an empty pool.
        const AddressableLevel& GetLevel(const LevelSet& set, ID id) const;
        /// The identifier of the pool level picked for `id`; unset for an empty pool.
        ID GetOriginalID(const LevelSet& set, ID id) const;
        /// The pool, filled by EnsureLevels.
        const engine::List<LevelReference>& Levels() const { return _levels; }

    private:
        /// The pool entry picked in the configured mode, after filling the pool; null for an
        /// empty pool. A picked index outside the pool is an ArgumentOutOfRangeException.
        const LevelReference* Pick(const LevelSet& set, ID id) const;

        mutable engine::List<LevelReference> _levels;

        REFLECT_STRUCT(LevelSet::RandomConfiguration, enabled, seedBasedShufflerEnabled,
                       groupBasedRandomnessEnabled, subLevelPerLevel, levelGroupCount, seed,
                       NONSERIALIZED(seeds), ignoreUntilWorld, ignoreUntilLevel,
                       ignoreUntilSubLevel, startWorld, PRIVATE(_levels))
    };

    RandomConfiguration randomConfiguration;

    /// Whether `id` is a replay identifier: in the anchor's world and after the anchor (replay
    /// mode or not).
    bool IsRandomID(ID id) const;
    bool IsRandomID(ID id, int32_t& anchorIndex) const;

    /// With replay on, a replay identifier's pool level; otherwise the catalogue's entry.
    const AddressableLevel& operator[](ID id) const override;
    /// With replay on, a replay identifier itself; otherwise the catalogue's answer.
    ID ToNearestLevelId(ID id) const override;
    /// A catalogue entry's LinearId (false with replay on past startWorld); a replay
    /// identifier's position after the anchor.
    bool TryGetLinearIndex(ID id, int32_t& index) const override;
    /// The next level; past the anchor the replay identifiers, sub-level by sub-level.
    bool TryIncreaseLevel(ID& id) const override;
    /// The previous level; from the first replay identifier back to the anchor.
    bool TryDecreaseLevel(ID& id) const override;
    /// At most one level: the previous playable entry, or the previous replay identifier (the
    /// catalogue's last entry for the first one).
    IdEnumerator GetDependencies(ID target) const override;

    /// For a replay identifier the pool level's identifier, otherwise `id`.
    ID ConvertToBaseId(ID id) const;
    /// The LinearId of the last valid entry plus 1; -1 when there is none.
    int32_t LevelCount() const;
    /// The anchor's LinearId plus 1.
    int32_t LevelCountBeforeRandom() const;
    /// The anchor's index in the catalogue.
    int32_t LastLevelIndexBeforeRandom() const;
    /// The first replay identifier: the anchor's level raised by 1, sub-level 0.
    ID FirstRandomID() const;

    /// Reads the stored block, then initializes the replay settings.
    void OnAfterDeserialize();

private:
    /// The replay identifier before `id`: sub-level - 1, or the level before at its last
    /// sub-level.
    ID PreviousRandomID(ID id) const;

    REFLECT_DERIVED(LevelSet, BaseLevelSet, randomConfiguration)
};
