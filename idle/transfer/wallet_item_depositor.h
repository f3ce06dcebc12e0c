// WalletItemDepositor: pays money from its money pile into the wallet of every character standing
// in its zone: up to `maxDepositMoney` each `cooldown` seconds of physics-step time, the first
// payment `cooldown` after the entry. A character who entered while the pile was empty is served
// only after it enters again.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/auto_indexed_map.h"
#include "foundation/containers/exposed_list.h"
#include "idle/stacks/money_item_stack.h"
#include "idle/transfer/trigger_tracker.h"
#include "shell/economy/wallet_component.h"

class WalletItemDepositor : public engine::Behaviour {
public:
    class Tracker : public TriggerTracker<int32_t> {
        REFLECT_DERIVED(WalletItemDepositor::Tracker, TriggerTracker<int32_t>)
    };
    /// One wallet being paid.
    struct MoneyDepositer {
        /// Physics-step time of the last payment, or of the entry.
        float startTime = 0.0f;
        int32_t sentMoney = 0;
        engine::Ref<WalletComponent> wallet;

        REFLECT_STRUCT(WalletItemDepositor::MoneyDepositer, startTime, sentMoney, wallet)
    };

    engine::Ref<MoneyItemStack> stack;
    float cooldown = 0.5f;
    int32_t maxDepositMoney = 10;
    /// The zone's trigger collider.
    engine::Ref<engine::Collider> trigger;

    /// The wallet that entered last.
    const engine::Ref<WalletComponent>& PlayerWallet() const { return _playerWallet; }
    const AutoIndexedMap<MoneyDepositer>& Depositers() const { return _depositers; }

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

private:
    void EnsureTracker();
    bool HandleEntry(const engine::Ref<engine::Collider>& other, int32_t& key);
    void Pay(int32_t key);

    engine::Ref<Tracker> _tracker;
    AutoIndexedMap<MoneyDepositer> _depositers;
    engine::Ref<WalletComponent> _playerWallet;
    ExposedList<ItemCluster> _payment;

    REFLECT_DERIVED(WalletItemDepositor, engine::Behaviour, stack, cooldown, maxDepositMoney,
                    trigger)
};
