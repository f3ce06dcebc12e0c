/*
 * Sells a unit's next rank on a click. Start resolves the unit and subscribes to the main wallet;
 * UpdateVisuals fetches the cost and swaps the maxed and upgrade visuals; ColorCosts recolours the
 * cells whenever the wallet changes; HandleClick pays, upgrades and redraws. The unit is a raw
 * pointer paired with an object reference, and the reference is tested before the pointer is used.
 */
#include "idle/upgraders/on_click_upgrader.h"

#include "engine/core/any.h"
#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "idle/upgraders/unit_cost_panel.h"
#include "shell/economy/ui_money_extension.h"
#include "shell/menus/ui_item.h"

REFLECT_DEFINE(OnClickUpgrader)

void OnClickUpgrader::Start() {
    AClickable::Start();
    const engine::Ref<IUnit> unit = unitComponent.As<IUnit>();
    if (!unit) engine::detail::ThrowInvalidCast();
    _unit = unit.Get();
    _unitObject = unit.AsObject();
    if (UIMoneyExtension::TryGetMainWallet(_player, _wallet) && _wallet)
        _wallet->onChange +=
            WalletComponent::ChangeEvent::Handler::Bind(this, &OnClickUpgrader::WalletChanged);
    UpdateVisuals(true);
}

void OnClickUpgrader::OnDestroy() {
    if (_wallet)
        _wallet->onChange -=
            WalletComponent::ChangeEvent::Handler::Bind(this, &OnClickUpgrader::WalletChanged);
}

void OnClickUpgrader::WalletChanged(engine::Ref<WalletComponent>) { ColorCosts(false); }

void OnClickUpgrader::UpdateVisuals(bool initial) {
    IUnit* unit = _unitObject ? _unit : nullptr;
    (void)UnitCostPanel::UpdateUpgradeCost(costCollection, unit, _currentCost, 0);
    const bool maxed = !UnitUtils::CanBeUpgraded(unit);
    if (maxedVisual) maxedVisual->GetGameObject()->SetActive(maxed);
    if (upgradeVisual) upgradeVisual->GetGameObject()->SetActive(!maxed);
    SetEnabled(!maxed);
    ColorCosts(initial);
}

void OnClickUpgrader::ColorCosts(bool initial) {
    // Stays true when there is no cost or the cost has no items, so a unit at its last rank counts
    // as affordable.
    bool allEnough = true;
    if (_currentCost && !_currentCost->items.IsNull()) {
        const int32_t cells = costCollection.Count();
        for (int32_t i = 0; i < _currentCost->items.Count(); ++i) {
            const ItemCluster::ItemContent& entry = _currentCost->items[i];
            const bool enough = _wallet && _wallet->Initialized() && _wallet->HasEnough(entry);
            allEnough = allEnough && enough;
            // Entries beyond the panel's cells have no text to colour but still count: with three
            // entries and two cells, a short third entry makes allEnough false.
            if (i >= cells) continue;
            const engine::Ref<UIItem> cell = costCollection[i];
            if (cell && !cell->richTexts.IsNull() && cell->richTexts.Length() > 0 &&
                cell->richTexts[0])
                cell->richTexts[0]->SetColor(enough ? moneyColor : moneyNotEnoughColor);
        }
    }
    // Plays only on the change from not enough to enough, and not for the first colouring in
    // Start.
    if (allEnough && !_hasEnoughMoney && !initial && costStateChangedEffect)
        (void)costStateChangedEffect->Play();
    _hasEnoughMoney = allEnough;
}

void OnClickUpgrader::HandleClick() {
    AClickable::HandleClick();
    if (!_unitObject || !_unit->Spawner()) return;
    _currentCost = _unit->Spawner()->GetUpgradeCost();
    bool typeMismatch = false;
    if (!_currentCost || !_wallet || !_wallet->Initialized() ||
        !_wallet->TryRemove(*_currentCost, typeMismatch))
        return;
    _unit->Spawner()->Upgrade();
    UpdateVisuals(false);
}
