/*
 * Builds the market's pages from their descriptions and the item sets of a group, lets remote
 * values replace authored prices, and reports page changes and purchases as events. Prepare drives
 * this: its first call reads the remote values, and each call rebuilds the pages and renews the
 * subscriptions. A description whose set is absent or empty gets no page, so a page's position can
 * differ from its description's index; MarketPage::Index leads back to the description. The
 * enumerator walks the cells of all pages in order, and the group remembers the last equipped cell
 * for them.
 */
#include "shell/market/market_page_group.h"

#include <cctype>
#include <cmath>
#include <string_view>
#include <vector>

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "engine/core/text_parse.h"
#include "shell/flow/menu_manager.h"
#include "shell/market/categorized_market_menu.h"
#include "shell/market/market_page.h"

REFLECT_DEFINE(MarketPageGroup::PageInfo::UnlockCost)
REFLECT_DEFINE(MarketPageGroup::PageInfo)
REFLECT_DEFINE(MarketPageGroup)

namespace {

/// A remote key of nothing but blanks names no remote value.
bool IsBlankRemoteKey(const std::string& key) { return engine::TrimBlanks(key).empty(); }

/// The remote configuration of the market's context; null without one.
AGameContext::IRemoteConfig* MarketRemoteConfig(const engine::Ref<CategorizedMarketMenu>& menu) {
    // Both the menu and its context may be none, which gives null here. The pointer is borrowed,
    // so callers use it at once and do not keep it.
    const engine::Ref<AGameContext> context = menu ? menu->GameContext() : nullptr;
    return context ? context->RemoteConfig().get() : nullptr;
}

/// A remote quantity below 1 cannot be bought: the field keeps its value.
void ReadRemoteQuantity(AGameContext::IRemoteConfig& config, const std::string& key,
                        int32_t& field) {
    // The field's present value is the fallback. A result of 0 or -1 is logged and dropped, while
    // 1 or more replaces the field.
    const int32_t value = config.GetInt(key, field);
    if (value >= 1) {
        field = value;
        return;
    }
    engine::Debug::LogWarning(engine::Format(
        "The remote value {0} of \"{1}\" is no quantity; {2} is kept.", value, key, field));
}

}  // namespace

// --- PageInfo ------------------------------------------------------------------------------

int32_t MarketPageGroup::PageInfo::GetCost(int32_t level) const {
    // The level is the number of the page's items already owned, as MarketPage passes it. Pages
    // share the price formula of single items, so a change to CostAt affects both.
    return ItemSet::Item::CostAt(unlockCost.cost, unlockCost.costIncreaseForLevel,
                                 unlockCost.geometricCostIncrease, unlockCost.maxCost, level);
}

