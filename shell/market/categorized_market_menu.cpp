/*
 * Runs a shop split into categories, each a page group with its own toggle. Prepare must come
 * before opening: it has CategoryManager prepare the groups, hide the empty ones and choose the
 * first group with items as the current one. After that, toggle changes show and hide groups
 * through ToggleChanged. Opening the menu then turns the current group to its first page, unless
 * preparation was set to look for the equipped item. Reward claims and analytics events go out
 * through the game context.
 */
#include "shell/market/categorized_market_menu.h"

#include "engine/base/errors.h"
#include "shell/flow/menu_manager.h"
#include "shell/market/market_page.h"

REFLECT_DEFINE(CategorizedMarketMenu::CategoryManager)
REFLECT_DEFINE(CategorizedMarketMenu)

// --- CategoryManager -----------------------------------------------------------------------

const engine::Ref<MarketPageGroup>& CategorizedMarketMenu::CategoryManager::CurrentPage() const {
    if (pages.IsNull()) engine::ThrowNullReference();
    return pages[_currentPage];
}

// The toggle is expected as the first extra reference of the cell; a missing reference or one of
// another type gives none, which callers must check.
engine::Ref<engine::Toggle> CategorizedMarketMenu::CategoryManager::GetToggle(int32_t index) const {
    const engine::Ref<UIItem> cell = toggleCollection[index];
    if (!cell || cell->extraReferences.LengthOrZero() == 0 || !cell->extraReferences[0])
        return nullptr;
    return cell->extraReferences[0].As<engine::Toggle>();
}

void CategorizedMarketMenu::CategoryManager::Tint(int32_t index, const engine::Color& color) const {
    // The second image is the one tinted; the first holds the category icon. Cells with fewer than
    // two images are left alone.
    const engine::Ref<UIItem> cell = toggleCollection[index];
    if (cell && cell->images.LengthOrZero() > 1 && cell->images[1])
        cell->images[1]->SetColor(color);
}

void CategorizedMarketMenu::CategoryManager::Initialize(
    const engine::Ref<CategorizedMarketMenu>& menu) {
    const int32_t count = pages.LengthOrZero();
    toggleCollection.SetCount(0);
    toggleCollection.SetCount(count);
    bool taken = false;
    int32_t counted = 0;
    for (int32_t i = 0; i < count; ++i) {
        const engine::Ref<MarketPageGroup>& group = pages[i];
        if (!group) engine::ThrowNullReference();
        bool hasItem = false;
        group->Prepare(menu, menu->itemGroup, hasItem);
        // Has to follow the group's Prepare, because it searches the group's cells for their
        // state.
        if (menu->openEquippedPageAfterPrepare) (void)menu->OpenPageWithEquippedItem(group);
        group->GetGameObject()->SetActive(hasItem && !taken);
        toggleCollection[i]->GetGameObject()->SetActive(hasItem);
        const engine::Ref<engine::Toggle> toggle = GetToggle(i);
        // Set without notifying, since a handler left from an earlier preparation would otherwise
        // run ToggleChanged in the middle of the setup.
        if (toggle) toggle->SetIsOnWithoutNotify(false);
        if (!hasItem) continue;
        // The first group with items wins. If groups 1 and 2 have items and group 0 has none,
        // _currentPage becomes 1 and only group 1 is active. When no group has items, _currentPage
        // keeps its earlier value.
        if (!taken) {
            taken = true;
            _currentPage = i;
            if (toggle) toggle->SetIsOnWithoutNotify(true);
        }
        if (toggle) {
            // Clearing first keeps one handler per toggle however often the menu is prepared. The
            // handler holds a plain pointer to this manager, which must therefore outlive it.
            toggle->onValueChanged.Clear();
            toggle->onValueChanged += [this, i](bool isOn) { ToggleChanged(i, isOn); };
        }
        const engine::Ref<UIItem> cell = toggleCollection[i];
        if (cell->images.LengthOrZero() > 0 && cell->images[0])
            cell->images[0]->SetSprite(group->categoryIcon);
        Tint(i, defaultColor);
        ++counted;
    }
    // With a single filled category there is nothing to switch between, so the toggles are hidden
    // and no selected colour is applied.
    if (toggleGroup) toggleGroup->SetActive(counted >= 2);
    if (counted >= 2) Tint(_currentPage, selectedColor);
}

