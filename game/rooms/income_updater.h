// IncomeUpdater: pays a room's income as money bills into its money stack at a fixed cadence of
// game time while enabled. A faster cadence takes effect at once; a slower one never postpones
// the payment already due. A cadence that is not finite (a room without speed) pays nothing.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/image.h"
#include "foundation/containers/exposed_list.h"
#include "idle/stacks/money_item_stack.h"
#include "shell/economy/wallet_component.h"

class AGameContext;

class IncomeUpdater : public engine::Behaviour {
public:
    /// Money per payment.
    int32_t IncomeAmount = 100;
    /// Optional fill of the time until the next payment.
    engine::Ref<engine::Image> incomeProgressImage;
    /// Receives the bills.
    engine::Ref<MoneyItemStack> stack;

    /// Seconds between payments.
    float IncomeCooldown() const { return _incomeCooldown; }
    /// Sets the cadence; a payment due later than now + `cooldown` comes then instead.
    void SetIncomeCooldown(float cooldown);
    /// Starts paying (the first payment one cadence from now) or stops (the behaviour then
    /// disables itself); the progress fill shows exactly while paying.
    void SetEnabled(const engine::Ref<AGameContext>& context, bool enabled);
    /// The money on the stack and the income per second (0 without a finite cadence).
    void GetCashValues(int32_t& totalCash, float& cashPerSecond) const;
    /// Share of the time from the last payment to the next one.
    float Progress() const;
    bool Paying() const { return static_cast<bool>(_context); }
    float NextIncomeTime() const { return _nextIncomeTime; }

    /// Pays when due (one payment a frame until the schedule catches up) and fills the bar.
    void Update() override;

private:
    float _incomeCooldown = 100.0f;
    engine::Ref<AGameContext> _context;
    float _nextIncomeTime = 0.0f;
    float _startTime = 0.0f;

    REFLECT_DERIVED(IncomeUpdater, engine::Behaviour, IncomeAmount, incomeProgressImage, stack,
                    SERIALIZED(_incomeCooldown))
};

/// Mirrors currency 0 of a wallet into a money stack: what the wallet gains is added to the
/// stack, what it loses is taken off it.
class WalletController : public engine::Behaviour {
public:
    engine::Ref<WalletComponent> wallet;
    engine::Ref<MoneyItemStack> stack;
    int32_t currMoney = 0;

    void Update() override;

    REFLECT_DERIVED(WalletController, engine::Behaviour, wallet, stack, currMoney)

private:
    ExposedList<ItemCluster> _taken;
};