const std::string& MarketPageGroup::PageInfo::LowerCaseTitle() {
    // Built once and then kept, so a title changed afterwards does not show here. An empty title
    // is returned as it is.
    if (_lowerCaseTitle.empty() && !title.empty()) {
        _lowerCaseTitle = title;
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold. It works byte by byte, so multi-byte letters are not
        // converted as letters.
        for (char& c : _lowerCaseTitle)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return _lowerCaseTitle;
}

void MarketPageGroup::PageInfo::ReadRemote(const engine::Ref<CategorizedMarketMenu>& menu) {
    (void)LowerCaseTitle();
    AGameContext::IRemoteConfig* config = MarketRemoteConfig(menu);
    if (!config) return;
    // Each key is optional, and the current value is passed as the fallback. Only the quantity is
    // range-checked; the other values are taken as they come.
    if (!IsBlankRemoteKey(remote_unlockMultipleRewardedMode))
        unlockMultipleRewardedMode =
            config->GetBool(remote_unlockMultipleRewardedMode, unlockMultipleRewardedMode);
    if (!IsBlankRemoteKey(remote_unlockCost))
        unlockCost.cost = config->GetFloat(remote_unlockCost, unlockCost.cost);
    if (!IsBlankRemoteKey(remote_geometricCost))
        unlockCost.geometricCostIncrease =
            config->GetFloat(remote_geometricCost, unlockCost.geometricCostIncrease);
    if (!IsBlankRemoteKey(remote_costIncreaseForLevel))
        unlockCost.costIncreaseForLevel =
            config->GetFloat(remote_costIncreaseForLevel, unlockCost.costIncreaseForLevel);
    if (!IsBlankRemoteKey(remote_buyQuantity))
        ReadRemoteQuantity(*config, remote_buyQuantity, buyQuantity);
    if (!IsBlankRemoteKey(remote_partialUnlockAdCost))
        partialUnlockAdCost = config->GetInt(remote_partialUnlockAdCost, partialUnlockAdCost);
}

// --- ItemEnumerator ------------------------------------------------------------------------

bool MarketPageGroup::ItemEnumerator::MoveNext() {
    // The cell count is taken when a page is entered, so cells added to that page during the walk
    // are not visited.
    if (_itemIndex + 1 < _currentPageItemCount) {
        ++_itemIndex;
        return true;
    }
    const int32_t pageCount = _group->pageCollection ? _group->pageCollection->PageCount() : 0;
    // Loops rather than steps once, so that missing pages and pages without cells are passed over.
    while (_pageIndex + 1 < pageCount) {
        ++_pageIndex;
        const engine::Ref<MarketPage> page = _group->Page(_pageIndex);
        _currentPageItemCount = page ? page->items.Count() : 0;
        if (_currentPageItemCount > 0) {
            _itemIndex = 0;
            return true;
        }
    }
    // Parks the enumerator past the last page with no cells, so further calls fail both tests and
    // keep returning false unless pages are added.
    _pageIndex = pageCount;
    _itemIndex = -1;
    _currentPageItemCount = 0;
    return false;
}

// Valid only after MoveNext has returned true; before the first step or past the end there is no
// cell to index.
engine::Ref<UIItem> MarketPageGroup::ItemEnumerator::CurrentUIItem() const {
    return _group->Page(_pageIndex)->items[_itemIndex];
}

// --- MarketPageGroup -----------------------------------------------------------------------

void MarketPageGroup::Prepare(const engine::Ref<CategorizedMarketMenu>& menu,
                              const engine::Ref<ItemGroupData>& group, bool& hasItem) {
    hasItem = false;
    _menu = menu;
    if (!pageCollection) engine::ThrowNullReference();
    // Remote values are read once in the group's life. The shared price list goes first, so a
    // page's own remote cost, read after it, wins.
    if (_firstTime) {
        _firstTime = false;
        _tempItems = engine::List<ItemSet::ItemPath>();
        ReadRemote();
        for (int32_t k = 0; k < pageInfos.LengthOrZero(); ++k) pageInfos[k].ReadRemote(menu);
    }
    itemGroup = group;
    // Rebuilding the pages is no page tap.
    pageCollection->currentPageChanged = nullptr;
    pageCollection->SetPageCount(0);
    // These point at a cell and a page of the set just removed, and RefreshState would otherwise
    // try to redraw them. It sets them again when it meets the equipped item.
    _lastEquippedItem = nullptr;
    _lastEquippedItemPage = nullptr;
    const int32_t setCount = group ? group->sets.LengthOrZero() : 0;
    const int32_t templates = pageCollection->pageResources.LengthOrZero();
    for (int32_t k = 0; k < pageInfos.LengthOrZero(); ++k) {
        const int32_t setIndex = pageInfos[k].itemGroupSetIndex;
        // A description may name a set that this group lacks; it is skipped and the others keep
        // their own indexes.
        if (setIndex < 0 || setIndex >= setCount) continue;
        _tempItems.Clear();
        group->sets[setIndex].GetAllItems(_tempItems);
        if (_tempItems.Count() == 0) continue;
        // Copied because the shared list is cleared for the next description, while the page takes
        // its paths over for good.
        std::vector<ItemSet::ItemPath> paths(_tempItems.begin(), _tempItems.end());
        for (const ItemSet::ItemPath& path : paths) {
            // Checked before the page is added, so a stackable set never gets a page. Pages cannot
            // sell such items, as they count each item as owned or not.
            if (path.Stackable())
                throw engine::InvalidOperationException("The market page \"" + pageInfos[k].title +
                                                        "\" lists items of the stackable "
                                                        "item set \"" +
                                                        path.set->Name() +
                                                        "\"; market pages sell owned items only.");
        }
        // With 3 templates, descriptions 0 to 4 use templates 0, 1, 2, 0 and 1. The choice follows
        // the description's index, so a skipped description does not shift the look of later
        // pages.
        pageCollection->AddPage(templates > 0 ? k % templates : k);
        hasItem = true;
        const engine::Ref<MarketPage> page = Page(pageCollection->PageCount() - 1);
        if (!page) engine::ThrowNullReference();
        // Passes the description's index k, not the page's position, because the page reads its
        // price and title through it.
        page->Initialize(engine::RefTo(this), k, std::move(paths));
    }
    // Done before the change handler is attached, so showing the first page is not reported as a
    // tap.
    if (hasItem) pageCollection->SetCurrentPage(0);
    pageCollection->currentPageChanged =
        UIPageCollection::PageChangeAction::Bind(this, &MarketPageGroup::PageChanged);
    const auto bought =
        BaseMarketMenu::ItemEvent::Handler::Bind(this, &MarketPageGroup::ItemBought);
    // Prepare runs again for other groups, and without this removal each purchase would be
    // reported once per run.
    menu->onItemBought -= bought;
    menu->onItemBought += bought;
}

void MarketPageGroup::ReadRemote() {
    _unlockCosts = nullptr;
    AGameContext::IRemoteConfig* config = MarketRemoteConfig(_menu);
    if (!config || IsBlankRemoteKey(remote_unlockCosts)) return;
    const std::string text = config->Get(remote_unlockCosts, std::string());
    if (text.empty()) return;
    std::vector<float> costs;
    std::string_view rest = text;
    // Splits at commas, one piece per page description. From "100,x,300" description 0 gets 100,
    // description 1 keeps its cost and description 2 gets 300.
    for (;;) {
        const size_t comma = rest.find(',');
        // Without a further comma the length is npos, and substr then takes the whole rest as the
        // last piece.
        const std::string_view piece = rest.substr(0, comma);
        float cost = 0.0f;
        if (engine::TryParseFloat(piece, cost)) {
            costs.push_back(cost);
        } else {
            // Kept as a hole, so that the pieces after it still reach their own pages.
            costs.push_back(std::nanf(""));
            engine::Debug::LogWarning(engine::Format(
                "The remote cost \"{0}\" of \"{1}\" is no number; its page keeps its cost.",
                std::string(piece), remote_unlockCosts));
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    _unlockCosts = engine::Array<float>(static_cast<int32_t>(costs.size()));
    for (size_t i = 0; i < costs.size(); ++i) _unlockCosts[static_cast<int32_t>(i)] = costs[i];
    ApplyRemoteValues();
}

void MarketPageGroup::ApplyRemoteValues() {
    // Extra costs are ignored, and descriptions beyond the end of the list keep their own cost.
    const int32_t count = std::min(_unlockCosts.LengthOrZero(), pageInfos.LengthOrZero());
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isnan(_unlockCosts[i])) pageInfos[i].unlockCost.cost = _unlockCosts[i];
    }
}

void MarketPageGroup::PageChanged(engine::Ref<UIPageCollection> pages, int32_t, int32_t newPage) {
    if (!pages || newPage < 0 || newPage >= pages->PageCount()) return;
    const engine::Ref<MarketPage> page = Page(newPage);
    // The position is turned into the description's index before the title is looked up, since
    // skipped descriptions make the two differ.
    if (!page || page->Index() >= pageInfos.LengthOrZero()) return;
    Fire(engine::Format(event_itemTapFormat, pageInfos[page->Index()].LowerCaseTitle()), {});
}

// Hears of the menu's purchases and reports those listed on a page as equipped, because a page
// buys an item already equipped and no tap on the cell follows.
void MarketPageGroup::ItemBought(engine::Ref<ItemSet> itemSet, int32_t id) {
    if (!itemSet || !pageCollection) return;
    const ItemSet::ItemPath path(itemSet, id);
    bool listed = false;
    // Stops at the first page that lists the item, so an item on two pages is reported once.
    for (int32_t p = 0; p < pageCollection->PageCount() && !listed; ++p) {
        const engine::Ref<MarketPage> page = Page(p);
        listed = page && page->Lists(path);
    }
    if (!listed) return;
    const std::shared_ptr<ItemSet::Item> item = itemSet->Find(id);
    Fire(event_itemEquipped,
         {{"item_name", item ? item->name : std::string()}, {"item_type", itemSet->tag}});
}

// Throws before Prepare has stored a menu, whereas MenuManager returns none and Fire drops the
// event.
MenuPaymentModule& MarketPageGroup::PaymentModule() const {
    if (!_menu) engine::ThrowNullReference();
    return _menu->paymentModule;
}

engine::Ref<VarivAdovovOzozu::UI::MenuManager> MarketPageGroup::MenuManager() const {
    return _menu ? _menu->MenuManager() : nullptr;
}

// Neither the collection nor the index is checked here, so callers make sure of both first.
engine::Ref<MarketPage> MarketPageGroup::Page(int32_t index) const {
    return pageCollection->GetPage<MarketPage>(index);
}

void MarketPageGroup::Fire(const std::string& eventName,
                           const engine::Dictionary<std::string, std::string>& params) const {
    if (_menu) _menu->FireEvent(eventName, params);
}
