// MarketPage: one swipe page of the categorized market, listing the items of one rule set of the
// pool. The player does not pick what to buy: the unlock button unlocks a random locked item of
// the page, preferring the cheapest, after a roulette that flashes candidates. The price grows
// with the number of the page's items owned. A page of price 0 unlocks for a rewarded advert
// instead: one advert per unlock, or, in the multiple-advert mode, a number of adverts counted
// per item on the item's own button. Owned items are equipped by tapping them.
//
// Cell states: 0 locked, 1 owned, 2 equipped; 3, 4 and 5 the same in the multiple-advert mode.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/render/sprite.h"
#include "engine/ui/selectable.h"
#include "foundation/pools/reusable_cache.h"
#include "shell/context/game_context.h"
#include "shell/economy/item_set.h"
#include "shell/market/market_page_group.h"
#include "shell/market/rewarded_button.h"
#include "shell/menus/text_reference.h"
#include "shell/menus/ui_collection.h"
#include "shell/menus/ui_item.h"

class MarketPage : public engine::Behaviour {
public:
    static constexpr int32_t c_itemStateLocked = 0;
    static constexpr int32_t c_itemStateOwned = 1;
    static constexpr int32_t c_itemStateEquipped = 2;
    /// Authored prefix; nothing reads it.
    static constexpr const char* c_unlockRandomCountPrefix = "unlock_random_count";

    /// Picks the unlock target among candidate positions.
    class RandomSelectorByCost {
    public:
        /// One of the positions whose item has the lowest base cost, uniformly at random (the
        /// engine's generator); -1 for no positions.
        int32_t Select(const MarketPage& page, const std::vector<int32_t>& indexes);

    private:
        std::vector<int32_t> _selecteds;
    };

    /// Pay-to-unlock button.
    engine::Ref<engine::Button> unlockButton;
    /// Shows the page's price.
    TextReference unlockButtonText;
    /// One-advert unlock button.
    RewardedButton unlockRewardedButton;
    TextReference title;
    /// Authored; nothing reads them.
    engine::Ref<engine::Sprite> lockedSprite;
    std::string event_unlockItemPrefix;
    std::string event_unlockItemSuffix;
    /// One cell per item: image 0 the item's sprite, image 1 the roulette highlight, button 0
    /// taps (equips), button 1 the item's advert button (on an object with a
    /// RewardedButtonAdapter).
    UICollection<UIItem> items;
    /// Filler cells.
    UICollection<UIItem> dummyItems;
    /// Filler cells are added until items plus fillers reach this number.
    int32_t fillWithDummiesUntil = 0;
    /// -1: every cell from the cell template; 0 or more: each cell's template is the item's
    /// value at this label, truncated.
    int32_t itemValue_uiType = -1;
    ReusableReference unlockEffect;
    ReusableReference unlockSoundEffect;
    /// Prefix of the advert-claim events.
    std::string rwPrefix = "market_";

    /// The page's description.
    const MarketPageGroup::PageInfo& Info() const;
    /// The game context of the market; none without one.
    engine::Ref<AGameContext> Context() const;
    /// The index of the page's description.
    int32_t Index() const { return _index; }
    /// How many of the page's items the player owns.
    int32_t UnlockRandomCount() const;
    /// An advert page, or the player can pay the current price.
    bool CanUnlock() const;
    /// The page's own multiple-advert mode: an advert page whose items take several adverts.
    bool MultipleRewardedMode() const;
    /// The positions of the page's locked items.
    const std::set<int32_t>& LockedIndexes() const { return _lockedIndexes; }
    const ItemSet::ItemPath& GetItemPath(int32_t tag) const;
    int32_t ItemCount() const { return static_cast<int32_t>(_items.size()); }
    /// Whether the page lists `path`.
    bool Lists(const ItemSet::ItemPath& path) const;

    /// Shows description `index` of `group` with `paths`: buttons, price and one cell per item.
    void Initialize(const engine::Ref<MarketPageGroup>& group, int32_t index,
                    std::vector<ItemSet::ItemPath> paths);
    /// Fills cell `cell` with item `i` and draws its state.
    void PrepareElement(int32_t i, const engine::Ref<UIItem>& cell,
                        const engine::Ref<AGameContext>& context);
    /// Draws the cell's state from the progress and the advert counts.
    void RefreshState(const engine::Ref<UIItem>& cell, const engine::Ref<AGameContext>& context);
    /// The unlock button is interactable while an item is locked and the page can unlock; the
    /// price is shown.
    void UpdateButtonState();
    /// Equips the cell's item when it is owned (states 1, 2 and 4).
    void EquipButtonClicked(engine::Ref<UIItem> cell, int32_t button);
    /// Claims one advert toward the cell's item (multiple-advert mode); the last one unlocks it.
    void UnlockWithAdsButtonClicked(engine::Ref<UIItem> cell, int32_t button);
    /// The unlock button: an advert claim, then the roulette, on an advert page; the roulette
    /// when the player can pay on any other.
    void UnlockAction();
    /// The roulette: flashes candidates for the market's unlock time, then unlocks. Nothing
    /// when no item is locked.
    void UnlockRandomDirect();
    /// Buys the cell's item at the page price, equipped, and redraws; true when the purchase
    /// went through (only then are the unlock effects played and the unlock event fired).
    bool UnlockDirect(const engine::Ref<UIItem>& cell);

private:
    struct Roulette;

    void OnUnlockAdvertAnswer(AGameContext::ClaimResult result, const std::string& eventName);
    void RouletteStep(Roulette& roulette, float progress);
    void RouletteEnd(Roulette& roulette, bool complete);
    void SetHighlight(int32_t index, bool on) const;
    engine::Ref<CategorizedMarketMenu> Menu() const;
    void Fire(const std::string& eventName,
              const engine::Dictionary<std::string, std::string>& params) const;

    engine::Ref<engine::Button> _activeButton;
    std::set<int32_t> _lockedIndexes;
    std::vector<int32_t> _tempIndexes;
    int32_t _index = 0;
    engine::Ref<MarketPageGroup> _group;
    std::vector<ItemSet::ItemPath> _items;
    RandomSelectorByCost _randomSelector;

    REFLECT_DERIVED(MarketPage, engine::Behaviour, unlockButton, unlockButtonText,
                    unlockRewardedButton, title, lockedSprite, event_unlockItemPrefix,
                    event_unlockItemSuffix, items, dummyItems, fillWithDummiesUntil,
                    itemValue_uiType, unlockEffect, unlockSoundEffect, rwPrefix)
};
