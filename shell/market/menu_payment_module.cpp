/*
 * Switches on the payment type to read a balance or to add a signed amount to it. Reading needs
 * just the game context, while a currency change also needs a wallet, so the two sides of a
 * currency payment take different routes. The player overload of Change finds the context and
 * forwards to the context overload, which does the work.
 */
#include "shell/market/menu_payment_module.h"

#include "engine/base/errors.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "shell/context/game_context.h"
#include "shell/economy/wallet_component.h"

REFLECT_DEFINE(MenuPaymentModule)

int32_t MenuPaymentModule::GetCurrent(const AGameContext& context) const {
    switch (type) {
        case PaymentType::TotalScore: {
            const auto progress = context.GameProgressValue();
            if (!progress) engine::ThrowNullReference();
            // The score is a float and its fraction cannot be spent: 12.9 reads as 12.
            return engine::Mathf::TruncToInt(progress->TotalScore());
        }
        case PaymentType::Currency: {
            if (!currency.set) return 0;
            const auto progress = context.GameProgressValue();
            if (!progress) engine::ThrowNullReference();
            return progress->GetQuantityItemSet(*currency.set)->Item(currency.id);
        }
        case PaymentType::Custom: {
            const engine::Ref<IPaymentModule> custom = Module();
            if (custom) return custom->GetCurrent(context);
            engine::Debug::LogError("A custom payment has no payment module.");
            return 0;
        }
    }
    return 0;
}

bool MenuPaymentModule::Change(const engine::Ref<BaseLevelPlayer<>>& player,
                               const engine::Ref<WalletComponent>& wallet,
                               const std::string& source, int32_t amount) const {
    // Both the player and its context are dereferenced below, so either one missing throws here,
    // even for an amount of 0.
    if (!player || !player->Context()) engine::ThrowNullReference();
    return Change(*player->Context(), wallet, source, amount);
}

bool MenuPaymentModule::Change(AGameContext& context, const engine::Ref<WalletComponent>& wallet,
                               const std::string& source, int32_t amount) const {
    switch (type) {
        case PaymentType::Currency:
            // Tested before the wallet and currency check, so a free item succeeds without either
            // of them.
            if (amount == 0) return true;
            if (!wallet || !currency.set) {
                engine::Debug::LogError(
                    "A currency payment needs the level's main wallet and a currency; nothing "
                    "was paid from '" +
                    source + "'.");
                return false;
            }
            // The wallet's own answer is passed on, so a refused payment reaches the caller as
            // false.
            return wallet->Change(ItemCluster::ItemContent(currency.id, amount), source);
        case PaymentType::Custom: {
            const engine::Ref<IPaymentModule> custom = Module();
            if (custom) {
                // The module is called even for an amount of 0, and since its Change returns
                // nothing, the answer is true whatever it did.
                custom->Change(context, source, amount);
                return true;
            }
            if (amount == 0) return true;
            engine::Debug::LogError(
                "A custom payment has no payment module; nothing was paid "
                "from '" +
                source + "'.");
            return false;
        }
        case PaymentType::TotalScore: {
            const auto progress = context.GameProgressValue();
            if (!progress) engine::ThrowNullReference();
            progress->ChangeTotalScore(&context, static_cast<float>(amount), source);
            // Saved after the change so that the stored progress holds the new score.
            context.SaveProgress();
            return true;
        }
    }
    return false;
}
