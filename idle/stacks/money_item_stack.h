// MoneyItemStack: a visible pile of money. Its members are bills, each carrying an amount of one
// currency, laid out in the centred grid of GridItemStack. Money is added and taken as amounts;
// by default every add regroups the pile into the largest bills. A persistent pile keeps its
// total in the saved progress, so that uncollected money survives a restart.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/array.h"
#include "engine/math/vector.h"
#include "engine/math/vector_int.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/exposed_list.h"
#include "foundation/pools/reusable_cache.h"
#include "idle/items/item_pool.h"
#include "idle/stacks/base_item_stack.h"
#include "idle/stacks/item_stack_animator.h"
#include "shell/economy/item_cluster.h"

class AGameContext;

class MoneyItemStack : public BaseItemStack {
public:
    /// A denomination: the amount one bill stands for (the first pair of `minValue`; none stands
    /// for 0) and the bill's template.
    struct MoneyItem {
        std::shared_ptr<ItemCluster> minValue;
        engine::Ref<Item> item;

        REFLECT_STRUCT(MoneyItemStack::MoneyItem, minValue, item)
    };
    /// A bill of the pile and the amount it carries.
    struct ItemMoneyCounter {
        ItemCluster cluster;
        engine::Ref<Item> item;
    };

    engine::Vector2Int bottomItemCount{1, 1};
    engine::Vector3 gridDimension = engine::Vector3::One;
    /// Where bills are placed; required.
    engine::Ref<engine::Transform> itemParent;
    engine::Ref<ItemStackAnimator> animator;
    /// The denominations by ascending value; must not be empty.
    engine::Array<MoneyItem> moneyItems = nullptr;
    /// Regroup the whole pile on every add.
    bool checkStackForBiggerDenominaton = true;
    ReusableReference incomeGeneratedEffect;
    ReusableReference incomeCollectedEffect;

    int32_t MoneyItemsCount() const { return moneyItems.IsNull() ? 0 : moneyItems.Length(); }
    int32_t CounterItemsCount() const { return _counterItems.Count(); }
    /// The bills in the order they were added.
    const ExposedList<ItemMoneyCounter>& CounterItems() const { return _counterItems; }
    /// Set only while a regroup re-adds the pile.
    bool StackReorder() const { return _stackReorder; }

    /// Makes the pile persistent under `uniqueKey`, adding the saved total to it; false, changing
    /// nothing, when a key is set already or `uniqueKey` is empty.
    [[nodiscard]] bool TrySetPersistent(const engine::Ref<AGameContext>& context,
                                        const std::string& uniqueKey);
    /// Adds `money` (pass `recursive` false), then saves. False for a negative amount or when
    /// no bill could hold it (the pile then stays as it was).
    [[nodiscard]] bool AddMoney(int32_t money, bool recursive);
    /// Takes up to `money`, last bill first, writing the amounts taken to `clusters` (emptied
    /// first; its slots are reused), then saves. False on an empty pile.
    [[nodiscard]] bool RemoveMoney(int32_t money, ExposedList<ItemCluster>& clusters);
    /// The sum of the bills, held at the int range.
    int32_t GetTotalMoney() const;
    /// Writes the total under the persistent key and asks for a save; false when not persistent.
    bool TrySaveMoney();
    /// Adds one bill object and places it; false when the stack refuses it or has no
    /// `itemParent` (logged).
    [[nodiscard]] bool AddMoneyItem(const engine::Ref<Item>& bill, int32_t& key);

    engine::Vector3 GetPosition(int32_t index) const;
    engine::Vector3Int GetCoordinate(int32_t index) const;
    engine::Vector3 GetEuler(int32_t index) const { return engine::Vector3::Zero; }

    void Awake() override;

private:
    [[nodiscard]] bool AddMoneyWithoutSave(int32_t money, bool recursive);
    [[nodiscard]] bool RemoveMoneyWithoutSave(int32_t money, ExposedList<ItemCluster>* clusters);
    [[nodiscard]] bool Regroup(int32_t money, int32_t total);
    [[nodiscard]] bool PlaceBills(int32_t money);
    void EnsurePool();
    int32_t ChooseDenomination(int32_t rest) const;
    void PlayEffect(ReusableReference& effect);
    /// Takes every bill out of the pile into `_detached`, unrecycled.
    void DetachBills();
    /// Puts the bills of `_detached` back, in order.
    void RestoreBills();
    void RecycleBill(const engine::Ref<Item>& bill);

    ExposedList<ItemMoneyCounter> _counterItems;
    ExposedList<ItemMoneyCounter> _detached;
    bool _stackReorder = false;
    engine::Ref<ItemPool> _pool;
    std::string _persistentKey;
    engine::Ref<AGameContext> _context;

    REFLECT_DERIVED(MoneyItemStack, BaseItemStack, bottomItemCount, gridDimension, itemParent,
                    animator, moneyItems, checkStackForBiggerDenominaton, incomeGeneratedEffect,
                    incomeCollectedEffect)
};
