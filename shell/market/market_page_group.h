// MarketPageGroup: one category of the categorized market. It lays out one swipe page per page
// description that lists items of the shown pool, reads the category's prices and modes from
// remote configuration once, and reports page taps and equips of the items it lists.
#pragma once
#include <cstdint>
#include <limits>
#include <string>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/dictionary.h"
#include "engine/core/list.h"
#include "engine/reflect/reflect.h"
#include "engine/render/sprite.h"
#include "foundation/pools/reusable_cache.h"
#include "shell/economy/item_group_data.h"
#include "shell/economy/item_set.h"
#include "shell/market/menu_payment_module.h"
#include "shell/menus/ui_item.h"
#include "shell/menus/ui_page_collection.h"

class CategorizedMarketMenu;
class MarketPage;

namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class MarketPageGroup : public engine::Behaviour {
public:
    /// One possible page: which rule set of the pool it lists, its price rule and its mode.
    struct PageInfo {
        struct UnlockCost {
            /// 0 makes the page an advert page.
            float cost = 0.0f;
            /// Factor applied once per owned item; 0 for no geometric growth.
            float geometricCostIncrease = 0.0f;
            float costIncreaseForLevel = 0.0f;
            float maxCost = std::numeric_limits<float>::infinity();

            REFLECT_STRUCT(MarketPageGroup::PageInfo::UnlockCost, cost, geometricCostIncrease,
                           costIncreaseForLevel, maxCost)
        };

        std::string title;
        /// The rule set of the pool listed on the page.
        int32_t itemGroupSetIndex = 0;
        /// Each item has its own advert button and takes partialUnlockAdCost adverts.
        bool unlockMultipleRewardedMode = false;
        UnlockCost unlockCost;
        /// Quantity passed to the purchase; at least 1.
        int32_t buyQuantity = 1;
        int32_t partialUnlockAdCost = 1;
        bool disableUnlockButton = false;
        /// Authored; nothing sends it.
        std::string event_itemUnlocked;
        /// Remote keys of the fields above; blank for none.
        std::string remote_unlockMultipleRewardedMode;
        std::string remote_unlockCost;
        std::string remote_geometricCost;
        std::string remote_costIncreaseForLevel;
        std::string remote_buyQuantity;
        std::string remote_partialUnlockAdCost;

        /// The price with `level` items owned, by the one item price rule on unlockCost.
        int32_t GetCost(int32_t level) const;
        /// The page is unlocked by adverts instead of money.
        bool UnlockWithAd() const { return unlockCost.cost == 0.0f; }
        /// The title in lower case, made on first use.
        const std::string& LowerCaseTitle();
        /// Overrides each field whose remote key is not blank with the remote value (the field's
        /// value as default). A remote quantity below 1 is refused with a warning. Nothing
        /// without a game context.
        void ReadRemote(const engine::Ref<CategorizedMarketMenu>& menu);

        REFLECT_STRUCT(MarketPageGroup::PageInfo, title, itemGroupSetIndex,
                       unlockMultipleRewardedMode, unlockCost, buyQuantity, partialUnlockAdCost,
                       disableUnlockButton, event_itemUnlocked, remote_unlockMultipleRewardedMode,
                       remote_unlockCost, remote_geometricCost, remote_costIncreaseForLevel,
                       remote_buyQuantity, remote_partialUnlockAdCost, PRIVATE(_lowerCaseTitle))

    private:
        std::string _lowerCaseTitle;
    };

    /// Walks the cells of every page of the group, page by page.
    class ItemEnumerator {
    public:
        explicit ItemEnumerator(const MarketPageGroup* group) : _group(group) {}
        /// The next cell of the current page, else the first cell of the next page that has
        /// cells; false after the last page.
        [[nodiscard]] bool MoveNext();
        int32_t CurrentPage() const { return _pageIndex; }
        engine::Ref<UIItem> CurrentUIItem() const;

    private:
        const MarketPageGroup* _group;
        int32_t _pageIndex = -1;
        int32_t _itemIndex = -1;
        int32_t _currentPageItemCount = 0;
    };

    engine::Ref<UIPageCollection> pageCollection;
    engine::Array<PageInfo> pageInfos = nullptr;
    /// Remote key of a comma-separated list of page costs, in page-description order.
    std::string remote_unlockCosts = "market_unlock_random_costs";
    /// Authored; nothing sends it.
    std::string event_buy = "skin_unlocked_market";
    /// Prefix of the advert-unlock events ("_" and the page title follow).
    std::string event_rewarded = "rw_skin_unlocked_market";
    std::string event_itemUnlocked = "item_unlocked";
    std::string event_itemEquipped = "item_equipped";
    /// The page-change event; {0} is the page's lower-case title.
    std::string event_itemTapFormat = "store_tap_{0}";
    engine::Ref<engine::Sprite> categoryIcon;
    /// The pool shown, set by Prepare.
    engine::Ref<ItemGroupData> itemGroup;
    /// Spawned on an unlocked cell.
    ReusableReference unlockEffect;

    /// Rebuilds the pages from `group`'s rule sets and the saved progress; `hasItem` tells
    /// whether any page lists an item. Remote values are read on the first call only.
    /// InvalidOperationException when a page would list an item of a stackable set.
    void Prepare(const engine::Ref<CategorizedMarketMenu>& menu,
                 const engine::Ref<ItemGroupData>& group, bool& hasItem);
    /// Reads the remote cost list and applies it (see ApplyRemoteValues).
    void ReadRemote();
    /// Sets the cost of page description i to remote cost i, for the descriptions the list
    /// reaches; a piece that was no number leaves its page's cost as it is.
    void ApplyRemoteValues();
    /// Fires the page-change event for the description of page `newPage`.
    void PageChanged(engine::Ref<UIPageCollection> pages, int32_t oldPage, int32_t newPage);
    /// Fires the equip event for a bought item that a page of this group lists (a purchase
    /// equips it).
    void ItemBought(engine::Ref<ItemSet> itemSet, int32_t id);
    ItemEnumerator GetItemEnumerator() const { return ItemEnumerator(this); }

    /// The market that prepared the group; none before.
    const engine::Ref<CategorizedMarketMenu>& Menu() const { return _menu; }
    /// The market's payment module. NullReferenceException before Prepare.
    MenuPaymentModule& PaymentModule() const;
    /// The market's screen flow; none before Prepare.
    engine::Ref<VarivAdovovOzozu::UI::MenuManager> MenuManager() const;
    /// Page `index` of the page collection.
    engine::Ref<MarketPage> Page(int32_t index) const;
    /// The remote costs read last; none when there was no remote list.
    const engine::Array<float>& UnlockCosts() const { return _unlockCosts; }

    /// The cell drawn as equipped and its page.
    const engine::Ref<UIItem>& LastEquippedItem() const { return _lastEquippedItem; }
    const engine::Ref<MarketPage>& LastEquippedItemPage() const { return _lastEquippedItemPage; }
    void SetLastEquipped(const engine::Ref<UIItem>& cell, const engine::Ref<MarketPage>& page) {
        _lastEquippedItem = cell;
        _lastEquippedItemPage = page;
    }

private:
    /// Fires `eventName` with `params` through the market's game context.
    void Fire(const std::string& eventName,
              const engine::Dictionary<std::string, std::string>& params) const;

    engine::Ref<CategorizedMarketMenu> _menu;
    engine::Array<float> _unlockCosts = nullptr;
    bool _firstTime = true;
    engine::List<ItemSet::ItemPath> _tempItems = nullptr;
    engine::Ref<UIItem> _lastEquippedItem;
    engine::Ref<MarketPage> _lastEquippedItemPage;

    REFLECT_DERIVED(MarketPageGroup, engine::Behaviour, pageCollection, pageInfos,
                    remote_unlockCosts, event_buy, event_rewarded, event_itemUnlocked,
                    event_itemEquipped, event_itemTapFormat, categoryIcon, itemGroup, unlockEffect)
};
