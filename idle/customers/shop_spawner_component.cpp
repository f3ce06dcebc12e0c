/*
 * Ties a shop unit to the flow of customers. A trigger gathers item stacks, and the shop's data
 * draws one of them on request and answers the limit and rate for its current rank. Start looks up
 * the trigger's component first, so no stack can be drawn before it has run, and registration with
 * the spawn controller follows in a later callback.
 */
#include "idle/customers/shop_spawner_component.h"

#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "idle/customers/customer_spawn_controller_component.h"
#include "level/components/component_support.h"

LEVEL_COMPONENT_DEFINE(ShopSpawnerComponent)
REFLECT_DEFINE(ShopStackDepositer)

engine::Ref<engine::Transform> ShopStackDepositer::GetRandomStack() const {
    std::vector<engine::Ref<engine::Transform>> live;
    for (const auto& stack : _stacks)
        if (stack && stack->IsActiveAndEnabled()) live.push_back(stack->GetTransform());
    if (live.empty()) return {};
    // The index relies on Range leaving out its upper bound: three live stacks give 0, 1 or 2.
    return live[static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(live.size())))];
}

void ShopStackDepositer::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    engine::Ref<BaseItemStack> stack;
    if (!other || !BaseItemStack::TryGet(other, stack) || !stack) return;
    // A stack that enters again would otherwise be listed twice and drawn twice as often.
    for (const auto& known : _stacks)
        if (known == stack) return;
    _stacks.push_back(stack);
}

int32_t ShopSpawnerComponent::Data::currentCustomerLimit() const {
    const int32_t rank = Rank();
    // With limits {2, 4}, rank 1 gives 4 and rank 2 gives 0, which makes isAvaliableForCustomer
    // false.
    if (customerLimit.IsNull() || rank < 0 || rank >= customerLimit.Length()) return 0;
    return customerLimit[rank];
}

float ShopSpawnerComponent::Data::currentCustomerRate() const {
    const int32_t rank = Rank();
    if (customerRate.IsNull() || rank < 0 || rank >= customerRate.Length()) return 0.0f;
    return customerRate[rank];
}

bool ShopSpawnerComponent::Data::IsActiveInHierarchy() const {
    return Instance() && Instance()->GetGameObject()->ActiveInHierarchy();
}

engine::Ref<engine::Transform> ShopSpawnerComponent::Data::GetRandomStack() const {
    return _stackDepositer ? _stackDepositer->GetRandomStack() : engine::Ref<engine::Transform>();
}

void ShopSpawnerComponent::Data::Start(const InitArgs& initData) {
    UnitSpawnerComponent::Data::Start(initData);
    // The placed object is hidden until its rank shows, so inactive children count.
    _stackDepositer = Instance()->GetComponentInChildren<ShopStackDepositer>(true);
    AfterStart(this, initData, &Data::RegisterWithController);
}

void ShopSpawnerComponent::Data::RegisterWithController(engine::Any, bool complete) {
    if (!complete || !LevelPlayerRef()) return;
    // shared_from_this makes the controller's pointer share ownership with the existing ones.
    if (auto controller = CustomerSpawnControllerComponent::Data::Find(LevelPlayerRef()))
        controller->Register(std::static_pointer_cast<Data>(shared_from_this()));
}
