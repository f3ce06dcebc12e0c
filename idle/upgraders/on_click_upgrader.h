// OnClickUpgrader: a unit bought by tapping it. It pays the next rank from the level's main
// wallet, shows the cost coloured by whether the wallet holds it, and stops taking clicks once
// the unit is at its last rank.
#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_item.h"
#include "idle/clicks/clickable.h"
#include "idle/units/unit_spawner_component.h"
#include "shell/economy/item_cluster.h"
#include "shell/economy/multiple_cost_panel.h"
#include "shell/economy/wallet_component.h"

class OnClickUpgrader : public AClickable {
public:
    /// The component that is the unit (an IUnit).
    engine::Ref<engine::Component> unitComponent;
    MultipleCostPanel costCollection;
    engine::Ref<engine::Transform> maxedVisual;
    engine::Ref<engine::Transform> upgradeVisual;
    engine::Color moneyColor = engine::Color::White;
    engine::Color moneyNotEnoughColor = engine::Color::Red;
    /// Played when the wallet comes to hold the whole cost; optional.
    engine::Ref<AReusableItem> costStateChangedEffect;

    bool HasEnoughMoney() const { return _hasEnoughMoney; }
    const std::shared_ptr<ItemCluster>& CurrentCost() const { return _currentCost; }

    /// Starts as a clickable, takes the unit (InvalidCastException when the component is not an
    /// IUnit) and follows the level's main wallet.
    void Start() override;
    /// Pays the next rank from the main wallet when it holds it all, then upgrades.
    void HandleClick() override;
    void OnDestroy() override;

private:
    void UpdateVisuals(bool initial);
    void ColorCosts(bool initial);
    void WalletChanged(engine::Ref<WalletComponent> wallet);

    IUnit* _unit = nullptr;
    engine::Ref<engine::Object> _unitObject;
    engine::Ref<WalletComponent> _wallet;
    std::shared_ptr<ItemCluster> _currentCost;
    bool _hasEnoughMoney = false;

    REFLECT_DERIVED(OnClickUpgrader, AClickable, unitComponent, costCollection, maxedVisual,
                    upgradeVisual, moneyColor, moneyNotEnoughColor, costStateChangedEffect)
};
