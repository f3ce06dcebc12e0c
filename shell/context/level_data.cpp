/*
 * Answers level look-ups and steps from a list of worlds, each holding its own levels. Most
 * queries go through At, which rejects an empty world slot. OnAfterDeserialize must run before
 * linear indices are asked for, since it gives each world its starting number.
 */
#include "shell/context/level_data.h"

#include <vector>

#include "engine/base/errors.h"

REFLECT_DEFINE(LevelData::World)
REFLECT_DEFINE(LevelData)

std::string LevelData::World::ToString() const {
    return name.empty() ? "Please enter a name for this world" : name;
}

const LevelData::World& LevelData::At(int32_t world) const {
    const std::shared_ptr<World>& found = worlds[world];
    if (!found) engine::ThrowNullReference();
    return *found;
}

// With worlds of 3 and 2 levels, (0,2) steps to (1,0), while (1,1) returns false and leaves id
// unchanged.
bool LevelData::TryIncreaseLevel(ID& id) const {
    if (id.Level() + 1 < GetLevelCount(id.World())) {
        id = ID::New(id.World(), id.Level() + 1);
        return true;
    }
    if (id.World() + 1 >= WorldCount()) return false;
    id = ID::New(id.World() + 1, 0);
    return true;
}

bool LevelData::TryDecreaseLevel(ID& id) const {
    throw engine::NotImplementedException("The method or operation is not implemented.");
}

ALevelSet::IdEnumerator LevelData::GetDependencies(ID target) const {
    std::vector<ID> dependencies;
    if (target.Level() != 0) {
        dependencies.push_back(ID::New(target.World(), target.Level() - 1));
    } else if (target.World() != 0) {
        // With 3 levels in world 0, target (1,0) depends on (0,2).
        const int32_t world = target.World() - 1;
        dependencies.push_back(ID::New(world, GetLevelCount(world) - 1));
    }
    return IdEnumerator(std::move(dependencies), true);
}

ALevelSet::ID LevelData::ToNearestLevelId(ID id) const {
    return id.World() >= 0 ? id : ID::New(0, 0);
}

bool LevelData::TryGetLinearIndex(ID id, int32_t& index) const {
    index = At(id.World()).LinearIdStart() + id.Level();
    return true;
}

const ALevelSet::AddressableLevel& LevelData::operator[](ID id) const {
    return At(id.World()).levels[id.Level()];
}

// Worlds of 3, 2 and 4 levels start at 0, 3 and 5, so level 1 of world 1 has linear index 4. Empty
// slots are skipped and take no numbers.
void LevelData::OnAfterDeserialize() {
    int32_t start = 0;
    for (int32_t i = 0; i < worlds.Count(); ++i) {
        if (!worlds[i]) continue;
        worlds[i]->SetLinearIdStart(start);
        start += worlds[i]->levels.Count();
    }
}
