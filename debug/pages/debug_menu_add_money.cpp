#include "debug/pages/debug_menu_add_money.h"

#include "debug/pages/debug_text_number.h"
#include "engine/core/log.h"
#include "shell/economy/ui_money_extension.h"
#include "shell/economy/wallet_component.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(DebugMenuAddMoney)

void DebugMenuAddMoney::Init(const engine::Ref<DebugMenu>& menu) {
    _context = menu ? menu->Context() : nullptr;
    if (inputField) {
        const auto handler = engine::Action<std::string>::Handler::Bind(
            this, &DebugMenuAddMoney::SetMoneyIncreaseAmount);
        inputField->onValueChanged -= handler;
        inputField->onValueChanged += handler;
    }
    if (button) {
        const auto handler = engine::Action<>::Handler::Bind(this, &DebugMenuAddMoney::SetMoney);
        button->onClick -= handler;
        button->onClick += handler;
    }
}

void DebugMenuAddMoney::SetMoneyIncreaseAmount(const std::string& text) {
    int32_t amount = 0;
    if (TryParseDebugInt(text, amount)) _moneyIncreaseAmount = amount;
}

void DebugMenuAddMoney::SetMoney() {
    if (_moneyIncreaseAmount == 0) _moneyIncreaseAmount = 1000;
    const engine::Ref<VarivAdovovOzozu::UI::MenuManager> flow =
        _context ? _context->MenuManager() : nullptr;
    engine::Ref<WalletComponent> wallet;
    if (!flow || !flow->CurrentLevel() ||
        !UIMoneyExtension::TryGetMainWallet(flow->CurrentLevel(), wallet) || !wallet)
        return;
    if (!itemCluster.set) itemCluster.set = wallet->CurrencySet();
    itemCluster.Clear();
    itemCluster.Add(0, _moneyIncreaseAmount);
    bool typeMismatch = false;
    wallet->Add(itemCluster, typeMismatch);
    if (typeMismatch)
        engine::Debug::LogWarning(
            "The debug money page counts other currencies than the wallet; "
            "nothing was added.");
}
