// MenuPaymentModule: where a shop or an upgrade menu reads what the player can spend and pays:
// the total score of the progress, one currency (a stackable item) paid through the level's
// main wallet, or a custom module. Amounts are read from the saved progress; a persistent
// wallet keeps its currency there, so the two agree.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "shell/context/base_level_player.h"
#include "shell/economy/item_set.h"

class AGameContext;
class WalletComponent;

enum class PaymentType { TotalScore = 0, Currency = 1, Custom = 10 };
REFLECT_ENUM(PaymentType, TotalScore, Currency, Custom)

/// A payment source of a game's own.
class IPaymentModule {
public:
    virtual ~IPaymentModule() = default;
    /// What the player holds.
    virtual int32_t GetCurrent(const AGameContext& context) = 0;
    /// Adds `amount` (negative: a payment), reported as coming from `source`.
    virtual void Change(AGameContext& context, const std::string& source, int32_t amount) = 0;
};

struct MenuPaymentModule {
    PaymentType type = PaymentType::TotalScore;
    /// The money item of a Currency payment.
    ItemSet::ItemPath currency;
    /// The object implementing IPaymentModule of a Custom payment.
    engine::Ref<engine::Object> module;

    /// The custom module; none when `module` is empty or implements no IPaymentModule.
    engine::Ref<IPaymentModule> Module() const { return module.As<IPaymentModule>(); }

    /// What the player can spend: the total score cut toward zero, the saved quantity of the
    /// currency (0 when absent or without a currency set) or the custom module's amount (0, with
    /// an error logged, without one).
    int32_t GetCurrent(const AGameContext& context) const;
    /// Adds the signed `amount` (negative: a payment). Currency: through `wallet` (a payment
    /// the wallet cannot cover changes nothing); TotalScore: the progress's total score, then a
    /// save; Custom: the module, in the player's context. True when the change took place; false,
    /// with an error logged and nothing changed, without a wallet, a currency set or a module (an
    /// amount of 0 needs none of them and answers true).
    [[nodiscard]] bool Change(const engine::Ref<BaseLevelPlayer<>>& player,
                              const engine::Ref<WalletComponent>& wallet, const std::string& source,
                              int32_t amount) const;
    /// The same, paid in `context`'s progress (for a shop opened outside any level).
    [[nodiscard]] bool Change(AGameContext& context, const engine::Ref<WalletComponent>& wallet,
                              const std::string& source, int32_t amount) const;

    REFLECT_STRUCT(MenuPaymentModule, type, currency, module)
};
