// OnStandContinuousUnitUpgrader: a pay zone where characters with a wallet buy a unit's next
// rank little by little. A payer who stands still starts paying `delay` seconds after it entered
// and then pays a share of what was left at its entry every `transactionTick`; what was paid is
// saved under the unit, so a purchase can be completed over several visits and sessions. Once the
// whole cost is paid the unit is upgraded and every payer has to enter again to pay for the next
// rank.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/delegate.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/image.h"
#include "foundation/containers/exposed_list.h"
#include "foundation/pools/reusable_cache.h"
#include "foundation/pools/reusable_item.h"
#include "foundation/timing/routine_manager.h"
#include "idle/units/trigger_unit_extension.h"
#include "shell/economy/item_cluster.h"
#include "shell/economy/multiple_cost_panel.h"
#include "shell/economy/wallet_component.h"

class OnStandContinuousUnitUpgrader : public TriggerUnitExtension {
public:
    using UpgradeEvent =
        engine::Action<engine::Ref<OnStandContinuousUnitUpgrader>, engine::Ref<WalletComponent>>;

    /// One wallet paying.
    struct TransactionInfo {
        engine::Ref<AReusableItem> effect;
        std::shared_ptr<ItemCluster> _amountPerTick;
        float _nextWithdrawTime = 0.0f;
        engine::Ref<WalletComponent> _wallet;
        engine::Vector3 _startPos;

        const engine::Ref<WalletComponent>& Wallet() const { return _wallet; }
    };
    /// What was paid toward the next rank and what is left, and where it is saved.
    struct TransactionProgressData {
        std::shared_ptr<ItemCluster> _currentAmount;
        std::string _saveKey;
        std::shared_ptr<ItemCluster> _leftAmount;

        const std::shared_ptr<ItemCluster>& CurrentAmount() const { return _currentAmount; }
        const std::shared_ptr<ItemCluster>& LeftAmount() const { return _leftAmount; }
    };

    /// The suffix of the saved partial payment's key after the unit's id.
    static constexpr const char* c_saveSuffix = "_oscuu";

    float totalTransactionTime = 0.5f;
    float transactionTick = 0.08f;
    float delay = 0.5f;
    MultipleCostPanel panel;
    ReusableReference transactionEffect;
    engine::Ref<AReusableItem> highlightEffect;
    engine::Ref<engine::Image> fillImage;
    bool allowTransactionWhileWalking = false;
    /// Raised with the upgrader and the first wallet that paid in the frame of the upgrade.
    UpgradeEvent onUpgrade;

    /// The share of what is left that a payer pays each tick.
    float AmountPerTickRate() const { return transactionTick / totalTransactionTime; }
    bool IsUnderTransaction() const { return !_transactionRoutine.IsFinished(); }
    static float Time();
    const TransactionProgressData& ProgressData() const { return _progressData; }
    int32_t PayerCount() const { return _transactions.Count(); }

protected:
    const std::string& TriggerTag() const override;
    void Initialize(IUnit* unit) override;
    void TriggerEntered(const engine::Ref<engine::Collider>& c, int32_t count) override;
    void TriggerExited(const engine::Ref<engine::Collider>& c, int32_t count) override;

private:
    void Refresh();
    void LoadProgress();
    void RecomputeLeft();
    void SaveProgress();
    void UpdateFill();
    void StepTransactions();
    [[nodiscard]] bool Withdraw(TransactionInfo& payer);
    /// Upgrades the unit with the paid amount and lets every payer go.
    void CompletePurchase(const engine::Ref<WalletComponent>& payer);
    void StopRoutine();
    void DropPayers();
    bool IsPaying(const WalletComponent& wallet) const;

    RoutineManager::Routine _transactionRoutine;
    TransactionProgressData _progressData;
    ExposedList<TransactionInfo> _transactions;

    REFLECT_DERIVED(OnStandContinuousUnitUpgrader, TriggerUnitExtension, totalTransactionTime,
                    transactionTick, delay, panel, transactionEffect, highlightEffect, fillImage,
                    allowTransactionWhileWalking)
};
