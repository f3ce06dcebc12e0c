// Level catalogues: the packed level identifier (world, level, sub-level and a fourth field in
// one integer), the abstract catalogue that maps identifiers to level references, and the
// catalogue stored as one tagged-binary block of (identifier, reference) pairs sorted by
// identifier.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_reference.h"
#include "engine/base/errors.h"
#include "engine/core/any.h"
#include "engine/core/array.h"
#include "engine/core/list.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/exposed_sorted_list.h"
#include "foundation/serialization/binary_object_data.h"
#include "level/runtime/level.h"

class ALevelSet : public engine::Object {
public:
    /// A level identifier: field i is stored as (value + 1) masked to its width at its offset,
    /// so a stored 0 reads as -1 (unset). Fields: 0 world (bits 24-31), 1 level (10-23),
    /// 2 sub-level (4-9), 3 the fourth field (0-3).
    struct ID {
        static constexpr const char* c_valueFieldName = "_id";
        static constexpr int32_t kOffsets[4] = {24, 10, 4, 0};
        static constexpr int32_t kWidths[4] = {8, 14, 6, 4};

        constexpr ID() = default;
        constexpr explicit ID(int32_t value) : _id(value) {}

        /// Field `index` (0 to 3); IndexOutOfRangeException for another index.
        int32_t Item(int32_t index) const;
        int32_t operator[](int32_t index) const { return Item(index); }
        /// Sets field `index`, keeping the others; a value outside the field's range wraps.
        void SetItem(int32_t index, int32_t value);

        int32_t World() const { return Item(0); }
        int32_t Level() const { return Item(1); }
        int32_t Value() const { return _id; }
        void SetValue(int32_t value) { _id = value; }

        /// World and level set from zero; sub-level and fourth field unset.
        static ID New(int32_t world, int32_t level);
        static ID New(int32_t world, int32_t level, int32_t subLevel);
        static ID FromWorldLevel(int32_t world, int32_t level) { return New(world, level); }

        constexpr operator int32_t() const { return _id; }  // NOLINT(google-explicit-constructor)
        /// True only for a boxed ID with the same packed value.
        bool Equals(const engine::Any& obj) const;
        bool operator==(const ID& other) const { return _id == other._id; }
        int32_t GetHashCode() const { return _id; }
        /// The packed value in decimal.
        std::string ToString() const { return std::to_string(_id); }

    private:
        int32_t Get(int32_t offset, int32_t length) const;
        void Set(int32_t offset, int32_t length, int32_t value);

        int32_t _id = 0;

        REFLECT_STRUCT(ALevelSet::ID, SERIALIZED(_id))
    };

    /// A reference to one level asset, with its position among the valid entries of its
    /// catalogue. An entry whose reference names no asset is a hole that every walk skips.
    /// Stored as three strings: the asset key as "m_AssetGUID", then "m_SubObjectName" and
    /// "m_SubObjectType", which are kept as read and used by nothing.
    struct AddressableLevel : engine::AssetReferenceTyped<::Level> {
        AddressableLevel() = default;
        explicit AddressableLevel(std::string key)
            : engine::AssetReferenceTyped<::Level>(std::move(key)) {}

    private:
        std::string m_SubObjectName;
        std::string m_SubObjectType;

    public:
        /// Set when the catalogue is read; not stored.
        int32_t LinearId = 0;

        REFLECT_STRUCT(ALevelSet::AddressableLevel, SERIALIZED_PROTECTED_AS(_assetKey, m_AssetGUID),
                       SERIALIZED(m_SubObjectName), SERIALIZED(m_SubObjectType),
                       NONSERIALIZED(LinearId))
    };

    /// Identifiers handed out one by one.
    class IdEnumerator {
    public:
        IdEnumerator(std::vector<ID> ids, bool resettable)
            : _ids(std::move(ids)), _resettable(resettable) {}
        bool MoveNext() { return ++_index < static_cast<int32_t>(_ids.size()); }
        ID Current() const { return _ids.at(static_cast<size_t>(_index)); }
        /// NotSupportedException for an enumerator that cannot be reset.
        void Reset();

    private:
        std::vector<ID> _ids;
        int32_t _index = -1;
        bool _resettable;
    };

    /// Further assets that belong with the catalogue; nothing reads them at run time.
    engine::Array<engine::AssetReference> extraAddressables;

