// Rule-based item pools. An ItemGroupData asset lists rule sets; each rule names an item set and
// optionally a value column and the value an item must hold there ("every unowned skin whose
// value 0 is 2"). A selector made from the pool snapshots, per rule set, the items that its
// rules admit (a non-stackable set admits only items the player does not own) and hands them
// out one at a time, taking one from each non-empty rule set in turn.
//
// Building a selector uses one scratch set shared by every pool: one build must finish before
// the next starts (everything runs on the main thread).
#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/list.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "shell/economy/item_set.h"

class AGameContext;

class ItemGroupData : public engine::Object {
public:
    enum class SelectMode { Random = 0, FirstAvailable = 1 };

    /// A hash set that enumerates its elements in the order they were first added.
    template <class T>
    class HashSet {
    public:
        /// False when `element` is present already.
        bool Add(const T& element) {
            if (!_members.insert(element).second) return false;
            _order.push_back(element);
            return true;
        }
        bool Contains(const T& element) const { return _members.count(element) != 0; }
        int32_t Count() const { return static_cast<int32_t>(_order.size()); }
        /// Empties the set; its storage is kept for the next use.
        void Clear() {
            _members.clear();
            _order.clear();
        }
        const std::vector<T>& InOrder() const { return _order; }

    private:
        std::unordered_set<T> _members;
        std::vector<T> _order;
    };

    /// Where matching items go: a hash set (each once) or a list (duplicates kept).
    template <class T>
    class Container {
    public:
        Container(HashSet<T>& set) : _hasSet(&set) {}       // NOLINT(google-explicit-constructor)
        Container(engine::List<T>& list) : _list(&list) {}  // NOLINT(google-explicit-constructor)

        void Add(const T& element) {
            if (_hasSet) {
                (void)_hasSet->Add(element);
            } else {
                _list->Add(element);
            }
        }

    private:
        HashSet<T>* _hasSet = nullptr;
        engine::List<T>* _list = nullptr;
    };

    using PathSet = HashSet<ItemSet::ItemPath>;

    /// One rule: the items of `set`, all of them (`label` below 0) or those whose value at
    /// `label` is exactly `value` (an item without that value counts as holding 0).
    struct Rule {
        engine::Ref<ItemSet> set;
        int32_t label = 0;
        float value = 0.0f;

        /// Adds the matching paths, in ascending id order; for a non-stackable set only the
        /// items the context's progress does not own. False when the set is missing.
        [[nodiscard]] bool UpdateAvailableItems(const AGameContext& context, PathSet& items) const;
        /// Adds every matching path, ownership ignored; the set must exist.
        void GetAllItemsDirect(Container<ItemSet::ItemPath> items) const;
        /// GetAllItemsDirect; false, adding nothing, when the set is missing.
        [[nodiscard]] bool InternalGetAllItems(Container<ItemSet::ItemPath> items) const;

        REFLECT_STRUCT(ItemGroupData::Rule, set, label, value)
    };

    struct RuleSet {
        /// Editor label.
        std::string name;
        SelectMode selectMode = SelectMode::Random;
        engine::Array<Rule> rules = nullptr;

        /// Runs the rules in order; false at the first rule that fails (what earlier rules
        /// added stays) and without rules.
        [[nodiscard]] bool UpdateAvailableItems(const AGameContext& context, PathSet& items) const;
        /// Appends the matches of every rule in rule order, ownership ignored and duplicates
        /// kept; stops at the first rule whose set is missing.
        void GetAllItems(engine::List<ItemSet::ItemPath>& items) const;

        REFLECT_STRUCT(ItemGroupData::RuleSet, name, selectMode, rules)
    };

    /// The items of one rule set still to hand out.
    struct PathList {
        engine::List<ItemSet::ItemPath> paths;

        int32_t Count() const { return paths.Count(); }
        const ItemSet::ItemPath& operator[](int32_t index) const { return paths[index]; }
        ItemSet::ItemPath& operator[](int32_t index) { return paths[index]; }
        void RemoveAt(int32_t index) { paths.RemoveAt(index); }
    };

    /// A snapshot of a pool, owned by its maker: items granted later stay in it until handed
    /// out, items handed out are gone from it.
    class RandomSelector {
    public:
        /// The items left in all rule sets.
        int32_t AvailableCount() const;
        /// Hands out one item of the next rule set (in turn) that has one left: the first of a
        /// FirstAvailable rule set, a random one of a Random rule set. "Not enough element
        /// left." when none is left. `displayCount` does not change the pick.
        ItemSet::ItemPath Select(int32_t displayCount);

    private:
        friend class ItemGroupData;

        std::vector<PathList> _paths;
        engine::Ref<ItemGroupData> _selector;
        int32_t _setIndex = 0;
    };

    /// The rule sets, in editor order.
    engine::Array<RuleSet> sets = nullptr;

    /// A pool made at run time from `sets`, ready for use.
    static engine::Ref<ItemGroupData> Create(engine::Array<RuleSet> sets);
    /// Rebuilds the map from set name to set over every rule's set (the first set of a name
    /// wins); rules without a set are passed over.
    void Reinitialize();
    const engine::Array<RuleSet>& Groups() const { return sets; }
    /// The set of the rules named `name`.
    [[nodiscard]] bool TryGetItemSet(const std::string& name, engine::Ref<ItemSet>& set) const;
    /// A selector over the items available in `context`'s progress. The first Select uses rule
    /// set `startIndex`; below 0 a random rule set. ArgumentOutOfRangeException when
    /// `startIndex` is above the number of rule sets.
    virtual RandomSelector NewRandomSelector(const AGameContext& context, int32_t startIndex);

    /// A stored pool is made ready when it has been read.
    void OnAfterDeserialize() { Reinitialize(); }

private:
    engine::Dictionary<std::string, engine::Ref<ItemSet>> _itemSets;

    static PathSet s_availableItemCache;

    REFLECT_MEMBER_ENUM(SelectMode, Random, FirstAvailable)
    REFLECT_DERIVED(ItemGroupData, engine::Object, sets)
};
