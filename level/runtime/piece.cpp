/*
 * Creates a piece's component map on first use, stores records under chosen keys while keeping the
 * map's slot bookkeeping in step, and formats slot descriptions.
 */
#include "level/runtime/piece.h"

REFLECT_DEFINE(Piece::LevelComponentMap)
REFLECT_DEFINE(Piece::RectInt)
REFLECT_DEFINE(Piece::Atom)
REFLECT_DEFINE(Piece::SlotInfo)
REFLECT_DEFINE(Piece)

const std::shared_ptr<Piece::LevelComponentMap>& Piece::Components() {
    if (!_components) _components = std::make_shared<LevelComponentMap>();
    return _components;
}

void Piece::LevelComponentMap::SetElementAt(int32_t key,
                                            std::shared_ptr<LevelComponentData> record) {
    if (key < 0) engine::ThrowArgumentOutOfRange("key");
    while (_elements.Count() <= key) {
        _elements.Add(nullptr);
        _existences.Add(false);
    }
    _elements[key] = std::move(record);
    // Replacing the record of an occupied key leaves the count alone.
    if (!_existences[key]) {
        _existences[key] = true;
        ++_count;
    }
    // Rescans from 0 for the lowest free slot: with keys 0 and 1 taken, storing key 3 adds slots 2
    // and 3 and leaves the next index at 2.
    _nextIndex = 0;
    while (_nextIndex < _elements.Count() && _existences[_nextIndex]) ++_nextIndex;
}

std::string Piece::SlotInfo::ToString() const {
    const auto& slotType = engine::TypeOf<SlotType>();
    return name + "\t" + std::string(slotType.EnumName(static_cast<int64_t>(type))) + " | " +
           std::string(slotType.EnumName(static_cast<int64_t>(returnType)));
}
