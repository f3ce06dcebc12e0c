// Shops of an idle level. A shop is an upgradable unit whose rank decides how many customers it
// serves at once and how often the spawn controller sends one its way; ShopStackDepositer, below
// the shop's object, collects the item stacks that customers walk up to.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "idle/stacks/base_item_stack.h"
#include "idle/units/unit_spawner_component.h"

class ShopStackDepositer : public engine::Behaviour {
public:
    /// One of the listed stacks that are active and enabled, uniformly; none when there is none.
    engine::Ref<engine::Transform> GetRandomStack() const;
    /// The stacks met so far; a stack is never dropped.
    const std::vector<engine::Ref<BaseItemStack>>& Stacks() const { return _stacks; }

    /// Lists the stack of a collider tagged "ItemStack" that starts touching the trigger.
    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;

private:
    std::vector<engine::Ref<BaseItemStack>> _stacks;

    REFLECT_DERIVED(ShopStackDepositer, engine::Behaviour)
};

class ShopSpawnerComponent : public ComponentDefinition<ShopSpawnerComponent> {
public:
    class Data;
};

class ShopSpawnerComponent::Data : public UnitSpawnerComponent::Data {
public:
    /// The weight of the shop in the spawn controller's draw, per rank.
    engine::Array<float> customerRate = nullptr;
    /// How many customers the shop serves at once, per rank.
    engine::Array<int32_t> customerLimit = nullptr;
    /// The customers heading for the shop or served by it now.
    int32_t currentCustomers = 0;

    /// The limit of the current rank; 0 before the shop shows a rank or for a rank the array
    /// does not reach.
    int32_t currentCustomerLimit() const;
    /// The weight of the current rank; 0 before the shop shows a rank or for a rank the array
    /// does not reach.
    float currentCustomerRate() const;
    bool isAvaliableForCustomer() const { return currentCustomers < currentCustomerLimit(); }
    /// Whether the placed object is active in the hierarchy.
    bool IsActiveInHierarchy() const;
    const engine::Ref<ShopStackDepositer>& StackDepositer() const { return _stackDepositer; }

    /// A stack of the shop's depositer (see ShopStackDepositer::GetRandomStack); none without one.
    engine::Ref<engine::Transform> GetRandomStack() const;

    /// Starts the unit, finds the depositer below it and registers with the level's spawn
    /// controller one physics step later.
    void Start(const InitArgs& initData) override;

    LEVEL_COMPONENT(ShopSpawnerComponent, UnitSpawnerComponent::Data, customerRate, customerLimit)

private:
    void RegisterWithController(engine::Any data, bool complete);

    engine::Ref<ShopStackDepositer> _stackDepositer;
};
