// OnStandUnitUpgrader: a pay zone where a character whose wallet holds a unit's whole upgrade
// cost buys the next rank by standing in it for `paymentDelay` seconds, while a loading animation
// fills. Leaving cancels; a wallet that cannot pay plays the not-enough-money reaction.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_item.h"
#include "foundation/timing/routine_manager.h"
#include "idle/units/trigger_unit_extension.h"
#include "shell/economy/item_cluster.h"
#include "shell/economy/multiple_cost_panel.h"
#include "shell/economy/wallet_component.h"

class OnStandUnitUpgrader : public TriggerUnitExtension {
public:
    float paymentDelay = 2.0f;
    engine::Ref<engine::Animator> animator;
    int32_t loadingAnimation = 0;
    int32_t notEnoughMoneyAnimation = 0;
    int32_t animationLayer = 0;
    MultipleCostPanel costPanel;
    engine::Ref<AReusableItem> notEnoughMoneyEffect;

    /// Whether a wallet is waiting to pay.
    bool WaitingToPay() const { return !_waitingRoutine.IsFinished(); }
    /// Stops a running wait; nothing is paid.
    void CancelTransaction();

protected:
    const std::string& TriggerTag() const override;
    void Initialize(IUnit* unit) override;
    void TriggerEntered(const engine::Ref<engine::Collider>& c, int32_t count) override;
    void TriggerExited(const engine::Ref<engine::Collider>& c, int32_t count) override;

private:
    void Refresh();
    void NotEnoughMoney();
    void WaitEnded(bool complete);

    engine::Ref<WalletComponent> _pendingWallet;
    RoutineManager::Routine _waitingRoutine;
    std::shared_ptr<ItemCluster> _nextUpgradeCost;

    REFLECT_DERIVED(OnStandUnitUpgrader, TriggerUnitExtension, paymentDelay, animator,
                    loadingAnimation, notEnoughMoneyAnimation, animationLayer, costPanel,
                    notEnoughMoneyEffect)
};
