/*
 * Turns money amounts into bill objects and back. An add either places new bills on top of the
 * pile or, through Regroup, takes the pile apart and lays out the combined total afresh; a removal
 * works from the last bill backwards and may split one. _counterItems holds the amounts, while the
 * base stack holds the same bill objects as members, so both must change together. The public add
 * and remove save the total afterwards; the WithoutSave variants let a regroup finish before
 * anything is written.
 */
#include "idle/stacks/money_item_stack.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/base/errors.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "idle/stacks/grid_item_stack.h"
#include "level/runtime/level_player.h"
#include "shell/context/game_context.h"

REFLECT_DEFINE(MoneyItemStack)
REFLECT_DEFINE(MoneyItemStack::MoneyItem)

namespace {

constexpr int32_t kMoneyMax = std::numeric_limits<int32_t>::max();

int32_t MoneyAmountOf(const ItemCluster& cluster) {
    return cluster.items.IsNull() || cluster.items.Count() == 0 ? 0 : cluster.items[0].count;
}
int32_t MoneyAmountOf(const std::shared_ptr<ItemCluster>& cluster) {
    return cluster ? MoneyAmountOf(*cluster) : 0;
}

int32_t MoneyCurrencyOf(const ItemCluster& cluster) {
    return cluster.items.IsNull() || cluster.items.Count() == 0 ? 0 : cluster.items[0].id;
}

// The sum is formed in 64 bits and then clamped: 2147483000 + 1000 gives 2147483647 instead of
// overflowing.
int32_t MoneySaturatedSum(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), kMoneyMax));
}

/// Makes `slot` the one-pair bag (`set`, id, count), reusing its list when it has one pair.
void MoneyWriteCluster(ItemCluster& slot, const engine::Ref<ItemSet>& set, int32_t id,
                       int32_t count) {
    // The set is written first, then the pair. A slot left over from an earlier bill has its one
    // pair overwritten, so stale amounts do not survive.
    slot.set = set;
    if (slot.items.IsNull() || slot.items.Count() != 1) {
        slot.items = engine::List<ItemCluster::ItemContent>();
        slot.items.Add({id, count});
    } else {
        slot.items[0] = {id, count};
    }
}

}  // namespace

void MoneyItemStack::Awake() {
    BaseItemStack::Awake();
    EnsurePool();
}

// The pool hangs on the LevelPlayer at the root of the hierarchy. Adds call this again, so a pile
// that found no player in Awake can still get its pool later.
void MoneyItemStack::EnsurePool() {
    if (_pool) return;
    const engine::Ref<::LevelPlayer> player = GetTransform()->Root()->GetComponent<::LevelPlayer>();
    if (player) _pool = ItemPool::Get(player);
}

bool MoneyItemStack::TrySetPersistent(const engine::Ref<AGameContext>& context,
                                      const std::string& uniqueKey) {
    // The key can be set only once; a second call would add a saved total to the pile again.
    if (!_persistentKey.empty() || uniqueKey.empty()) return false;
    _persistentKey = uniqueKey;
    _context = context;
    const auto progress = _context ? _context->GameProgressValue() : nullptr;
    const int32_t saved = progress ? progress->GetInt(_persistentKey, 0) : 0;
    // Money already in the pile is kept: 20 lying there and 50 saved are written back as 70. If
    // the add fails, the saved value is left untouched.
    if (saved > 0 && AddMoneyWithoutSave(saved, false)) (void)TrySaveMoney();
    return true;
}

bool MoneyItemStack::AddMoney(int32_t money, bool recursive) {
    if (!AddMoneyWithoutSave(money, recursive)) return false;
    (void)TrySaveMoney();
    return true;
}

bool MoneyItemStack::RemoveMoney(int32_t money, ExposedList<ItemCluster>& clusters) {
    if (!RemoveMoneyWithoutSave(money, &clusters)) return false;
    (void)TrySaveMoney();
    return true;
}

int32_t MoneyItemStack::GetTotalMoney() const {
    // Summed in 64 bits, since several bills together can exceed the int range that one bill keeps
    // to.
    int64_t total = 0;
    for (const ItemMoneyCounter& bill : _counterItems) total += MoneyAmountOf(bill.cluster);
    return static_cast<int32_t>(std::min<int64_t>(total, kMoneyMax));
}

