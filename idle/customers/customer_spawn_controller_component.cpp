/*
 * Runs a level's customer loop. Spawn and stop zones wait one physics step, then look the
 * controller up in the level player's extras and register. After a short delay the controller
 * starts a timer; whenever it runs out, one spawn is tried and the next timer begins. A spawned
 * customer takes a place in a drawn shop and walks to one of its stacks; the trigger zones it
 * enters then call back into the controller, which sends it on or returns it to the pool. The
 * level's and the shop's counts rise together on a spawn and fall together on a release.
 */
#include "idle/customers/customer_spawn_controller_component.h"

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "idle/units/animation_based_unit.h"
#include "level/components/component_support.h"
#include "level/runtime/level_player.h"

LEVEL_COMPONENT_DEFINE(CustomerSpawnControllerComponent)
REFLECT_DEFINE(CustomerSpawner)
REFLECT_DEFINE(CustomerAction)

namespace {

// The delay between the controller's start and its first spawn attempt's timer.
constexpr float kCustomerLoopDelay = 0.1f;

/// Runs `step` of `behaviour` at the player's next physics step, when `behaviour` still exists.
template <class T>
void CustomerZoneAfterStep(T* behaviour, const engine::Ref<LevelPlayer>& player,
                           void (T::*step)(engine::Any, bool)) {
    const engine::Ref<T> self(behaviour);
    // The controller stores itself in the extras in its own Start, so the wait lets zones that
    // start before it still find it.
    player->FixedActionManager().DoTimedAction(0.0f, nullptr,
                                               [self, step](engine::Any data, bool complete) {
                                                   if (self) (self.Get()->*step)(data, complete);
                                               });
}

}  // namespace

void CustomerSpawner::Start(const BaseComponent::InitArgs& initData) {
    _player = initData.player;
    CustomerZoneAfterStep(this, _player, &CustomerSpawner::Register);
}

void CustomerSpawner::Register(engine::Any, bool complete) {
    if (!complete || !_player) return;
    if (auto controller = CustomerSpawnControllerComponent::Data::Find(_player))
        controller->Register(engine::Ref<CustomerSpawner>(this));
}

void CustomerAction::Start(const BaseComponent::InitArgs& initData) {
    _player = initData.player;
    CustomerZoneAfterStep(this, _player, &CustomerAction::Register);
}

void CustomerAction::Register(engine::Any, bool complete) {
    if (complete) RegisterNow();
}

void CustomerAction::RegisterNow() {
    // The delegate doubles as the registered mark: the controller sets it, so the delayed step and
    // an early trigger entry file the zone only once.
    if (customerTargetAciton || !_player) return;
    if (auto controller = CustomerSpawnControllerComponent::Data::Find(_player))
        controller->Register(engine::Ref<CustomerAction>(this));
}

void CustomerAction::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    if (!other || !other->GetGameObject()->CompareTag(BaseAI::c_tag)) return;
    const engine::Ref<BaseAI> customer = other->GetComponent<BaseAI>();
    // A customer taken back into the pool in this step may still be reported by another zone.
    if (!customer || !customer->IsActiveAndEnabled()) return;
    if (!customerTargetAciton) {
        // A zone on a unit's object may never have been started as an extension.
        const engine::Ref<AnimationBasedUnit> unit = GetComponent<AnimationBasedUnit>();
        if (!unit || !unit->Spawner()) return;
        _player = unit->Spawner()->LevelPlayerRef();
        RegisterNow();
        if (!customerTargetAciton) return;
    }
    const engine::Ref<CustomerTarget> stop = customer->CurrentStop();
    // Crossing a zone of another kind on the way does nothing, while any zone of the current kind
    // counts, even if a different one was drawn as the target.
    if (!stop || stop != target) return;
    // Listeners run while this is still the customer's current stop; the next call advances or
    // releases it.
    onCustomerArrived.Invoke(customer);
    customerTargetAciton(customer);
}

