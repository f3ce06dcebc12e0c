// MultipleCostPanel: a list of cost cells, one per currency of an amount: each cell shows the
// formatted count in its first rich text and the currency's sprite in its first image. Counts
// are written as plain digits, through a composite format of the amount, or shortened with
// thousands suffixes ("1.5K", "2.5M") by the format module.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/array.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/level_set.h"
#include "shell/economy/item_cluster.h"
#include "shell/economy/item_set.h"
#include "shell/menus/ui_collection.h"
#include "shell/menus/ui_item.h"

class MultipleCostPanel : public UICollection<UIItem> {
public:
    /// Shortens amounts with thousands suffixes.
    class FormatModule {
    public:
        bool enable = false;
        /// Suffix i stands for 1000^(i + 1).
        engine::Array<std::string> TousandShorts = {"K", "M", "B", "T", "Q"};
        /// The most decimals written after a shortened amount.
        int32_t decimalCount = 0;

        /// `cost` over the largest power 1000^(i + 1) below which it has more digits than
        /// 3(i + 1), with up to `decimalCount` decimals and suffix i ("1.5K"); an amount of
        /// fewer than four digits (0 and negative amounts too) as a whole number with group
        /// separators.
        std::string Format(float cost) const;

        REFLECT(MultipleCostPanel::FormatModule, enable, TousandShorts, decimalCount)
    };

    std::shared_ptr<FormatModule> formatModule = std::make_shared<FormatModule>();
    /// A composite format with {0} for the amount; empty for plain digits.
    std::string currencyFormat;

    /// Shows `cost`'s entries in the currencies of its set.
    void UpdateCost(ItemCluster& cost, int32_t defaultItem);
    /// One cell per entry of `cost`; with no entry, one cell "0" of currency `defaultItem`, or
    /// no cell when `defaultItem` is below 0. The map's error for an id `currencies` lacks.
    void UpdateCost(const engine::Ref<ItemSet>& currencies,
                    const ListIndexer<ItemCluster::ItemContent>& cost, int32_t defaultItem);
    /// The text of one amount: the format module's when it is enabled, else `currencyFormat`
    /// with the amount, else the amount's digits.
    std::string FormatCurrency(int32_t cost) const;

    REFLECT_STRUCT(MultipleCostPanel, itemRes, predefinedItems, customParent, formatModule,
                   currencyFormat)

private:
    /// Cell `index` shows `text` and the sprite of currency `id`.
    void ShowCell(int32_t index, const ItemSet& currencies, int32_t id, const std::string& text);
};