bool MoneyItemStack::TrySaveMoney() {
    if (_persistentKey.empty()) return false;
    const auto progress = _context ? _context->GameProgressValue() : nullptr;
    if (!progress) return false;
    progress->SetInt(_persistentKey, GetTotalMoney());
    // The total is already in the progress value at this point; without a file the save step is
    // skipped and the result is still true.
    if (auto* file = _context->GameProgress()) file->SaveValue(file->ValueUnsafe());
    return true;
}

bool MoneyItemStack::AddMoneyWithoutSave(int32_t money, bool recursive) {
    if (money < 0) return false;
    EnsurePool();
    if (MoneyItemsCount() == 0)
        throw engine::InvalidOperationException(Describe("Money Items must be set."));
    const int32_t total = GetTotalMoney();
    // With denominations 1, 10 and 50, adding 4 and then 7 without a regroup leaves two small
    // bills of 4 and 7; a regroup lays out 11 as 10 and 1. The recursive flag keeps the inner add
    // from regrouping again.
    if (checkStackForBiggerDenominaton && !recursive && total > 0) return Regroup(money, total);
    if (!PlaceBills(money)) return false;
    PlayEffect(incomeGeneratedEffect);
    return true;
}

// The old bills are only detached, not recycled, until the new layout has succeeded, so that a
// failure can still put them back. The total must be read before the detach, which empties
// _counterItems.
bool MoneyItemStack::Regroup(int32_t money, int32_t total) {
    _stackReorder = true;
    DetachBills();
    const bool added = AddMoneyWithoutSave(MoneySaturatedSum(money, total), true);
    if (added) {
        for (const ItemMoneyCounter& bill : _detached) RecycleBill(bill.item);
    } else {
        // Nothing is lost: the bills placed so far go, the old pile comes back.
        (void)RemoveMoneyWithoutSave(GetTotalMoney(), nullptr);
        RestoreBills();
    }
    // The flag is cleared only after the new or restored bills are placed, because AddMoneyItem
    // reads it.
    _detached.ClearFast();
    _stackReorder = false;
    return added;
}

// Searches from the largest value down and relies on ascending order. Index 0 is the fallback even
// when its own value exceeds the rest.
int32_t MoneyItemStack::ChooseDenomination(int32_t rest) const {
    for (int32_t i = moneyItems.Length() - 1; i >= 1; --i)
        if (MoneyAmountOf(moneyItems[i].minValue) <= rest) return i;
    return 0;
}

// Greedy split: with values 1, 10 and 50, 73 becomes 50, 10, 10 and one bill of the lowest kind
// carrying 3.
bool MoneyItemStack::PlaceBills(int32_t money) {
    int32_t rest = money;
    while (rest > 0) {
        const int32_t index = ChooseDenomination(rest);
        const MoneyItem& denomination = moneyItems[index];
        // The lowest denomination takes the whole remainder in one bill, which ends the loop.
        const int32_t amount = index == 0 ? rest : MoneyAmountOf(denomination.minValue);
        // A higher denomination worth 0 would never reduce the rest, so it stops the add instead
        // of looping forever.
        if (amount <= 0) return false;
        if (_pool && denomination.item && CanAdd(denomination.item)) {
            const engine::Ref<Item> bill =
                _pool->SpawnItem(denomination.item, GetTransform(), engine::Vector3::Zero);
            int32_t key = -1;
            if (!AddMoneyItem(bill, key)) {
                RecycleBill(bill);
                return false;
            }
            const int32_t slot = _counterItems.AddFast();
            const ItemCluster* value = denomination.minValue.get();
            MoneyWriteCluster(_counterItems.array[slot].cluster, value ? value->set : nullptr,
                              value ? MoneyCurrencyOf(*value) : 0, amount);
            _counterItems.array[slot].item = bill;
        } else {
            // With no new bill possible, the amount goes onto the last one. If only 50 and 10 of
            // the 73 found room, the last bill ends at 23 and the total still holds.
            if (_counterItems.Count() == 0) return false;
            ItemCluster& last = _counterItems.Last().cluster;
            last.items[0].count = MoneySaturatedSum(last.items[0].count, amount);
        }
        rest -= amount;
    }
    return true;
}