std::shared_ptr<CustomerSpawnControllerComponent::Data>
CustomerSpawnControllerComponent::Data::Find(const engine::Ref<LevelPlayer>& player) {
    std::shared_ptr<Data> controller;
    if (!player || !player->TryGetExtra(engine::Any(std::string(c_key)), controller)) return {};
    return controller;
}

void CustomerSpawnControllerComponent::Data::Register(const engine::Ref<CustomerSpawner>& zone) {
    _spawnZones.push_back(zone);
}

void CustomerSpawnControllerComponent::Data::Register(const engine::Ref<CustomerAction>& action) {
    action->customerTargetAciton =
        BindComponent<CustomerAction::TargetAction>(this, &Data::SetNextTarget);
    // Zones of one kind share a list, from which SetNextTarget draws; the first zone of a kind
    // opens a new entry.
    if (TriggerList* list = TriggersOf(action->target)) {
        list->push_back(action->GetTransform());
        return;
    }
    _triggers.emplace_back(action->target, TriggerList{action->GetTransform()});
}

void CustomerSpawnControllerComponent::Data::Register(
    std::shared_ptr<ShopSpawnerComponent::Data> shop) {
    _shops.push_back(std::move(shop));
}

void CustomerSpawnControllerComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _customers = CustomerManager::GetCache(_player);
    _player->SetExtra(engine::Any(std::string(c_key)), Boxed());
    _player->RoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::StartSpawnLoop),
        kCustomerLoopDelay);
}

void CustomerSpawnControllerComponent::Data::End() {
    // The delayed action from Start is not kept and cannot be stopped here, so StartSpawnLoop
    // checks this flag when it fires.
    _ended = true;
    _loop.Stop();
}

void CustomerSpawnControllerComponent::Data::StartSpawnLoop(bool complete, engine::Any) {
    if (!complete || _ended || !_player) return;
    _loop = _player->FixedRoutineManager().DoRoutine(
        nullptr, spawnCooltime,
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::SpawnLoopEnded));
}

void CustomerSpawnControllerComponent::Data::SpawnLoopEnded(bool complete, engine::Any data) {
    if (!complete || _ended) return;
    TrySpawn();
    // Each round starts its own successor and reads spawnCooltime again, so a changed value
    // applies from the next round.
    StartSpawnLoop(true, data);
}

CustomerSpawnControllerComponent::Data::TriggerList*
CustomerSpawnControllerComponent::Data::TriggersOf(const engine::Ref<CustomerTarget>& kind) {
    // The result points into _triggers, so it must not be kept across the registration of a new
    // kind.
    for (auto& [stop, list] : _triggers)
        if (stop == kind) return &list;
    return nullptr;
}

void CustomerSpawnControllerComponent::Data::TrySpawn() {
    if (!_shops.empty()) {
        // The limit is summed afresh because shops change: active shops with limits 3 and 2 allow
        // 5 customers. With no shop registered the old limit stays, which is 0 at first.
        _maxCustomer = 0;
        for (const auto& shop : _shops)
            if (shop->IsActiveInHierarchy()) _maxCustomer += shop->currentCustomerLimit();
    }
    if (_currentCustomers >= _maxCustomer) return;
    const float r = engine::Random::Value();
    // At a rate of 0.25 a draw of 0.2 spawns and 0.3 does not. Without any trigger zone nothing
    // would move a customer on, so none is released.
    if (r >= spawnRate || _spawnZones.empty() || _triggers.empty() || !_customerList) return;
    // The shop is drawn before a customer is taken: when no shop can take one, the pool keeps
    // its customers and the next attempt tries again.
    const std::shared_ptr<ShopSpawnerComponent::Data> shop = DrawShop();
    if (!shop) return;
    const engine::Ref<BaseAI> prefab = _customerList->DrawPrefab();
    if (!prefab) return;
    const engine::Ref<BaseAI> customer = _customers->InstantiateAi(prefab, _player);
    const engine::Ref<CustomerSpawner>& zone = _spawnZones[static_cast<size_t>(
        engine::Random::Range(0, static_cast<int32_t>(_spawnZones.size())))];
    const engine::Vector3 at =
        zone ? zone->GetTransform()->Position() : _player->GetTransform()->Position();
    // A customer from the pool starts its queue over.
    customer->ResetCustomer();
    const engine::Ref<engine::NavMeshAgent>& agent = customer->Agent();
    // The customer is placed before it gets a target, so that its path starts at the spawn zone
    // and not where it was last released.
    if (!agent || !agent->Warp(at)) customer->GetTransform()->SetPosition(at);
    ++shop->currentCustomers;
    customer->SetShop(shop);
    // SetTarget leaves the queue index at 0, so the customer is first moved on by a zone of its
    // queue's first kind.
    customer->SetTarget(shop->GetRandomStack());
    ++_currentCustomers;
}

