/*
 * Collects a unit's upgrade cost in small withdrawals from the wallets standing in a trigger.
 * TriggerEntered adds a payer and starts one routine that serves all payers; StepTransactions
 * moves money into the paid amount and then saves it or completes the purchase; TriggerExited
 * removes the payer and stops the routine with the last one. The paid and left amounts are shared
 * by all payers, and an entry is ignored until Initialize has loaded the paid amount.
 */
#include "idle/upgraders/on_stand_continuous_unit_upgrader.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "idle/upgraders/unit_cost_panel.h"
#include "idle/upgraders/upgrade_progress.h"
#include "level/runtime/level_player.h"

REFLECT_DEFINE(OnStandContinuousUnitUpgrader)

float OnStandContinuousUnitUpgrader::Time() { return engine::Time::TimeSeconds(); }

const std::string& OnStandContinuousUnitUpgrader::TriggerTag() const {
    static const std::string tag = WalletComponent::c_tag;
    return tag;
}

void OnStandContinuousUnitUpgrader::Initialize(IUnit* unit) {
    if (UnitUtils::CanBeUpgraded(unit)) {
        _transactions.Clear();
        // The key must be set before LoadProgress reads the record, and the paid amount must exist
        // before RecomputeLeft dereferences it.
        _progressData._saveKey = unit->Spawner()->UniqueId() + c_saveSuffix;
        LoadProgress();
        RecomputeLeft();
        UpdateFill();
    }
    Refresh();
}

void OnStandContinuousUnitUpgrader::LoadProgress() {
    const std::shared_ptr<ItemCluster> cost = Unit()->Spawner()->GetUpgradeCost();
    // Created before the early return below, so payments still work without a progress store; they
    // are just not saved.
    _progressData._currentAmount =
        std::make_shared<ItemCluster>(cost ? cost->set : engine::Ref<ItemSet>());
    const std::shared_ptr<AGameProgress> progress = UpgradeProgress::Of(Unit());
    if (!progress) return;
    const auto record = progress->GetCustomQuantityData(_progressData._saveKey);
    auto pairs = record->GetQuantityEnumerator();
    while (pairs.MoveNext())
        _progressData._currentAmount->Add(pairs.Current().key, pairs.Current().quantity);
}

// Left is cost minus paid for each item, floored at zero: a cost of 100 with 30 paid leaves 70,
// and if the cost has since dropped to 20 it leaves 0.
void OnStandContinuousUnitUpgrader::RecomputeLeft() {
    const std::shared_ptr<ItemCluster> cost = Unit()->Spawner()->GetUpgradeCost();
    const engine::Ref<ItemSet> set = cost ? cost->set : engine::Ref<ItemSet>();
    ItemCluster& paid = *_progressData._currentAmount;
    if (paid.set.RawObject() != set.RawObject()) {
        // Money of another currency set cannot pay this cost.
        paid = ItemCluster(set);
    }
    _progressData._leftAmount = std::make_shared<ItemCluster>(set);
    if (!cost || cost->items.IsNull()) return;
    for (const ItemCluster::ItemContent& pair : cost->items)
        _progressData._leftAmount->Add(pair.id, std::max(0, pair.count - paid.GetCount(pair.id)));
}

void OnStandContinuousUnitUpgrader::SaveProgress() {
    const std::shared_ptr<AGameProgress> progress = UpgradeProgress::Of(Unit());
    if (!progress) return;
    const auto record = progress->GetCustomQuantityData(_progressData._saveKey);
    // Clearing first drops items that are no longer paid; after a purchase the paid amount is
    // empty, so the record ends up empty too.
    record->Clear();
    const ItemCluster& paid = *_progressData._currentAmount;
    if (!paid.items.IsNull())
        for (const ItemCluster::ItemContent& pair : paid.items)
            if (pair.count > 0) record->SetItem(pair.id, pair.count);
    UpgradeProgress::Save(Unit());
}

void OnStandContinuousUnitUpgrader::Refresh() {
    if (!UnitUtils::CanBeUpgraded(Unit())) {
        GetGameObject()->SetActive(false);
        return;
    }
    GetGameObject()->SetActive(true);
    if (_progressData._leftAmount) UnitCostPanel::Show(panel, *_progressData._leftAmount, 0);
}