bool MoneyItemStack::AddMoneyItem(const engine::Ref<Item>& bill, int32_t& key) {
    key = -1;
    if (!itemParent) {
        engine::Debug::LogError(Describe("item parent must be set."));
        return false;
    }
    if (!BaseItemStack::AddItem(bill, key)) return false;
    // Reparenting comes before placing, since GetPosition is in itemParent's frame.
    Reparent(bill, itemParent);
    // During a regroup bills are set straight into their cells, even with an animator.
    if (!animator || _stackReorder) {
        bill->GetTransform()->SetLocalPosition(GetPosition(key));
    } else {
        animator->Animate(
            {bill, engine::Ref<BaseItemStack>(this), GetPosition(key), GetEuler(key)});
    }
    return true;
}

// Taking 15 from bills 50, 10, 10, 3 removes the 3 and a 10, then cuts the next 10 to 8; clusters
// receives 3, 10 and 2. Asking for more than the pile holds empties it and still returns true, so
// callers must read the amounts from clusters.
bool MoneyItemStack::RemoveMoneyWithoutSave(int32_t money, ExposedList<ItemCluster>* clusters) {
    if (clusters) clusters->ClearFast();
    if (_counterItems.Count() == 0) return false;
    int32_t rest = money;
    while (rest > 0 && _counterItems.Count() > 0) {
        ItemMoneyCounter& bill = _counterItems.Last();
        const int32_t amount = MoneyAmountOf(bill.cluster);
        // Only a bill larger than the rest is split; an equal one is taken whole, so no bill of 0
        // remains.
        if (rest < amount) {
            bill.cluster.items[0].count = amount - rest;
            if (clusters)
                MoneyWriteCluster(clusters->array[clusters->AddFast()], bill.cluster.set,
                                  MoneyCurrencyOf(bill.cluster), rest);
            break;
        }
        (void)RemoveItem(bill.item);
        RecycleBill(bill.item);
        if (clusters && amount > 0)
            MoneyWriteCluster(clusters->array[clusters->AddFast()], bill.cluster.set,
                              MoneyCurrencyOf(bill.cluster), amount);
        // The slot keeps its storage for the next bill (taking the entry out would copy it).
        _counterItems.SetCountFast(_counterItems.Count() - 1);
        rest -= amount;
    }
    PlayEffect(incomeCollectedEffect);
    return true;
}

void MoneyItemStack::DetachBills() {
    _detached.ClearFast();
    for (ItemMoneyCounter& bill : _counterItems) {
        (void)RemoveItem(bill.item);
        const int32_t slot = _detached.AddFast();
        // The entries are exchanged: the detached one now holds the bill and its amount, and the
        // pile slot is overwritten when it is next used.
        std::swap(_detached.array[slot], bill);
    }
    _counterItems.ClearFast();
}

void MoneyItemStack::RestoreBills() {
    // The bills were members a moment ago: filters that refuse now must not lose them.
    std::vector<engine::Ref<IFilter>> held;
    // The members' filters are set aside for the loop and swapped back afterwards.
    held.swap(filters);
    for (ItemMoneyCounter& bill : _detached) {
        int32_t key = -1;
        if (!AddMoneyItem(bill.item, key)) {
            engine::Debug::LogError(Describe("a bill of the pile could not be put back."));
            continue;
        }
        const int32_t slot = _counterItems.AddFast();
        std::swap(_counterItems.array[slot], bill);
    }
    filters.swap(held);
}

// Without a pool the bill is only deactivated.
void MoneyItemStack::RecycleBill(const engine::Ref<Item>& bill) {
    if (!bill) return;
    if (_pool) {
        _pool->Recycle(bill);
    } else {
        bill->GetGameObject()->SetActive(false);
    }
}

void MoneyItemStack::PlayEffect(ReusableReference& effect) {
    if (effect.ReferenceItem()) (void)effect.SpawnItem(engine::Vector3::Zero, GetTransform());
}

engine::Vector3 MoneyItemStack::GetPosition(int32_t index) const {
    return StackGrid::GetPosition(bottomItemCount, gridDimension, index);
}

engine::Vector3Int MoneyItemStack::GetCoordinate(int32_t index) const {
    return StackGrid::GetCoordinate(bottomItemCount, index);
}
