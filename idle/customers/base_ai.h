// BaseAI: a customer of an idle level. It walks with its navigation agent to the target it is
// given, first to a stack of its shop, then stop by stop along its queue of stop kinds; the spawn
// controller moves it on when it reaches its current stop. Its object is tagged "Customer".
#pragma once
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/core/behaviour.h"
#include "engine/core/list.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/reflect/reflect.h"
#include "idle/customers/customer_list.h"
#include "idle/customers/shop_spawner_component.h"

class BaseAI : public engine::Behaviour {
public:
    /// The tag of a customer's object.
    static constexpr const char* c_tag = "Customer";

    const engine::Ref<engine::Transform>& Target() const { return _target; }
    const std::shared_ptr<ShopSpawnerComponent::Data>& TargetShop() const { return _targetShop; }
    /// The agent's current path; empty without an agent.
    engine::NavMeshPath Path() const;
    const engine::List<engine::Ref<CustomerTarget>>& currentTargetQueue() const {
        return _targetQueue;
    }
    int32_t currentTargetIndex() const { return _currentTargetIndex; }
    /// The stop kind the customer heads for; none past the end of its queue.
    engine::Ref<CustomerTarget> CurrentStop() const;
    const engine::Ref<engine::NavMeshAgent>& Agent() const { return _agent; }
    /// The stop kinds to walk, in order; an editor value.
    void SetTargetQueue(engine::List<engine::Ref<CustomerTarget>> queue) {
        _targetQueue = std::move(queue);
    }

    /// Heads for `target`.
    void SetTarget(const engine::Ref<engine::Transform>& target);
    /// Heads for `target`, the stop after the current one.
    void SetNextTarget(const engine::Ref<engine::Transform>& target);
    void SetShop(std::shared_ptr<ShopSpawnerComponent::Data> shop) {
        _targetShop = std::move(shop);
    }
    /// Starts the queue over: the current stop is its first.
    void ResetCustomer();
    /// Gives the agent the target's position and lets it walk; nothing without a target or an
    /// agent.
    void RecalculatePath();

    void Awake() override;

private:
    engine::Ref<engine::Transform> _target;
    std::shared_ptr<ShopSpawnerComponent::Data> _targetShop;
    engine::Ref<engine::NavMeshAgent> _agent;
    engine::List<engine::Ref<CustomerTarget>> _targetQueue = nullptr;
    int32_t _currentTargetIndex = 0;

    REFLECT_DERIVED(BaseAI, engine::Behaviour, SERIALIZED(_agent), SERIALIZED(_targetQueue))
};
