/*
 * Connects a tracker on the zone's object with a table of payment records. An accepted entry
 * creates a record, its key becomes the tracker's value for that collider, and the exit hands the
 * key back to delete the record. Each physics step walks the tracked keys and pays those whose
 * wait is over.
 */
#include "idle/transfer/wallet_item_depositor.h"

#include "engine/core/time.h"

REFLECT_DEFINE(WalletItemDepositor)
REFLECT_DEFINE(WalletItemDepositor::Tracker)
REFLECT_DEFINE(WalletItemDepositor::MoneyDepositer)

void WalletItemDepositor::Awake() { EnsureTracker(); }
void WalletItemDepositor::Start() { EnsureTracker(); }

void WalletItemDepositor::EnsureTracker() {
    // Does nothing once a tracker exists, so Awake, Start and every physics step may call it; a
    // trigger assigned late is picked up by the next call.
    if (_tracker || !trigger) return;
    _tracker = TriggerTracker<int32_t>::Add<Tracker>(trigger->GetGameObject(),
                                                     WalletComponent::c_tag, nullptr);
    const engine::Ref<WalletItemDepositor> self(this);
    // The tracker lives on the trigger's object, which may differ from this one, so both handlers
    // test self before using it.
    _tracker->triggerHandler = [self](const engine::Ref<engine::Collider>& other, int32_t& key) {
        return self && self->HandleEntry(other, key);
    };
    _tracker->onTriggerExit = [self](int32_t key) {
        if (self) (void)self->_depositers.RemoveElement(key);
    };
}

bool WalletItemDepositor::HandleEntry(const engine::Ref<engine::Collider>& other, int32_t& key) {
    engine::Ref<WalletComponent> wallet;
    if (!stack || stack->GetTotalMoney() == 0 || !WalletComponent::TryGet(other, wallet))
        return false;
    _playerWallet = wallet;
    key = _depositers.AddElement({engine::Time::FixedTime(), 0, wallet});
    return true;
}

void WalletItemDepositor::FixedUpdate() {
    EnsureTracker();
    if (!_tracker || !stack) return;
    for (int32_t i = 0; i < _tracker->Count(); ++i) Pay(_tracker->At(i).value);
}

void WalletItemDepositor::Pay(int32_t key) {
    if (!_depositers.ContainsKey(key)) return;
    MoneyDepositer& record = _depositers.GetMutable(key);
    // A wallet that is gone, or not yet ready, takes nothing from the pile.
    if (!record.wallet || !record.wallet->Initialized()) return;
    const float now = engine::Time::FixedTime();
    // The comparison is strict: with a cooldown of 0.5 and an entry at 10.0, the step at exactly
    // 10.5 does not pay yet.
    if (now - record.startTime <= cooldown) return;
    // A failed removal leaves startTime alone, so the next step tries again without a new wait.
    if (!stack->RemoveMoney(maxDepositMoney, _payment)) return;
    for (const ItemCluster& amount : _payment) {
        bool typeMismatch = false;
        record.wallet->Add(amount, typeMismatch);
        // Money of another currency set than the wallet's goes back on the pile.
        if (typeMismatch && !amount.items.IsNull())
            for (const ItemCluster::ItemContent& pair : amount.items)
                (void)stack->AddMoney(pair.count, false);
    }
    record.startTime = now;
    ++record.sentMoney;
}
