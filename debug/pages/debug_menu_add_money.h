// The debug menu's money page: adds a typed amount (1000 when none) of currency 0 to the main
// wallet of the level being played.
#pragma once
#include <cstdint>
#include <string>

#include "debug/menu/debug_menu.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "shell/economy/item_cluster.h"

class DebugMenuAddMoney : public engine::Behaviour, public IDebugMenuExtension {
public:
    engine::Ref<engine::InputField> inputField;
    engine::Ref<engine::Button> button;
    /// Scratch bag of the amount; it takes the wallet's currencies when it has none.
    ItemCluster itemCluster;

    void Init(const engine::Ref<DebugMenu>& menu) override;
    /// Keeps the amount `text` holds; a text that is no whole number keeps the old amount.
    void SetMoneyIncreaseAmount(const std::string& text);
    /// Adds the amount (1000 when it is 0) to the main wallet of the current level; nothing
    /// without one.
    void SetMoney();
    int32_t MoneyIncreaseAmount() const { return _moneyIncreaseAmount; }

private:
    engine::Ref<GameContext> _context;
    int32_t _moneyIncreaseAmount = 0;

    REFLECT_DERIVED(DebugMenuAddMoney, engine::Behaviour, inputField, button, itemCluster,
                    PRIVATE(_context), PRIVATE(_moneyIncreaseAmount))
};
