/*
 * Packs four small fields into one integer identifier and looks up level references in a map
 * sorted by that integer. OnAfterDeserialize builds the map from the stored block and numbers its
 * valid entries; OnBeforeSerialize writes it back. In between, queries reach the map through
 * Levels() and rely on its order: a binary-style search finds a position, and a scan from there
 * steps over holes.
 */
#include "level/runtime/level_set.h"

REFLECT_DEFINE(ALevelSet::ID)
REFLECT_DEFINE(ALevelSet::AddressableLevel)
REFLECT_DEFINE(ALevelSet)
REFLECT_DEFINE(BaseLevelSet)

int32_t ALevelSet::ID::Get(int32_t offset, int32_t length) const {
    // Shifting as unsigned keeps the top bit of the world field from being sign-extended.
    const uint32_t mask = (1u << length) - 1u;
    return static_cast<int32_t>((static_cast<uint32_t>(_id) >> offset) & mask) - 1;
}

void ALevelSet::ID::Set(int32_t offset, int32_t length, int32_t value) {
    const uint32_t mask = (1u << length) - 1u;
    // The bias of one makes -1 store as 0. For example, New(0, 4) stores 1 at bit 24 and 5 at bit
    // 10, giving 16782336.
    const uint32_t stored = (static_cast<uint32_t>(value) + 1u) & mask;
    _id =
        static_cast<int32_t>((stored << offset) | (static_cast<uint32_t>(_id) & ~(mask << offset)));
}

int32_t ALevelSet::ID::Item(int32_t index) const {
    engine::CheckIndex(index, 4);
    return Get(kOffsets[index], kWidths[index]);
}

void ALevelSet::ID::SetItem(int32_t index, int32_t value) {
    engine::CheckIndex(index, 4);
    Set(kOffsets[index], kWidths[index], value);
}

ALevelSet::ID ALevelSet::ID::New(int32_t world, int32_t level) {
    ID id;
    id.SetItem(0, world);
    id.SetItem(1, level);
    return id;
}

ALevelSet::ID ALevelSet::ID::New(int32_t world, int32_t level, int32_t subLevel) {
    ID id = New(world, level);
    id.SetItem(2, subLevel);
    return id;
}

bool ALevelSet::ID::Equals(const engine::Any& obj) const {
    const ID* other = obj.Peek<ID>();
    return other && other->_id == _id;
}

void ALevelSet::IdEnumerator::Reset() {
    if (!_resettable) throw engine::NotSupportedException("Specified method is not supported.");
    _index = -1;
}

bool BaseLevelSet::LevelEnumerator::MoveNext() {
    while (++_current < _endValue)
        if (IsValid(_map->array[_current])) return true;
    // Parks the position at the end, so further calls keep returning false instead of counting on.
    _current = _endValue;
    return false;
}

BaseLevelSet::Map& BaseLevelSet::Levels() const {
    // Made on first use even from const queries; once it exists, OnBeforeSerialize stores it.
    if (!_levels) _levels = std::make_shared<Map>();
    return *_levels;
}

const ALevelSet::AddressableLevel& BaseLevelSet::operator[](ID id) const {
    return Levels()[id.Value()];
}

int32_t BaseLevelSet::WorldCount() const {
    const Map& levels = Levels();
    if (levels.Count() == 0) return 0;
    // The last key carries the highest world, so no scan is needed; a hole counts here too.
    return ID(levels.array[levels.Count() - 1].key).World() + 1;
}

int32_t BaseLevelSet::GetLevelCount(int32_t world) const {
    const Map& levels = Levels();
    // The entries of `world` end where the next world's first possible identifier would go;
    // after the last world they end with the catalogue.
    int32_t end = levels.Count();
    // World 254 is the largest the field holds. For it, world + 1 would wrap to a stored 0, so the
    // search is skipped and the end stays at the catalogue's end.
    if (world + 1 < (1 << ID::kWidths[0]) - 1) {
        const int32_t index = levels.GetIndex(ID::New(world + 1, -1).Value());
        // A missing key yields the complement of its insertion point, which serves equally as the
        // exclusive end.
        end = index < 0 ? ~index : index;
    }
    if (end == 0) return 0;
    const ID last(levels.array[end - 1].key);
    return last.World() == world ? last.Level() + 1 : 0;
}

bool BaseLevelSet::TryIncreaseLevel(ID& id) const {
    const Map& levels = Levels();
    const int32_t index = levels.GetIndex(id.Value());
    // The starting identifier must be listed, though it may itself be a hole.
    if (index < 0) return false;
    for (int32_t i = index + 1; i < levels.Count(); ++i) {
        if (IsValid(levels.array[i])) {
            id = ID(levels.array[i].key);
            return true;
        }
    }
    return false;
}

bool BaseLevelSet::TryDecreaseLevel(ID& id) const {
    const Map& levels = Levels();
    const int32_t index = levels.GetIndex(id.Value());
    if (index < 0) return false;
    for (int32_t i = index - 1; i >= 0; --i) {
        if (IsValid(levels.array[i])) {
            id = ID(levels.array[i].key);
            return true;
        }
    }
    return false;
}

ALevelSet::IdEnumerator BaseLevelSet::GetDependencies(ID target) const {
    std::vector<ID> dependencies;
    // Works on a copy, because TryDecreaseLevel overwrites its argument on success.
    ID previous = target;
    if (TryDecreaseLevel(previous)) dependencies.push_back(previous);
    return IdEnumerator(std::move(dependencies), false);
}

ALevelSet::ID BaseLevelSet::ToNearestLevelId(ID id) const {
    const Map& levels = Levels();
    int32_t index = levels.GetIndex(id.Value());
    if (index < 0) index = ~index;
    for (int32_t i = index; i < levels.Count(); ++i)
        if (IsValid(levels.array[i])) return ID(levels.array[i].key);
    // The insertion point can equal Count(), so the backward scan starts one below it.
    for (int32_t i = std::min(index, levels.Count()) - 1; i >= 0; --i)
        if (IsValid(levels.array[i])) return ID(levels.array[i].key);
    return id;
}

bool BaseLevelSet::TryGetLinearIndex(ID id, int32_t& index) const {
    const Map& levels = Levels();
    const int32_t found = levels.GetIndex(id.Value());
    if (found < 0) {
        index = -1;
        return false;
    }
    index = levels.array[found].value.LinearId;
    return true;
}

BaseLevelSet::LevelEnumerator BaseLevelSet::GetAllLevels() const {
    const Map& levels = Levels();
    return LevelEnumerator(&levels, 0, levels.Count());
}

void BaseLevelSet::OnAfterDeserialize() {
    engine::Array<Map::Pair> pairs = nullptr;
    if (!_data.data.IsNull() && _data.data.Length() > 0)
        pairs = _data.GetObject<engine::Array<Map::Pair>>();
    // Replaces the map, so enumerators and references taken from the earlier one must not be used
    // afterwards.
    _levels = pairs.IsNull() ? std::make_shared<Map>() : std::make_shared<Map>(std::move(pairs));
    int32_t linear = 0;
    // Holes take no number: valid, hole, valid gives 0, none, 1.
    for (int32_t i = 0; i < _levels->Count(); ++i)
        if (IsValid(_levels->array[i])) _levels->array[i].value.LinearId = linear++;
}

void BaseLevelSet::OnBeforeSerialize() {
    // With no map made, the stored block is left as it was read.
    if (!_levels) return;
    // Must precede the next step, which hands over the whole backing array rather than just the
    // first Count() entries.
    _levels->Trim();
    _data = BinaryObjectData::Of(_levels->array);
}
