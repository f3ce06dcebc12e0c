// The saved progress record of the game shell, the one record of the save file. Over the keyed
// store it keeps who owns which item of each item set, the quantities of stackable items (and of
// any feature's own keys), the next level to play, the total score (the player's money) and one
// result per level. Features change it in memory and then ask the save file to save it.
//
// Stored form: the record's own fields come first, then its bases' (_levels, _itemSets,
// _quantityItemSets, _nextLevelToPlay, _totalScore, then the keyed store's maps); fields are
// matched by name, so a missing field reads as empty and an unknown one is skipped.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/errors.h"
#include "engine/core/any.h"
#include "engine/core/dictionary.h"
#include "engine/core/list.h"
#include "engine/reflect/reflect.h"
#include "foundation/serialization/base_game_progress.h"
#include "level/runtime/level_set.h"

class AGameContext;
class ItemSet;

/// What one play of a level achieved, and the best of all plays once merged.
class LevelResult {
public:
    float score = 0.0f;
    /// The challenge tier (stars) reached.
    int32_t levelChallenge = 0;
    bool completed = false;

    virtual ~LevelResult() = default;
    /// Keeps the better of each field: completed if either is, the larger score and tier.
    /// Nothing for none.
    virtual void Merge(const std::shared_ptr<LevelResult>& r);

    REFLECT(LevelResult, score, levelChallenge, completed)
};

class AGameProgress : public BaseGameProgress {
public:
    /// Ownership of the items of one non-stackable item set.
    class ItemSetData {
    public:
        /// Owns nothing, equips nothing (-1).
        ItemSetData() = default;
        /// Owns `defaultItem` (when it is 0 or more) and has it equipped.
        explicit ItemSetData(int32_t defaultItem);

        /// Appends `itemId` to the owned items; false when it is owned already.
        bool AddItem(int32_t itemId);
        bool HasItem(int32_t item) const;
        /// The equipped item id, -1 for none. Setting it does not check ownership.
        int32_t EquippedItem() const { return _equippedItem; }
        void SetEquippedItem(int32_t item) { _equippedItem = item; }
        /// The owned ids in the order they were acquired.
        const engine::List<int32_t>& OwnedItems() const { return _ownedItems; }

    private:
        engine::List<int32_t> _ownedItems;
        int32_t _equippedItem = -1;

        REFLECT(AGameProgress::ItemSetData, SERIALIZED(_ownedItems), SERIALIZED(_equippedItem))
    };

    /// One item's quantity.
    struct Pair {
        int32_t key = 0;
        int32_t quantity = 0;

        REFLECT_STRUCT(AGameProgress::Pair, key, quantity)
    };

    /// Quantities of items by id, in insertion order, at most one pair per id.
    class QuantityItemSetData {
    public:
        /// Steps over the pairs whose quantity is 1 or more.
        class QuantityEnumerator {
        public:
            explicit QuantityEnumerator(const QuantityItemSetData* data) : _data(data) {}
            bool MoveNext();
            const Pair& Current() const { return _data->_itemQuantities[_index]; }
            void Dispose() {}

        private:
            const QuantityItemSetData* _data;
            int32_t _index = -1;
        };

        /// The index of the first pair of `itemId` with its quantity; -1 and 0 when none.
        int32_t IndexOf(int32_t itemId, int32_t& quantity) const;
        /// The quantity of `itemId`, 0 when there is no pair.
        int32_t Item(int32_t itemId) const;
        /// Replaces the quantity in place, or appends a pair.
        void SetItem(int32_t itemId, int32_t quantity);
        /// Adds `quantity` (which may be negative) and answers the new quantity, held at the
        /// int range; a pair that reaches 0 or less stays.
        int32_t AddItem(int32_t itemId, int32_t quantity);
        void Clear() { _itemQuantities.Clear(); }
        QuantityEnumerator GetQuantityEnumerator() const { return QuantityEnumerator(this); }
        const engine::List<Pair>& Pairs() const { return _itemQuantities; }

    private:
        engine::List<Pair> _itemQuantities;

        REFLECT(AGameProgress::QuantityItemSetData, SERIALIZED(_itemQuantities))
    };

    float TotalScore() const { return _totalScore; }
    void SetTotalScore(float score) { _totalScore = score; }
    ALevelSet::ID NextLevelToPlay() const { return _nextLevelToPlay; }
    void SetNextLevelToPlay(ALevelSet::ID id) { _nextLevelToPlay = id; }

