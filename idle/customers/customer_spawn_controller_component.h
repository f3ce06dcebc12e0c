// The customer loop of an idle level. CustomerSpawnControllerComponent releases a customer from a
// spawn zone every `spawnCooltime` seconds of physics-step time with chance `spawnRate`, while
// the level's visible shops have room; it sends it to a stack of a shop drawn by the shops'
// weights, then leads it stop by stop along its queue, each stop one of the trigger zones of
// that kind, and takes it back into the pool at the end of its queue. Spawn zones
// (CustomerSpawner), stop zones (CustomerAction) and shops register with the controller one physics
// step after they start, through the level-player extra "cs_key".
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "foundation/timing/routine_manager.h"
#include "idle/customers/base_ai.h"
#include "idle/customers/customer_list.h"
#include "idle/customers/customer_manager.h"
#include "idle/customers/shop_spawner_component.h"
#include "level/runtime/base_component.h"

/// A place where customers appear.
class CustomerSpawner : public engine::Behaviour, public IComponentExtension {
public:
    /// Registers with the level's controller one physics step later.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;

private:
    void Register(engine::Any data, bool complete);

    engine::Ref<LevelPlayer> _player;

    REFLECT_DERIVED(CustomerSpawner, engine::Behaviour)
};

/// A trigger zone that is one stop of kind `target`: a customer whose current stop is that kind
/// is moved on when it enters.
class CustomerAction : public engine::Behaviour, public IComponentExtension {
public:
    using TargetAction = engine::Delegate<void(engine::Ref<BaseAI>)>;

    engine::Ref<CustomerTarget> target;
    /// Moves a customer on; set when the zone registers.
    TargetAction customerTargetAciton;
    /// Raised with each customer that reaches this stop, before it is moved on.
    engine::Action<engine::Ref<BaseAI>> onCustomerArrived;

    bool IsRegistered() const { return static_cast<bool>(_player); }

    /// Registers with the level's controller one physics step later.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;
    /// A customer entering while this zone is its current stop reaches it. A zone on a unit's
    /// object that has not registered yet registers first.
    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;

private:
    void Register(engine::Any data, bool complete);
    void RegisterNow();

    engine::Ref<LevelPlayer> _player;

    REFLECT_DERIVED(CustomerAction, engine::Behaviour, target)
};

class CustomerSpawnControllerComponent
    : public ComponentDefinition<CustomerSpawnControllerComponent> {
public:
    class Data : public BaseComponent {
    public:
        /// The level-player extra under which the controller is kept.
        static constexpr const char* c_key = "cs_key";

        /// The chance, 0 to 1, that an attempt releases a customer.
        float spawnRate = 1.0f;
        /// Seconds of physics-step time between attempts.
        float spawnCooltime = 1.0f;

        /// The controller of `player`'s level; none when it has none.
        static std::shared_ptr<Data> Find(const engine::Ref<LevelPlayer>& player);

        void Register(const engine::Ref<CustomerSpawner>& zone);
        /// Files the zone's transform under its stop kind and lets it move customers on.
        void Register(const engine::Ref<CustomerAction>& action);
        void Register(std::shared_ptr<ShopSpawnerComponent::Data> shop);

        /// Keeps itself as the extra "cs_key" and starts the spawn loop 0.1 s later.
        void Start(const InitArgs& initData) override;
        /// Stops the spawn loop.
        void End() override;
        /// One spawn attempt (see the file's comment); what the loop runs.
        void TrySpawn();
        /// Moves `customer` on to a zone of its next stop, or, past the end of its queue, frees
        /// its place in its shop and takes it back into the pool.
        void SetNextTarget(engine::Ref<BaseAI> customer);

        const engine::Ref<CustomerList>& CustomerListAsset() const { return _customerList; }
        void SetCustomerList(engine::Ref<CustomerList> list) { _customerList = std::move(list); }
        int32_t MaxCustomer() const { return _maxCustomer; }
        int32_t CurrentCustomers() const { return _currentCustomers; }
        /// The customers that reached the end of their queue.
        int32_t ServedCustomers() const { return _served; }
        const std::vector<std::shared_ptr<ShopSpawnerComponent::Data>>& Shops() const {
            return _shops;
        }
        /// The level's customer pool; none before the start.
        const std::shared_ptr<CustomerManager>& Customers() const { return _customers; }

        LEVEL_COMPONENT(CustomerSpawnControllerComponent, BaseComponent, spawnRate, spawnCooltime,
                        SERIALIZED(_customerList))

    private:
        using TriggerList = std::vector<engine::Ref<engine::Transform>>;

        void StartSpawnLoop(bool complete, engine::Any data);
        void SpawnLoopEnded(bool complete, engine::Any data);
        /// A shop drawn by weight among the visible ones with room; none when no such shop has
        /// a positive weight.
        std::shared_ptr<ShopSpawnerComponent::Data> DrawShop();
        TriggerList* TriggersOf(const engine::Ref<CustomerTarget>& kind);
        void Release(const engine::Ref<BaseAI>& customer);

        engine::Ref<CustomerList> _customerList;
        engine::Ref<LevelPlayer> _player;
        std::shared_ptr<CustomerManager> _customers;
        std::vector<std::shared_ptr<ShopSpawnerComponent::Data>> _shops;
        std::vector<engine::Ref<CustomerSpawner>> _spawnZones;
        // Stop kinds in the order they were first registered.
        std::vector<std::pair<engine::Ref<CustomerTarget>, TriggerList>> _triggers;
        RoutineManager::Routine _loop;
        int32_t _maxCustomer = 0;
        float _allChance = 0.0f;
        int32_t _currentCustomers = 0;
        int32_t _served = 0;
        bool _ended = false;
    };
};
