/*
 * Moves and pays for the simple actors of an idle yard and prints the yard's totals. Walkers and
 * buyers act in the fixed physics step, cashiers only when their stop raises its arrival event.
 * Each actor keeps its own running counts, and ReportIdleYard reads these together with the
 * stacks, wallets, customers, units and pay zones of one level.
 */
#include "app/idle_sample.h"

#include <cstdio>
#include <vector>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "idle/items/item_pool.h"
#include "idle/stacks/grid_item_stack.h"
#include "idle/units/unit_spawner_component.h"
#include "idle/upgraders/on_stand_continuous_unit_upgrader.h"
#include "shell/economy/wallet_component.h"

REFLECT_DEFINE(SampleWalker)
REFLECT_DEFINE(SampleWalker::Stop)
REFLECT_DEFINE(SampleBuyer)
REFLECT_DEFINE(SampleCashier)

void SampleWalker::Awake() { _body = GetComponent<engine::Rigidbody>(); }

void SampleWalker::FixedUpdate() {
    // _reached is both the number of stops done and the index of the next one, so the walker halts
    // for good once it equals the length.
    if (!_body || stops.IsNull() || _reached >= stops.Length()) return;
    const float now = engine::Time::FixedTime();
    if (now < _standUntil) return;
    const engine::Ref<engine::Transform> parent = GetTransform()->Parent();
    // Stops are given in the parent's space, so a yard that is moved or turned takes the route
    // along; without a parent they are world positions.
    const engine::Vector3& local = stops[_reached].position;
    const engine::Vector3 target = parent ? parent->TransformPoint(local) : local;
    const engine::Vector3 from = _body->Position();
    const engine::Vector3 way = target - from;
    const float step = speed * engine::Time::FixedDeltaTime();
    // With speed 2 and a fixed delta of 0.02 a step is 0.04. When no more than that is left, the
    // walker lands exactly on the target, which prevents overshoot and keeps a zero way from being
    // normalised.
    if (way.Magnitude() > step) {
        _body->MovePosition(from + way.Normalized() * step);
        return;
    }
    _body->MovePosition(target);
    _standUntil = now + stops[_reached].wait;
    ++_reached;
}

void SampleBuyer::FixedUpdate() {
    if (!stack || !till) return;
    const auto player = GetTransform()->Root()->GetComponent<LevelPlayer>();
    while (stack->ItemCount() > 0) {
        // A new enumerator is made for each item because the removal below changes the collection
        // it walks.
        auto members = stack->Items().GetPairEnumerator();
        if (!members.MoveNext()) break;
        const engine::Ref<Item> item = members.Current().second;
        // A refused removal ends the loop; going on would find the count unchanged and could
        // repeat without end.
        if (!stack->RemoveItem(item)) break;
        if (player) ItemPool::Get(player)->Recycle(item);
        // The item counts whether or not the till takes the money: three items at 5 with one
        // payment refused give 3 bought and 10 earned.
        ++_bought;
        if (till->AddMoney(price, false)) _earned += price;
    }
}

void SampleCashier::Start() {
    if (stop)
        stop->onCustomerArrived +=
            engine::Action<engine::Ref<BaseAI>>::Handler::Bind(this, &SampleCashier::TakePayment);
}

// Binds the same object and method as Start, so that the removal matches the handler added there.
// Left in place, it would let the stop call into a destroyed cashier.
void SampleCashier::OnDestroy() {
    if (stop)
        stop->onCustomerArrived -=
            engine::Action<engine::Ref<BaseAI>>::Handler::Bind(this, &SampleCashier::TakePayment);
}

void SampleCashier::TakePayment(engine::Ref<BaseAI>) {
    ++_paid;
    _earned += price;
}

namespace {

/// The behaviours of type T in the level on `player`.
template <class T>
std::vector<engine::Ref<T>> IdleInLevel(const LevelPlayer& player) {
    // The search is not limited to one level, so whatever lies outside this player's transform
    // tree is dropped afterwards.
    std::vector<engine::Ref<T>> found = engine::Object::FindObjectsOfType<T>();
    std::erase_if(found, [&](const engine::Ref<T>& behaviour) {
        return !behaviour->GetTransform()->IsChildOf(player.GetTransform());
    });
    return found;
}

}  // namespace

void ReportIdleYard(LevelPlayer& player) {
    for (const auto& walker : IdleInLevel<SampleWalker>(player)) {
        std::printf("walker '%s': %d of %d stops reached, at %s\n", walker->Name().c_str(),
                    walker->StopsReached(), walker->stops.IsNull() ? 0 : walker->stops.Length(),
                    walker->GetTransform()->Position().ToString().c_str());
    }
    for (const auto& buyer : IdleInLevel<SampleBuyer>(player))
        std::printf("buyer '%s': %d items bought for %d money\n", buyer->Name().c_str(),
                    buyer->Bought(), buyer->Earned());
    for (const auto& stack : IdleInLevel<GridItemStack>(player))
        std::printf("item stack '%s': %d of %d items\n", stack->Name().c_str(), stack->ItemCount(),
                    stack->maxCount);
    for (const auto& pile : IdleInLevel<MoneyItemStack>(player))
        std::printf("money pile '%s': %d money in %d bills\n", pile->Name().c_str(),
                    pile->GetTotalMoney(), pile->CounterItemsCount());
    for (const auto& wallet : IdleInLevel<WalletComponent>(player)) {
        if (wallet->Initialized())
            std::printf("wallet '%s': %d money\n", wallet->Name().c_str(), wallet->GetAmount(0));
    }
    for (const auto& cashier : IdleInLevel<SampleCashier>(player))
        std::printf("till '%s': %d customers paid %d money\n", cashier->Name().c_str(),
                    cashier->Paid(), cashier->Earned());
    // The customer loop and the units are Data components reached through the player, so they come
    // from its enumerator and not from IdleInLevel.
    auto controllers = player.AllComponentsOfType<CustomerSpawnControllerComponent::Data>();
    while (controllers.MoveNext()) {
        const CustomerSpawnControllerComponent::Data& shopLoop = *controllers.Current();
        const CustomerManager* pool = shopLoop.Customers().get();
        std::printf("customers: %d of at most %d walking, %d served\n", shopLoop.CurrentCustomers(),
                    shopLoop.MaxCustomer(), shopLoop.ServedCustomers());
        if (pool)
            std::printf("customer pool: %d made, %d out, %d spare\n", pool->MadeCount(),
                        pool->ActiveCount(), pool->SpareCount());
        for (const auto& shop : shopLoop.Shops())
            std::printf("shop '%s': %d of %d customers\n", shop->UniqueId().c_str(),
                        shop->currentCustomers, shop->currentCustomerLimit());
    }
    auto units = player.AllComponentsOfType<UnitSpawnerComponent::Data>();
    while (units.MoveNext()) {
        const UnitSpawnerComponent::Data& unit = *units.Current();
        std::printf("unit '%s': rank %d of %d, %s\n", unit.UniqueId().c_str(), unit.Rank(),
                    unit.RankCount(), unit.IsVisible() ? "shown" : "hidden");
    }
    for (const auto& zone : IdleInLevel<OnStandContinuousUnitUpgrader>(player)) {
        // Either amount may be absent, which prints as 0.
        const auto& progress = zone->ProgressData();
        std::printf("pay zone '%s': %d paid, %d left\n", zone->Name().c_str(),
                    progress.CurrentAmount() ? progress.CurrentAmount()->GetCount(0) : 0,
                    progress.LeftAmount() ? progress.LeftAmount()->GetCount(0) : 0);
    }
}