    /// Empties the keyed store and the item records; the next level to play becomes unset and
    /// the total score 0.
    void ResetAllData() override;
    /// True with the stored result of `id`; false with none.
    virtual bool TryGetLevelResult(ALevelSet::ID id,
                                   std::shared_ptr<LevelResult>& result) const = 0;
    /// Stores `result` under `id` and adds its score to the total.
    virtual void SetLevelResult(AGameContext* ctx, ALevelSet::ID id,
                                const std::shared_ptr<LevelResult>& result) = 0;
    /// What a win stores: a fresh result merged with `newResult`, then with the stored result
    /// of `id` (when there is one), so that it holds the best of all plays.
    virtual std::shared_ptr<LevelResult> MergeLevelResult(
        ALevelSet::ID id, const std::shared_ptr<LevelResult>& newResult) const = 0;
    /// Adds `amount` (positive or negative) to the total score, then reports it as a money
    /// transaction from `source`.
    virtual void ChangeTotalScore(AGameContext* ctx, float amount, const std::string& source);
    /// Reports a money transaction ("money", amount, source) through the context's hook.
    void FireMoneyEvent(AGameContext* ctx, float amount, const std::string& source);

    /// True when `gc` bypasses unlocking, or when every level `data` names as a dependency of
    /// `id` has a completed result.
    bool IsUnlocked(const ALevelSet& data, ALevelSet::ID id, const AGameContext& gc) const;

    /// The ownership record under `identifier`; a new one owning and equipping `defaultItem`
    /// when absent.
    std::shared_ptr<ItemSetData> GetItemSet(const std::string& identifier, int32_t defaultItem);
    /// The ownership record of a non-stackable set, under its asset name; every item whose
    /// default level is 1 or more is owned. ArgumentException for a stackable set.
    std::shared_ptr<ItemSetData> GetItemSet(const ItemSet& set);
    /// The quantity record of a stackable set, under its asset name; a new record starts with
    /// the default levels as quantities. ArgumentException for a non-stackable set.
    std::shared_ptr<QuantityItemSetData> GetQuantityItemSet(const ItemSet& set);
    /// The quantity record under `identifier`, made empty when absent (`freshNew` tells).
    std::shared_ptr<QuantityItemSetData> GetCustomItemsetData(const std::string& identifier,
                                                              bool& freshNew);
    /// The quantity record under a feature's own `key`, made empty when absent.
    std::shared_ptr<QuantityItemSetData> GetCustomQuantityData(const std::string& key);

private:
    engine::Dictionary<std::string, std::shared_ptr<ItemSetData>> _itemSets = nullptr;
    engine::Dictionary<std::string, std::shared_ptr<QuantityItemSetData>> _quantityItemSets =
        nullptr;
    ALevelSet::ID _nextLevelToPlay;
    float _totalScore = 0.0f;

    REFLECT_DERIVED(AGameProgress, BaseGameProgress, SERIALIZED(_itemSets),
                    SERIALIZED(_quantityItemSets), SERIALIZED(_nextLevelToPlay),
                    SERIALIZED(_totalScore))
};

/// The progress record with one result of type T (a LevelResult) per level.
template <class T>
class GameProgress : public AGameProgress {
public:
    using LevelMap = engine::Dictionary<ALevelSet::ID, std::shared_ptr<T>>;

    const LevelMap& Levels() const { return _levels; }

    bool TryGetLevelResult(ALevelSet::ID id, std::shared_ptr<LevelResult>& result) const override {
        std::shared_ptr<T> found;
        const bool has = !_levels.IsNull() && _levels.TryGetValue(id, found);
        result = std::move(found);
        return has;
    }
    /// Replaces any earlier result and adds the whole score of `result` to the total (source
    /// "LevelEnd"), however often the level is stored. InvalidCastException for a result that
    /// is not a T, NullReferenceException for none; nothing is stored then.
    void SetLevelResult(AGameContext* ctx, ALevelSet::ID id,
                        const std::shared_ptr<LevelResult>& result) override {
        if (!result) engine::ThrowNullReference();
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(result);
        if (!typed) engine::detail::ThrowInvalidCast();
        if (_levels.IsNull()) _levels = LevelMap();
        _levels[id] = typed;
        ChangeTotalScore(ctx, typed->score, "LevelEnd");
    }
    std::shared_ptr<LevelResult> MergeLevelResult(
        ALevelSet::ID id, const std::shared_ptr<LevelResult>& newResult) const override {
        auto merged = std::make_shared<T>();
        merged->Merge(newResult);
        std::shared_ptr<LevelResult> old;
        if (TryGetLevelResult(id, old)) merged->Merge(old);
        return merged;
    }
    void ResetAllData() override {
        AGameProgress::ResetAllData();
        if (!_levels.IsNull()) _levels.Clear();
    }

private:
    LevelMap _levels;

    REFLECT_DERIVED(GameProgress, AGameProgress, SERIALIZED(_levels))
};

REFLECT_DEFINE_TEMPLATE((class T), GameProgress<T>)
