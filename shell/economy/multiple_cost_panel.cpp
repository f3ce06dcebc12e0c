/*
 * Sizes a row of cells to the entries of an amount, then fills each with text and a sprite.
 * ShowCell indexes existing cells, so SetCount has to run before it. Real entries get their text
 * from FormatCurrency, while the placeholder cell shows a fixed "0" that bypasses formatting.
 */
#include "shell/economy/multiple_cost_panel.h"

#include <algorithm>
#include <cmath>

#include "engine/base/errors.h"
#include "engine/core/text_format.h"
#include "engine/math/mathf.h"

REFLECT_DEFINE(MultipleCostPanel::FormatModule)
REFLECT_DEFINE(MultipleCostPanel)

std::string MultipleCostPanel::FormatModule::Format(float cost) const {
    // 0 gives minus infinity and a negative amount not-a-number: neither selects a suffix.
    const double digits = std::floor(std::log10(static_cast<double>(cost)) + 1.0);
    // A decimalCount of 2 gives "0.##", where # writes no trailing zeros, so 1.5 stays "1.5".
    const std::string pattern =
        "0." + std::string(static_cast<size_t>(std::max(decimalCount, 0)), '#');
    // Largest suffix first, so the first match is the right one. 2500000 has 7 digits, more than
    // 6, and becomes 2.5 with "M" when a decimal is allowed; 999 has 3, not more than 3, and falls
    // through.
    for (int32_t i = TousandShorts.LengthOrZero() - 1; i >= 0; --i) {
        const int32_t power = 3 * (i + 1);
        if (digits > power) {
            const float scaled = cost / engine::Mathf::Pow(10.0f, static_cast<float>(power));
            return engine::ToText(scaled, pattern) + TousandShorts[i];
        }
    }
    return engine::ToText(cost, "#,0");
}

void MultipleCostPanel::UpdateCost(ItemCluster& cost, int32_t defaultItem) {
    UpdateCost(cost.set, cost.Items(), defaultItem);
}

void MultipleCostPanel::UpdateCost(const engine::Ref<ItemSet>& currencies,
                                   const ListIndexer<ItemCluster::ItemContent>& cost,
                                   int32_t defaultItem) {
    const int32_t entries = cost.Count();
    if (entries > 0) {
        // Checked before SetCount, so a missing set throws with the cells unchanged.
        if (!currencies) engine::ThrowNullReference();
        SetCount(entries);
        for (int32_t i = 0; i < entries; ++i)
            ShowCell(i, *currencies, cost[i].id, FormatCurrency(cost[i].count));
        return;
    }
    if (defaultItem < 0) {
        SetCount(0);
        return;
    }
    if (!currencies) engine::ThrowNullReference();
    SetCount(1);
    ShowCell(0, *currencies, defaultItem, "0");
}

std::string MultipleCostPanel::FormatCurrency(int32_t cost) const {
    if (formatModule && formatModule->enable) return formatModule->Format(static_cast<float>(cost));
    if (currencyFormat.empty()) return std::to_string(cost);
    return engine::Format(currencyFormat, cost);
}

void MultipleCostPanel::ShowCell(int32_t index, const ItemSet& currencies, int32_t id,
                                 const std::string& text) {
    if (!currencies.items) engine::ThrowNullReference();
    // Looked up before the cell is touched, so an unknown id leaves that cell's text and image as
    // they were.
    const std::shared_ptr<ItemSet::Item>& currency = (*currencies.items)[id];
    const engine::Ref<UIItem> cell = (*this)[index];
    engine::Ref<engine::Text> label;
    if (cell->TryGetRichText(0, label)) label->SetText(text);
    // A null map entry clears the image instead of leaving the sprite it showed before.
    if (!cell->images.IsNull() && cell->images.Length() > 0 && cell->images[0])
        cell->images[0]->SetSprite(currency ? currency->sprite : engine::Ref<engine::Sprite>());
}