// Runs for the toggle switched off as well as the one switched on: the first hides its group, the
// second shows its own, and only the second raises OnPageChanged.
void CategorizedMarketMenu::CategoryManager::ToggleChanged(int32_t index, bool isOn) {
    if (index >= pages.LengthOrZero() || !pages[index]) return;
    pages[index]->GetGameObject()->SetActive(isOn);
    if (isOn) OnPageChanged.Invoke(index);
    Tint(index, isOn ? selectedColor : defaultColor);
}

// --- CategorizedMarketMenu -----------------------------------------------------------------

void CategorizedMarketMenu::Prepare() {
    BaseMenu::Prepare();
    _menuManager = BaseMenu::MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
    categoryManager.Initialize(engine::RefTo(this));
}

void CategorizedMarketMenu::OnOpen() {
    BaseMarketMenu::OnOpen();
    FireEvent("store_opened");
    // Going to page 0 here would undo the page that preparation chose for the equipped item.
    if (!openEquippedPageAfterPrepare) OpenPage(0);
}

void CategorizedMarketMenu::OnClose() {
    BaseMarketMenu::OnClose();
    FireEvent("store_closed");
}

void CategorizedMarketMenu::OpenPage(int32_t idx) {
    // CurrentPage indexes the array, so an empty one has to be turned away first. An idx outside
    // the group's pages is ignored.
    if (categoryManager.pages.LengthOrZero() == 0) return;
    const engine::Ref<MarketPageGroup>& group = categoryManager.CurrentPage();
    if (group && idx >= 0 && idx < group->pageInfos.LengthOrZero() && group->pageCollection)
        group->pageCollection->SetCurrentPage(idx);
}

bool CategorizedMarketMenu::OpenPageWithEquippedItem(const engine::Ref<MarketPageGroup>& group) {
    if (!group) return false;
    for (auto cells = group->GetItemEnumerator(); cells.MoveNext();) {
        const engine::Ref<UIItem> cell = cells.CurrentUIItem();
        // States that differ by a multiple of 3 count as the same, so 2 and 5 match alike. The
        // first match decides the page; without one the group's page is left unchanged.
        if (cell && cell->CurrentState() % 3 == MarketPage::c_itemStateEquipped) {
            group->pageCollection->SetCurrentPage(cells.CurrentPage());
            return true;
        }
    }
    return false;
}

void CategorizedMarketMenu::ClaimReward(const std::string& itemName, int32_t adsWatched,
                                        const std::string& eventName,
                                        ClaimCallback::Handler onStateChange) {
    const engine::Ref<AGameContext> context = GameContext();
    if (!context || !context.As<::GameContext>()) {
        // Nothing here can show an advert: the claim fails, so the caller restores its buttons.
        if (onStateChange) onStateChange(AGameContext::ClaimResult::Failed);
        return;
    }
    // Sent before the claim is made, so the event records the request and not its outcome.
    FireEvent(eventName, {{"item_name", itemName}, {"videos_watched", std::to_string(adsWatched)}});
    context->ClaimReward(std::string(), std::move(onStateChange));
}

void CategorizedMarketMenu::FireEvent(
    const std::string& eventName,
    const engine::Dictionary<std::string, std::string>& params) const {
    // Without a context the event is silently dropped, so menus may fire events without checking
    // for one.
    if (const engine::Ref<AGameContext> context = GameContext())
        context->FireAnalyticsEvent(eventName, params, -1);
}
