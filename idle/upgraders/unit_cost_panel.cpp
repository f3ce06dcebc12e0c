/*
 * Puts an upgrade cost on a cost panel, or hides the panel's parent and clears the caller's cost
 * when the unit cannot be upgraded.
 */
#include "idle/upgraders/unit_cost_panel.h"

#include "engine/core/game_object.h"

bool UnitCostPanel::UpdateUpgradeCost(MultipleCostPanel& panel, IUnit* unit,
                                      std::shared_ptr<ItemCluster>& cost, int32_t defaultItem) {
    const engine::Ref<engine::RectTransform> parent = panel.CurrentParent();
    if (!UnitUtils::CanBeUpgraded(unit)) {
        cost = nullptr;
        if (parent) parent->GetGameObject()->SetActive(false);
        return false;
    }
    if (parent) parent->GetGameObject()->SetActive(true);
    cost = unit->Spawner()->GetUpgradeCost();
    if (cost) Show(panel, *cost, defaultItem);
    // False here means the spawner gave no cost, although the parent has been shown.
    return static_cast<bool>(cost);
}

void UnitCostPanel::Show(MultipleCostPanel& panel, ItemCluster& amount, int32_t defaultItem) {
    if (panel.CurrentParent() && amount.set) panel.UpdateCost(amount, defaultItem);
}
