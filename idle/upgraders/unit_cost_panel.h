// Shows a unit's next upgrade cost on a cost panel.
#pragma once
#include <cstdint>
#include <memory>

#include "idle/units/unit_spawner_component.h"
#include "shell/economy/item_cluster.h"
#include "shell/economy/multiple_cost_panel.h"

namespace UnitCostPanel {
/// When the unit can be upgraded: shows the panel's parent, writes the spawner's upgrade cost
/// to `cost` and shows it; otherwise hides the parent and answers false with no cost. A panel
/// without cells to show (no template) only reads the cost.
[[nodiscard]] bool UpdateUpgradeCost(MultipleCostPanel& panel, IUnit* unit,
                                     std::shared_ptr<ItemCluster>& cost, int32_t defaultItem);
/// Shows `amount` on the panel when the panel has cells to show it in.
void Show(MultipleCostPanel& panel, ItemCluster& amount, int32_t defaultItem);
}  // namespace UnitCostPanel
