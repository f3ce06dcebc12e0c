// Automatic item transfer between stacks by proximity. AutoItemCollector pulls items from every
// item stack whose trigger enters its zone into its own stack; AutoItemDepositer pushes items from
// its own stack into every such stack. A transfer moves its first item in the first physics step
// after the entry and then keeps a rate at which the whole acceptable load would move in
// `maxDepositTime`, but never slower than `depositFrequency` items per second.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/auto_indexed_map.h"
#include "idle/stacks/base_item_stack.h"
#include "idle/transfer/trigger_tracker.h"

/// What the collector and the depositer share; they differ in which side receives.
class AutoItemTransfer : public engine::Behaviour {
public:
    /// One stack being served.
    struct ItemDepositer {
        engine::Ref<BaseItemStack> target;
        /// Physics-step time of the entry.
        float startTime = 0.0f;
        /// Items per second.
        float rate = 0.0f;
        int32_t sentCount = 0;

        REFLECT_STRUCT(AutoItemTransfer::ItemDepositer, target, startTime, rate, sentCount)
    };

    engine::Ref<BaseItemStack> stack;
    float maxDepositTime = 0.5f;
    float depositFrequency = 6.0f;
    /// The zone's trigger collider.
    engine::Ref<engine::Collider> trigger;

    /// The records of the stacks being served.
    const AutoIndexedMap<ItemDepositer>& Depositers() const { return _depositers; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

protected:
    /// Whether the own stack receives (collector) or gives (depositer).
    virtual bool OwnStackReceives() const = 0;
    /// Adds the zone's tracker; called once.
    virtual void AddTracker() = 0;

    /// Hands `tracker` this transfer's entry and exit steps (held weakly).
    void Watch(TriggerTracker<int32_t>& tracker);
    /// The tracker of the zone; none before the start.
    virtual const TriggerTracker<int32_t>* Watcher() const = 0;

    AutoIndexedMap<ItemDepositer> _depositers;
    bool _trackerAdded = false;

private:
    void EnsureTracker();
    bool HandleEntry(const engine::Ref<engine::Collider>& other, int32_t& key);
    void HandleExit(int32_t key);
    void Serve(int32_t key);

    REFLECT_DERIVED(AutoItemTransfer, engine::Behaviour, stack, maxDepositTime, depositFrequency,
                    trigger)
};

class AutoItemCollector : public AutoItemTransfer {
public:
    class Tracker : public TriggerTracker<int32_t> {
        REFLECT_DERIVED(AutoItemCollector::Tracker, TriggerTracker<int32_t>)
    };

protected:
    bool OwnStackReceives() const override { return true; }
    void AddTracker() override;
    const TriggerTracker<int32_t>* Watcher() const override { return _tracker.Get(); }

private:
    engine::Ref<Tracker> _tracker;

    REFLECT_DERIVED(AutoItemCollector, AutoItemTransfer)
};

class AutoItemDepositer : public AutoItemTransfer {
public:
    class Tracker : public TriggerTracker<int32_t> {
        REFLECT_DERIVED(AutoItemDepositer::Tracker, TriggerTracker<int32_t>)
    };

protected:
    bool OwnStackReceives() const override { return false; }
    void AddTracker() override;
    const TriggerTracker<int32_t>* Watcher() const override { return _tracker.Get(); }

private:
    engine::Ref<Tracker> _tracker;

    REFLECT_DERIVED(AutoItemDepositer, AutoItemTransfer)
};