std::shared_ptr<ShopSpawnerComponent::Data> CustomerSpawnControllerComponent::Data::DrawShop() {
    _allChance = 0.0f;
    for (const auto& shop : _shops) {
        if (!shop->IsActiveInHierarchy() || !shop->IsVisible() || !shop->isAvaliableForCustomer())
            continue;
        if (shop->currentCustomerRate() > 0.0f) _allChance += shop->currentCustomerRate();
    }
    if (_allChance <= 0.0f) return {};
    const float y = engine::Random::Range(0.0f, _allChance);
    float sum = 0.0f;
    std::shared_ptr<ShopSpawnerComponent::Data> chosen;
    // This loop must skip the same shops as the one above, or the sum would not match the total.
    // With rates 2 and 3, a draw of 1.5 takes the first shop and 4 the second.
    for (const auto& shop : _shops) {
        if (!shop->IsActiveInHierarchy() || !shop->IsVisible() || !shop->isAvaliableForCustomer() ||
            shop->currentCustomerRate() <= 0.0f)
            continue;
        chosen = shop;  // the last candidate takes what rounding leaves over
        sum += shop->currentCustomerRate();
        if (sum >= y) break;
    }
    return chosen;
}

void CustomerSpawnControllerComponent::Data::SetNextTarget(engine::Ref<BaseAI> customer) {
    // A released customer is inactive, so a late second report cannot free its place twice.
    if (!customer || !customer->IsActiveAndEnabled()) return;
    const int32_t k = customer->currentTargetIndex() + 1;
    const auto& queue = customer->currentTargetQueue();
    // In a queue of three, a customer at index 1 goes on to index 2; at index 2, k is 3 and it
    // leaves. An empty entry ends the queue too.
    if (queue.IsNull() || k >= queue.Count() || !queue[k]) {
        Release(customer);
        return;
    }
    TriggerList* zones = TriggersOf(queue[k]);
    if (!zones || zones->empty()) {
        engine::Debug::LogError(customer->GetGameObject()->Name() +
                                ": no zone is registered for the next stop; the customer leaves.");
        // Releasing it keeps a customer with nowhere to go from holding its shop's place for good;
        // it also counts as served.
        Release(customer);
        return;
    }
    customer->SetNextTarget((*zones)[static_cast<size_t>(
        engine::Random::Range(0, static_cast<int32_t>(zones->size())))]);
}

void CustomerSpawnControllerComponent::Data::Release(const engine::Ref<BaseAI>& customer) {
    // The shop's place is given back before SetShop drops the link to it.
    if (const auto& shop = customer->TargetShop()) --shop->currentCustomers;
    customer->SetShop(nullptr);
    // Clearing the path keeps a reused customer from carrying on along its old route.
    if (const auto& agent = customer->Agent(); agent && agent->IsOnNavMesh()) agent->ResetPath();
    --_currentCustomers;
    ++_served;
    // The pool deactivates the customer, so this comes after the work on its shop and agent.
    _customers->DestroyAi(customer);
}
