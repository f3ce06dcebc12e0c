/*
 * Feeds money stacks in two ways: on a timer, and by following a wallet. In IncomeUpdater the
 * stored context is the on switch; Update pays once `_nextIncomeTime` is reached, and Progress
 * measures the time between `_startTime` and that moment. WalletController instead compares the
 * wallet with `currMoney` each frame and passes on the difference.
 */
#include "game/rooms/income_updater.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "shell/context/game_context.h"
#include "shell/economy/wallet_component.h"

REFLECT_DEFINE(IncomeUpdater)
REFLECT_DEFINE(WalletController)

void IncomeUpdater::SetIncomeCooldown(float cooldown) {
    _incomeCooldown = cooldown;
    // With 10 s left, a new cadence of 4 brings the payment to 4 s from now; with 3 s left it
    // stays at 3. An infinite cadence leaves the time as it is, and Update's finite check holds
    // payment back.
    _nextIncomeTime = std::min(_nextIncomeTime, engine::Time::TimeSeconds() + cooldown);
}

void IncomeUpdater::SetEnabled(const engine::Ref<AGameContext>& context, bool enabled) {
    if (enabled) {
        _context = context;
        SetEnabledSelf(true);
        _startTime = engine::Time::TimeSeconds();
        _nextIncomeTime = _startTime + _incomeCooldown;
    } else {
        // Dropping the context is enough: the next Update finds none and disables the behaviour.
        _context = nullptr;
    }
    if (incomeProgressImage) incomeProgressImage->GetGameObject()->SetActive(enabled);
}

void IncomeUpdater::GetCashValues(int32_t& totalCash, float& cashPerSecond) const {
    totalCash = stack ? stack->GetTotalMoney() : 0;
    cashPerSecond = std::isfinite(_incomeCooldown) && _incomeCooldown > 0.0f
                        ? static_cast<float>(IncomeAmount) / _incomeCooldown
                        : 0.0f;
}

float IncomeUpdater::Progress() const {
    const float span = _nextIncomeTime - _startTime;
    if (!(span > 0.0f) || !std::isfinite(span)) return 0.0f;
    return (engine::Time::TimeSeconds() - _startTime) / span;
}

void IncomeUpdater::Update() {
    if (!_context) {
        SetEnabledSelf(false);
        return;
    }
    const float now = engine::Time::TimeSeconds();
    if (std::isfinite(_incomeCooldown) && now >= _nextIncomeTime) {
        // Counts from the due time, not from `now`, so a late frame causes no drift: due at 10
        // with cadence 2 and paid at 10.5, the next is due at 12. It advances even when the amount
        // is 0, so no backlog builds up.
        _nextIncomeTime += _incomeCooldown;
        if (IncomeAmount > 0) {
            _startTime = now;
            if (stack) (void)stack->AddMoney(IncomeAmount, false);
        }
    }
    if (incomeProgressImage && IncomeAmount >= 1) incomeProgressImage->SetFillAmount(Progress());
}

void WalletController::Update() {
    if (!wallet || !stack || !wallet->Initialized()) return;
    // If the wallet goes from 100 to 120, 20 is added; if it then drops to 90, 30 is removed.
    const int32_t amount = wallet->GetAmount(0);
    if (amount > currMoney)
        (void)stack->AddMoney(amount - currMoney, false);
    else if (amount < currMoney)
        (void)stack->RemoveMoney(currMoney - amount, _taken);
    currMoney = amount;
}
