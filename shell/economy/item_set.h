// Item catalogues: every purchasable or collectable thing of the game (skins, currencies,
// upgrade levels, prizes) is an item of an ItemSet asset. An item carries its icon, its payload
// objects, a price that grows with a level, a row of numeric values and a default level. Who owns
// which item, which one is equipped and how many are held lives in the progress record, under
// the set's asset name.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/array.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "engine/render/sprite.h"
#include "foundation/containers/auto_indexed_map.h"

class AGameContext;

class ItemSet : public engine::Object {
public:
    class Item {
    public:
        /// Display and analytics name.
        std::string name;
        engine::Ref<engine::Sprite> sprite;
        int32_t cost = 0;
        float costIncreaseForLevel = 0.0f;
        /// Factor applied once per level; 0 for no geometric growth.
        float geometricCostIncreaseForLevel = 0.0f;
        /// The payload; the first element is the object template that stands for the item.
        engine::Array<engine::Ref<engine::Object>> contents = nullptr;
        /// One value per value label of the set.
        engine::Array<float> values = nullptr;
        /// Above 0: owned from the start (non-stackable set) or the starting count (stackable).
        int32_t defaultLevel = 0;
        /// Upper bound of the price.
        float costMax = std::numeric_limits<float>::infinity();

        /// The price at `currentLevel` in single precision: (cost + increase x level), times the
        /// geometric factor to the power of the level when the factor is not 0, capped at
        /// costMax, rounded to the nearest integer with halves to even. A price beyond the
        /// integer range gives the nearest bound; not-a-number gives 0.
        int32_t GetCost(int32_t currentLevel) const;
        /// values[index] when there is such a value, else `defaultValue`.
        float GetValueSafe(int32_t index, float defaultValue) const;
        /// The name; else the sprite's text; else the first content's name; else "null".
        std::string ToString() const;

        REFLECT(ItemSet::Item, name, sprite, cost, costIncreaseForLevel,
                geometricCostIncreaseForLevel, contents, values, defaultLevel, costMax)
    };

    /// The items under ids that stay stable for the life of the asset.
    class Map : public AutoIndexedMap<std::shared_ptr<Item>> {
        REFLECT_DERIVED(ItemSet::Map, AutoIndexedMap<std::shared_ptr<ItemSet::Item>>)
    };

    /// One item of one set.
    struct ItemPath {
        engine::Ref<ItemSet> set;
        int32_t id = 0;

        ItemPath() = default;
        ItemPath(engine::Ref<ItemSet> set, int32_t id) : set(std::move(set)), id(id) {}

        /// The set's stackable flag; NullReferenceException without a set.
        bool Stackable() const;
        /// The set's item under `id`; the map's error when the set holds none.
        std::shared_ptr<ItemSet::Item> Item() const;
        /// id + 23 x the hash of the set's name (ItemSet::NameHash), wrapping in 32 bits.
        int32_t GetHashCode() const;
        /// The same set object and the same id.
        bool operator==(const ItemPath& other) const { return set == other.set && id == other.id; }

        REFLECT_STRUCT(ItemSet::ItemPath, set, id)
    };

    /// Orders paths by their hash, then by set name and id: a total order in which only equal
    /// names and ids compare as 0.
    class ItemPathComparer {
    public:
        /// Negative, 0 or positive as `x` comes before, with or after `y`.
        int32_t Compare(const ItemPath& x, const ItemPath& y) const;
        bool operator()(const ItemPath& x, const ItemPath& y) const { return Compare(x, y) < 0; }
    };

    /// Paths are equal when their sets have the same name and their ids are equal.
    class ItemPathEqualityComparer {
    public:
        bool Equals(const ItemPath& x, const ItemPath& y) const;
        int32_t GetHashCode(const ItemPath& path) const { return path.GetHashCode(); }
        bool operator()(const ItemPath& x, const ItemPath& y) const { return Equals(x, y); }
        size_t operator()(const ItemPath& path) const {
            return static_cast<uint32_t>(path.GetHashCode());
        }
    };

    /// The shared comparers.
    static const ItemPathComparer PathComparer;
    static const ItemPathEqualityComparer PathEqualityComparer;

    /// The item a new player owns and has equipped; -1 for none.
    int32_t defaultItem = -1;
    std::shared_ptr<Map> items = std::make_shared<Map>();
    /// Editor labels of the columns of every item's values.
    engine::Array<std::string> valueLabels = nullptr;
    /// False: each item is owned at most once; true: items are held in counts.
    bool stackable = false;
    /// The set's category word.
    std::string tag;

    /// The equipped item of this set in the context's progress, with its id in `index`; none
    /// when the set holds no item under that id (-1 included).
    std::shared_ptr<Item> GetEquippedItem(const AGameContext& context, int32_t& index) const;
    /// The item under `id`, or none.
    std::shared_ptr<Item> Find(int32_t id) const;
    /// The hash of a set name that paths use: the same in every run and on every machine (a
    /// set without a name, or no set, hashes as 0).
    static int32_t NameHash(const std::string& name);

    REFLECT_DERIVED(ItemSet, engine::Object, defaultItem, items, valueLabels, stackable, tag)
};

/// Paths hash as ItemPath::GetHashCode, so that hashed containers of paths behave the same in
/// every run.
template <>
struct std::hash<ItemSet::ItemPath> {
    size_t operator()(const ItemSet::ItemPath& path) const {
        return static_cast<uint32_t>(path.GetHashCode());
    }
};