    /// Makes an identifier from its packed value.
    static ID IdFromValue(int32_t value) { return ID(value); }

    virtual int32_t WorldCount() const = 0;
    virtual int32_t GetLevelCount(int32_t world) const = 0;
    /// Moves `id` to the next playable level; false (and `id` unchanged) when there is none.
    [[nodiscard]] virtual bool TryIncreaseLevel(ID& id) const = 0;
    /// Moves `id` to the previous playable level; false (and `id` unchanged) when there is none.
    [[nodiscard]] virtual bool TryDecreaseLevel(ID& id) const = 0;
    /// The levels that must be completed before `target`.
    virtual IdEnumerator GetDependencies(ID target) const = 0;
    /// The playable level at or after `id`.
    virtual ID ToNearestLevelId(ID id) const = 0;
    /// True with the level's LinearId when `id` is in the catalogue; false with -1 otherwise.
    [[nodiscard]] virtual bool TryGetLinearIndex(ID id, int32_t& index) const = 0;
    /// The level reference of `id`.
    virtual const AddressableLevel& operator[](ID id) const = 0;

    REFLECT_DERIVED(ALevelSet, engine::Object, extraAddressables)
};

/// Identifiers hash by their packed value.
template <>
struct std::hash<ALevelSet::ID> {
    size_t operator()(const ALevelSet::ID& id) const { return std::hash<int32_t>()(id.Value()); }
};

/// A read-only or writable view of a list.
template <class T>
class ListIndexer {
public:
    ListIndexer(engine::List<T>* list, bool writable) : _list(list), _writable(writable) {}

    int32_t Count() const { return _list->Count(); }
    const T& operator[](int32_t index) const { return (*_list)[index]; }
    /// Writes the element; InvalidOperationException on a read-only view.
    void Set(int32_t index, T value) {
        if (!_writable)
            throw engine::InvalidOperationException("Write is not enabled for this property.");
        (*_list)[index] = std::move(value);
    }

private:
    engine::List<T>* _list;
    bool _writable;
};

/// The catalogue stored as one tagged-binary array of (identifier, reference) pairs in
/// ascending unsigned identifier order.
class BaseLevelSet : public ALevelSet {
public:
    using Map = ExposedSortedList<AddressableLevel>;

    /// The entries in key order that have a valid reference.
    class LevelEnumerator {
    public:
        LevelEnumerator(const Map* map, int32_t first, int32_t end)
            : _map(map), _start(first - 1), _current(first - 1), _endValue(end) {}
        bool MoveNext();
        const Map::Pair& Current() const { return _map->array[_current]; }
        void Reset() { _current = _start; }

    private:
        const Map* _map;
        int32_t _start;
        int32_t _current;
        int32_t _endValue;
    };

    /// The sorted entries, made empty when missing.
    Map& Levels() const;

    /// The reference under `id`; IndexOutOfRangeException when `id` is not in the catalogue.
    const AddressableLevel& operator[](ID id) const override;
    /// World of the last entry + 1; 0 for an empty catalogue.
    int32_t WorldCount() const override;
    /// The last level of `world` + 1; 0 for a world without entries.
    int32_t GetLevelCount(int32_t world) const override;
    [[nodiscard]] bool TryIncreaseLevel(ID& id) const override;
    [[nodiscard]] bool TryDecreaseLevel(ID& id) const override;
    /// At most one identifier: the nearest playable level before `target`; nothing when
    /// `target` is not in the catalogue or is the first playable level. It cannot be reset.
    IdEnumerator GetDependencies(ID target) const override;
    /// The first playable level at or after `id`; past the last playable level, the last one;
    /// `id` itself when the catalogue has no playable level.
    ID ToNearestLevelId(ID id) const override;
    [[nodiscard]] bool TryGetLinearIndex(ID id, int32_t& index) const override;
    LevelEnumerator GetAllLevels() const;

    /// Adopts the stored block as the sorted entries and numbers the valid ones (after the
    /// asset is read).
    void OnAfterDeserialize();
    /// Writes the entries into the stored block (before the asset is stored).
    void OnBeforeSerialize();

private:
    static bool IsValid(const Map::Pair& pair) { return pair.value.RuntimeKeyIsValid(); }

    BinaryObjectData _data;
    mutable std::shared_ptr<Map> _levels;

    REFLECT_DERIVED(BaseLevelSet, ALevelSet, SERIALIZED(_data))
};