// The fill is a ratio of counts summed over all currencies: 30 coins paid toward 50 coins and 10
// gems gives 30 / 60 = 0.5. It is 0 when there is no cost or the cost sums to zero.
void OnStandContinuousUnitUpgrader::UpdateFill() {
    if (!fillImage) return;
    float fill = 0.0f;
    const std::shared_ptr<ItemCluster> cost =
        Unit() ? Unit()->Spawner()->GetUpgradeCost() : std::shared_ptr<ItemCluster>();
    const auto& paid = _progressData._currentAmount;
    if (paid && cost && cost->set && !cost->items.IsNull()) {
        float paidSum = 0.0f, costSum = 0.0f;
        if (!paid->items.IsNull())
            for (const ItemCluster::ItemContent& pair : paid->items) paidSum += pair.count;
        for (const ItemCluster::ItemContent& pair : cost->items) costSum += pair.count;
        if (costSum > 0.0f) fill = paidSum / costSum;
    }
    fillImage->SetFillAmount(fill);
}

bool OnStandContinuousUnitUpgrader::IsPaying(const WalletComponent& wallet) const {
    for (const TransactionInfo& payer : _transactions)
        if (payer._wallet.Get() == &wallet) return true;
    return false;
}

void OnStandContinuousUnitUpgrader::TriggerEntered(const engine::Ref<engine::Collider>& c,
                                                   int32_t) {
    if (!UnitUtils::CanBeUpgraded(Unit()) || !_progressData._currentAmount) return;
    engine::Ref<WalletComponent> wallet;
    // A wallet already in the list is not added again, so it cannot pay two shares each tick.
    if (!WalletComponent::TryGet(c, wallet) || IsPaying(*wallet)) return;
    const std::shared_ptr<ItemCluster> cost = Unit()->Spawner()->GetUpgradeCost();
    if (!cost) return;
    RecomputeLeft();
    // A saved payment may already cover the cost, when the cost was lowered since: nothing is
    // left to pay, so the purchase completes now.
    bool typeMismatch = false;
    if (_progressData._currentAmount->Contains(*cost, typeMismatch)) {
        CompletePurchase(wallet);
        return;
    }
    TransactionInfo payer;
    payer._wallet = wallet;
    payer._amountPerTick = std::make_shared<ItemCluster>(cost->set);
    const float rate = AmountPerTickRate();
    if (!cost->items.IsNull())
        for (const ItemCluster::ItemContent& pair : cost->items) {
            const int32_t left = _progressData._leftAmount->GetCount(pair.id);
            // The share is fixed at entry from what is left then. With the default times the rate
            // is 0.08 / 0.5 = 0.16, so 100 left gives 16 per tick and seven ticks to finish.
            // Rounding up keeps small amounts moving: 3 left gives 0.48, which becomes 1 instead
            // of 0.
            payer._amountPerTick->Add(
                pair.id, static_cast<int32_t>(std::ceil(rate * static_cast<float>(left))));
        }
    const engine::Ref<engine::Transform> at = wallet->GetTransform();
    payer._startPos = at->Position();
    payer._nextWithdrawTime = Time() + delay;
    payer.effect = transactionEffect.SpawnItem(at->Position(), at);
    _transactions.Add(std::move(payer));
    // Later payers join the routine that is already running; a second one would step every payer
    // twice.
    if (!IsUnderTransaction()) {
        const engine::Ref<OnStandContinuousUnitUpgrader> self(this);
        _transactionRoutine = Unit()->Spawner()->LevelPlayerRef()->RoutineManager().DoRoutine(
            [self](float, const engine::Any&) {
                if (self) self->StepTransactions();
            },
            -1.0f);
        if (highlightEffect) (void)highlightEffect->Play();
    }
}

void OnStandContinuousUnitUpgrader::TriggerExited(const engine::Ref<engine::Collider>& c, int32_t) {
    for (int32_t i = 0; i < _transactions.Count(); ++i) {
        TransactionInfo& payer = _transactions.begin()[i];
        // A wallet that is gone pays no more either.
        if (payer._wallet && !payer._wallet->HasCollider(c)) continue;
        if (payer.effect) payer.effect->Stop();
        (void)_transactions.RemoveFast(i);
        // One exit removes at most one payer, and the loop must end here because `payer` no longer
        // refers to the removed entry.
        break;
    }
    if (_transactions.Count() == 0) StopRoutine();
}

