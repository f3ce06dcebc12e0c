// LevelData: a plain level catalogue that lists the levels of each world, without replays. An
// identifier names world and level directly; one outside the lists is an argument error.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/list.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/level_set.h"

class LevelData : public ALevelSet {
public:
    class World {
    public:
        std::string name;
        engine::List<AddressableLevel> levels;
        /// Authored; nothing reads it.
        bool completed = false;

        /// The number of levels of all worlds before this one; set when the catalogue is read.
        int32_t LinearIdStart() const { return _linearIdStart; }
        void SetLinearIdStart(int32_t start) { _linearIdStart = start; }
        /// The name, or "Please enter a name for this world" without one.
        std::string ToString() const;

    private:
        int32_t _linearIdStart = 0;

        REFLECT(LevelData::World, name, levels, completed)
    };

    engine::List<std::shared_ptr<World>> worlds;

    int32_t WorldCount() const override { return worlds.Count(); }
    int32_t GetLevelCount(int32_t world) const override { return At(world).levels.Count(); }
    /// The next level of the world, else level 0 of the next world; false after the last level
    /// of the last world.
    bool TryIncreaseLevel(ID& id) const override;
    /// NotImplementedException: this catalogue does not step back.
    bool TryDecreaseLevel(ID& id) const override;
    /// The level before `target` in its world, else the last level of the world before; nothing
    /// for the first level.
    IdEnumerator GetDependencies(ID target) const override;
    /// `id` when its world is 0 or more, else world 0, level 0.
    ID ToNearestLevelId(ID id) const override;
    /// Always true: the world's LinearIdStart plus the level.
    bool TryGetLinearIndex(ID id, int32_t& index) const override;
    const AddressableLevel& operator[](ID id) const override;

    /// Numbers the worlds' first levels (after the catalogue is read).
    void OnAfterDeserialize();

private:
    const World& At(int32_t world) const;

    REFLECT_DERIVED(LevelData, ALevelSet, worlds)
};
