// CategorizedMarketMenu: the item shop that shows one item pool in categories (a row of toggles,
// one MarketPageGroup each) of swipe pages (MarketPage). Pages unlock random items for money or
// for rewarded adverts; owned items are equipped by tapping them. Opening, closing, page taps,
// unlocks, equips and advert claims are reported as analytics events through the game context.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/array.h"
#include "engine/core/delegate.h"
#include "engine/core/game_object.h"
#include "engine/math/color.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/toggle.h"
#include "level/animation/curve.h"
#include "shell/economy/item_group_data.h"
#include "shell/flow/score_extensions.h"
#include "shell/market/base_market_menu.h"
#include "shell/market/market_page_group.h"
#include "shell/menus/ui_collection.h"
#include "shell/menus/ui_item.h"

namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class CategorizedMarketMenu : public BaseMarketMenu {
public:
    /// The categories and the toggles that choose them.
    class CategoryManager {
    public:
        /// Authored; nothing reads it.
        int32_t initialPage = 0;
        /// Raised with the category index when a category is selected.
        engine::Action<int32_t> OnPageChanged;
        /// One toggle cell per category: extra reference 0 its toggle, image 0 the category icon,
        /// image 1 the selection tint.
        UICollection<UIItem> toggleCollection;
        /// The row of toggles; hidden with fewer than two categories to choose from.
        engine::Ref<engine::GameObject> toggleGroup;
        engine::Color defaultColor = engine::Color::White;
        engine::Color selectedColor = engine::Color::White;
        engine::Array<engine::Ref<MarketPageGroup>> pages = nullptr;

        /// The category shown first. NullReferenceException without categories.
        const engine::Ref<MarketPageGroup>& CurrentPage() const;
        int32_t CurrentPageIndex() const { return _currentPage; }
        /// The toggle of cell `index`; none when the cell has none.
        engine::Ref<engine::Toggle> GetToggle(int32_t index) const;
        /// Prepares every category from the menu's pool; the first with items is shown and its
        /// toggle is on; categories without items lose their toggles.
        void Initialize(const engine::Ref<CategorizedMarketMenu>& menu);

    private:
        void ToggleChanged(int32_t index, bool isOn);
        void Tint(int32_t index, const engine::Color& color) const;

        int32_t _currentPage = 0;

        REFLECT_STRUCT(CategorizedMarketMenu::CategoryManager, initialPage, toggleCollection,
                       toggleGroup, defaultColor, selectedColor, pages, SERIALIZED(_currentPage))
    };

    using ClaimCallback = AGameContext::ClaimCallback;

    CategoryManager categoryManager;
    /// Refreshed after an unlock; may be none.
    engine::Ref<ScoreExtension> totalScore;
    /// After preparing, each category shows the page holding the equipped item.
    bool openEquippedPageAfterPrepare = false;
    /// Seconds the unlock roulette lasts.
    float unlockAnimTime = 1.0f;
    /// Maps the roulette's progress 0..1 to a step number; each new higher step moves the
    /// highlight, a lower one lands on the target.
    Curve unlockIndexChangeTimes;
    /// The pool shown; the opener sets it before pushing the menu.
    engine::Ref<ItemGroupData> itemGroup;

    /// The extensions, then the categories.
    void Prepare() override;
    /// Announces the opening ("store_opened") and shows page 0 unless the equipped pages are
    /// kept.
    void OnOpen() override;
    /// Announces the closing ("store_closed").
    void OnClose() override;

    /// Shows page `idx` of the current category when the category describes such a page.
    void OpenPage(int32_t idx);
    /// Shows the page of `group` whose cell is drawn equipped; false when none is.
    bool OpenPageWithEquippedItem(const engine::Ref<MarketPageGroup>& group);
    /// Fires `eventName` with the item name and the adverts watched, then claims a rewarded
    /// advert; `onStateChange` hears the answer. Through a context that is not a GameContext
    /// nothing is fired or claimed and the answer is Failed at once.
    void ClaimReward(const std::string& itemName, int32_t adsWatched, const std::string& eventName,
                     ClaimCallback::Handler onStateChange);
    /// Fires an analytics event through the game context (level index -1); nothing without one.
    void FireEvent(const std::string& eventName,
                   const engine::Dictionary<std::string, std::string>& params = {}) const;

    /// The screen flow that prepared the menu.
    const engine::Ref<VarivAdovovOzozu::UI::MenuManager>& MenuManager() const {
        return _menuManager;
    }

private:
    engine::Ref<VarivAdovovOzozu::UI::MenuManager> _menuManager;

    REFLECT_DERIVED(CategorizedMarketMenu, BaseMarketMenu, categoryManager, totalScore,
                    openEquippedPageAfterPrepare, unlockAnimTime, unlockIndexChangeTimes, itemGroup)
};