void OnStandContinuousUnitUpgrader::StepTransactions() {
    if (!UnitUtils::CanBeUpgraded(Unit())) return;
    const float now = Time();
    engine::Ref<WalletComponent> firstPaid;
    for (TransactionInfo& payer : _transactions) {
        if (!payer._wallet || !payer._wallet->Initialized()) continue;
        const engine::Vector3 position = payer._wallet->GetTransform()->Position();
        // The start position follows a walking payer, so paying resumes once two steps in a row
        // see the same position. Walking does not restart the delay, because _nextWithdrawTime is
        // left alone.
        if (!allowTransactionWhileWalking && !(position == payer._startPos)) {
            payer._startPos = position;
            continue;
        }
        if (now < payer._nextWithdrawTime) continue;
        // Counted from now, not from the missed time, so a long frame leads to one withdrawal and
        // not several to catch up.
        payer._nextWithdrawTime = now + transactionTick;
        // Withdraw comes first in the condition so that it runs for every payer that is due, not
        // only until one has paid.
        if (Withdraw(payer) && !firstPaid) firstPaid = payer._wallet;
    }
    if (!firstPaid) return;
    const std::shared_ptr<ItemCluster> cost = Unit()->Spawner()->GetUpgradeCost();
    bool typeMismatch = false;
    // Completion is decided after the loop because CompletePurchase clears the list the loop walks
    // over.
    if (cost && _progressData._currentAmount->Contains(*cost, typeMismatch)) {
        CompletePurchase(firstPaid);
    } else {
        SaveProgress();
        UnitCostPanel::Show(panel, *_progressData._leftAmount, 0);
    }
    if (UnitUtils::CanBeUpgraded(Unit())) UpdateFill();
}

bool OnStandContinuousUnitUpgrader::Withdraw(TransactionInfo& payer) {
    bool paid = false;
    ItemCluster& left = *_progressData._leftAmount;
    const ItemCluster& perTick = *payer._amountPerTick;
    if (perTick.items.IsNull()) return false;
    for (const ItemCluster::ItemContent& pair : perTick.items) {
        // The smallest of the share, the wallet's holding and what is left: a share of 16 with 10
        // in the wallet takes 10, and with only 4 left to pay it takes 4.
        const int32_t c =
            std::min({pair.count, payer._wallet->GetAmount(pair.id), left.GetCount(pair.id)});
        if (c <= 0) continue;
        if (!payer._wallet->TryRemove(ItemCluster::ItemContent(pair.id, c))) continue;
        // Both amounts change only after the wallet gave the money up, so a refused removal leaves
        // them in step.
        left.Add(pair.id, -c);
        _progressData._currentAmount->Add(pair.id, c);
        paid = true;
    }
    return paid;
}

// Upgrade comes first so that RecomputeLeft and Refresh read the next rank's cost. The paid amount
// is cleared and saved before that, or the old payment would count toward the new rank. Payers are
// dropped last, so onUpgrade handlers still see them in PayerCount.
void OnStandContinuousUnitUpgrader::CompletePurchase(const engine::Ref<WalletComponent>& payer) {
    Unit()->Spawner()->Upgrade();
    StopRoutine();
    _progressData._currentAmount->Clear();
    SaveProgress();
    if (UnitUtils::CanBeUpgraded(Unit())) RecomputeLeft();
    Refresh();
    onUpgrade.Invoke(engine::RefTo(this), payer);
    DropPayers();
}

// Also reached from inside the routine's own step, through CompletePurchase.
void OnStandContinuousUnitUpgrader::StopRoutine() {
    _transactionRoutine.Stop();
    _transactionRoutine = {};
    if (highlightEffect) highlightEffect->Stop();
}

void OnStandContinuousUnitUpgrader::DropPayers() {
    // Effects are stopped before the list is cleared, since the entries hold the references needed
    // to stop them.
    for (TransactionInfo& payer : _transactions)
        if (payer.effect) payer.effect->Stop();
    _transactions.Clear();
}
