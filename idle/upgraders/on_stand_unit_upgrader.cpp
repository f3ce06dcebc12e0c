/*
 * Sells a rank as a single payment after a timed wait. TriggerEntered checks the wallet against
 * the cost last shown and starts the wait, whose routine drives the loading animation; WaitEnded
 * then pays, upgrades and refreshes. One wallet waits at a time, held in _pendingWallet until the
 * wait ends or is cancelled.
 */
#include "idle/upgraders/on_stand_unit_upgrader.h"

#include "engine/core/game_object.h"
#include "idle/upgraders/unit_cost_panel.h"
#include "level/runtime/level_player.h"

REFLECT_DEFINE(OnStandUnitUpgrader)

const std::string& OnStandUnitUpgrader::TriggerTag() const {
    static const std::string tag = WalletComponent::c_tag;
    return tag;
}

void OnStandUnitUpgrader::Initialize(IUnit*) { Refresh(); }

void OnStandUnitUpgrader::Refresh() {
    if (!UnitUtils::CanBeUpgraded(Unit())) {
        GetGameObject()->SetActive(false);
        return;
    }
    GetGameObject()->SetActive(true);
    (void)UnitCostPanel::UpdateUpgradeCost(costPanel, Unit(), _nextUpgradeCost, 0);
}

void OnStandUnitUpgrader::TriggerEntered(const engine::Ref<engine::Collider>& c, int32_t) {
    // A character who enters during another's wait is ignored, not queued, and has to enter again
    // to buy.
    if (!UnitUtils::CanBeUpgraded(Unit()) || WaitingToPay()) return;
    engine::Ref<WalletComponent> wallet;
    if (!WalletComponent::TryGet(c, wallet) || !wallet->Initialized()) return;
    bool typeMismatch = false;
    if (!_nextUpgradeCost || !wallet->HasEnough(*_nextUpgradeCost, typeMismatch)) {
        NotEnoughMoney();
        return;
    }
    _pendingWallet = wallet;
    const engine::Ref<OnStandUnitUpgrader> self(this);
    _waitingRoutine = Unit()->Spawner()->LevelPlayerRef()->RoutineManager().DoRoutine(
        [self](float progress, const engine::Any&) {
            if (self && self->animator)
                self->animator->Play(self->loadingAnimation, self->animationLayer, progress);
        },
        paymentDelay,
        [self](bool complete, const engine::Any&) {
            if (self) self->WaitEnded(complete);
        });
}

void OnStandUnitUpgrader::WaitEnded(bool complete) {
    if (animator) animator->Play(loadingAnimation, animationLayer, 0.0f);
    // The wallet leaves the member before any outcome is handled, so no path below keeps it
    // pending.
    const engine::Ref<WalletComponent> wallet = std::move(_pendingWallet);
    _pendingWallet = nullptr;
    if (!complete || !UnitUtils::CanBeUpgraded(Unit()) || !wallet) return;
    // The cost is read again because the rank may have changed during the wait, and TryRemove also
    // catches a wallet that spent its money meanwhile.
    const std::shared_ptr<ItemCluster> cost = Unit()->Spawner()->GetUpgradeCost();
    bool typeMismatch = false;
    if (cost && wallet->TryRemove(*cost, typeMismatch)) {
        Unit()->Spawner()->Upgrade();
        Refresh();
    } else {
        NotEnoughMoney();
    }
}

void OnStandUnitUpgrader::NotEnoughMoney() {
    if (animator) animator->Play(notEnoughMoneyAnimation, animationLayer, 0.0f);
    if (notEnoughMoneyEffect) (void)notEnoughMoneyEffect->Play();
}

void OnStandUnitUpgrader::TriggerExited(const engine::Ref<engine::Collider>& c, int32_t) {
    // Only the waiting wallet's own collider cancels; others may leave without effect.
    if (!_pendingWallet || !_pendingWallet->HasCollider(c)) return;
    CancelTransaction();
}

void OnStandUnitUpgrader::CancelTransaction() {
    // The wait's end puts the animation back and forgets the wallet.
    _waitingRoutine.Stop();
    _pendingWallet = nullptr;
}
