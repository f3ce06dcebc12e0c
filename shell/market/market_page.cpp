/*
 * Fills a market page's cells from a list of items and turns taps into equips, advert claims or
 * purchases. Initialize must run first, because prices, the menu and the game context are reached
 * through the group it stores. A cell's tag is its position in the item list, and that number
 * links cells, locked positions and roulette candidates. The pay button and the single-advert
 * button lead to the roulette, while a cell's own advert button counts adverts for that item. Both
 * routes end in UnlockDirect, which buys the item, then has RefreshState update the locked
 * positions before the unlock button is redrawn.
 */
#include "shell/market/market_page.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/math/mathf.h"
#include "shell/market/categorized_market_menu.h"
#include "shell/market/item_ad_count_tracker.h"

REFLECT_DEFINE(MarketPage)

namespace {

// An empty part is ignored, and an object already in the wanted state is left alone.
void ShowMarketPart(const engine::Ref<engine::Component>& part, bool shown) {
    if (part && part->GetGameObject()->ActiveSelf() != shown)
        part->GetGameObject()->SetActive(shown);
}

/// The item's name as analytics report it.
std::string MarketItemName(const ItemSet::ItemPath& path) {
    // A path without a set, or whose id the set does not find, is reported under an empty name.
    const std::shared_ptr<ItemSet::Item> item = path.set ? path.set->Find(path.id) : nullptr;
    return item ? item->name : std::string();
}

/// The advert adapter carried by part 1 of `cell`; none when the cell has none.
engine::Ref<RewardedButtonAdapter> CellAdvertAdapter(const engine::Ref<UIItem>& cell) {
    // Each link is tested because a cell template may have no buttons at all, one button, or an
    // empty slot.
    if (cell->buttons.LengthOrZero() < 2 || !cell->buttons[1] || !cell->buttons[1]->button)
        return nullptr;
    return cell->buttons[1]->button->GetComponent<RewardedButtonAdapter>();
}

}  // namespace

/// One run of the unlock roulette.
struct MarketPage::Roulette {
    // A copy of the locked positions taken at the start, so changes to the page's locked set
    // during the run do not disturb the draws.
    std::vector<int32_t> candidates;
    // The position flashed last. Like the target it is a position on the page, not an index into
    // the candidates.
    int32_t lastIndex = 0;
    int32_t lastStep = 0;
    // The highest step reached so far. A new candidate is drawn only above it; it starts at -1 so
    // that the first rise draws one.
    int32_t maxStep = -1;
    // Chosen before the animation starts, but put into lastIndex only when the step falls.
    int32_t target = 0;
};

// --- RandomSelectorByCost ------------------------------------------------------------------

int32_t MarketPage::RandomSelectorByCost::Select(const MarketPage& page,
                                                 const std::vector<int32_t>& indexes) {
    // One pass keeps the ties for the lowest cost: a cheaper item empties the list and an equal
    // one joins it. For costs 50, 30, 30 and 40 the list goes from the first position to the
    // second, then holds the second and third, and one of these two is drawn. The empty list also
    // marks the first item, so the starting value of lowest is never compared.
    _selecteds.clear();
    int32_t lowest = 0;
    for (const int32_t index : indexes) {
        const int32_t cost = page.GetItemPath(index).Item()->cost;
        if (_selecteds.empty() || cost < lowest) {
            _selecteds.clear();
            lowest = cost;
        }
        if (cost == lowest) _selecteds.push_back(index);
    }
    if (_selecteds.empty()) return -1;
    return _selecteds[static_cast<size_t>(
        engine::Random::Range(0, static_cast<int32_t>(_selecteds.size())))];
}

// --- Queries -------------------------------------------------------------------------------

const MarketPageGroup::PageInfo& MarketPage::Info() const {
    // Fails for a page that Initialize has not yet given a group. The reference points into the
    // group's own descriptions, so changes there show here at once.
    if (!_group) engine::ThrowNullReference();
    return _group->pageInfos[_index];
}

// Throws rather than returning none, so callers use the result unchecked. The context taken from
// it can still be none and needs its own test.
engine::Ref<CategorizedMarketMenu> MarketPage::Menu() const {
    if (!_group || !_group->Menu()) engine::ThrowNullReference();
    return _group->Menu();
}

engine::Ref<AGameContext> MarketPage::Context() const { return Menu()->GameContext(); }

// Counted afresh from the saved progress on each call. The result is the level at which the page
// price is computed, so one more owned item moves the price one level up.
int32_t MarketPage::UnlockRandomCount() const {
    const auto progress = Menu()->GetSaveData();
    int32_t owned = 0;
    for (const ItemSet::ItemPath& path : _items)
        owned += progress->GetItemSet(*path.set)->HasItem(path.id);
    return owned;
}

// An advert page answers before the context and the balance are looked at. On other pages a
// balance equal to the price is enough.
bool MarketPage::CanUnlock() const {
    const MarketPageGroup::PageInfo& info = Info();
    if (info.UnlockWithAd()) return true;
    const engine::Ref<AGameContext> context = Context();
    if (!context) return false;
    return Menu()->paymentModule.GetCurrent(*context) >= info.GetCost(UnlockRandomCount());
}

// The flag counts only on an advert page; a page with a price ignores it.
bool MarketPage::MultipleRewardedMode() const {
    const MarketPageGroup::PageInfo& info = Info();
    return info.UnlockWithAd() && info.unlockMultipleRewardedMode;
}

// The reference points into the page's list and dangles once Initialize replaces that list, so
// code that buys or equips works on a copy.
const ItemSet::ItemPath& MarketPage::GetItemPath(int32_t tag) const {
    engine::CheckIndex(tag, ItemCount());
    return _items[static_cast<size_t>(tag)];
}

bool MarketPage::Lists(const ItemSet::ItemPath& path) const {
    return std::find(_items.begin(), _items.end(), path) != _items.end();
}

// --- Building the page ---------------------------------------------------------------------

void MarketPage::Initialize(const engine::Ref<MarketPageGroup>& group, int32_t index,
                            std::vector<ItemSet::ItemPath> paths) {
    // Group and index come first, since Info, Menu and Context below all read them.
    _group = group;
    _index = index;
    _items = std::move(paths);
    const MarketPageGroup::PageInfo& info = Info();
    title.SetText(info.title);
    const bool advert = info.UnlockWithAd();
    const auto unlock = engine::Action<>::Handler::Bind(this, &MarketPage::UnlockAction);

    if (unlockButton) {
        ShowMarketPart(unlockButton, !advert && !info.disableUnlockButton);
        // Removing the handler before adding it keeps a single subscription when the same page is
        // initialized again; otherwise one tap would start several unlocks.
        unlockButton->onClick -= unlock;
        unlockButton->onClick += unlock;
    }
    unlockRewardedButton.Configure(group->MenuManager());
    if (const engine::Ref<engine::Button>& rewarded = unlockRewardedButton.button) {
        const bool single = advert && !info.unlockMultipleRewardedMode;
        ShowMarketPart(rewarded, single && !info.disableUnlockButton);
        // Removed in every case but added only for the single-advert mode, so a page that changes
        // mode does not keep the old handler.
        rewarded->onClick -= unlock;
        if (single) rewarded->onClick += unlock;
    }
    _activeButton = advert ? unlockRewardedButton.button : unlockButton;
    // The locked positions are not known yet, so this looks only at whether the page can unlock.
    // UpdateButtonState at the end adds the other condition.
    if (_activeButton) _activeButton->SetInteractable(CanUnlock());
    if (!advert) unlockButtonText.SetText(std::to_string(info.GetCost(UnlockRandomCount())));

    // Emptied here and filled again cell by cell, through PrepareElement and RefreshState.
    _lockedIndexes.clear();
    const engine::Ref<AGameContext> context = Context();
    if (!context) engine::ThrowNullReference();
    const int32_t count = ItemCount();
    if (itemValue_uiType < 0) {
        items.SetCount(count);
        for (int32_t i = 0; i < count; ++i) PrepareElement(i, items[i], context);
    } else {
        // Starting from no cells and adding in item order keeps items[i] the cell of item i, which
        // the roulette relies on when it uses a position as a cell index.
        items.SetCount(0);
        for (int32_t i = 0; i < count; ++i) {
            // An item without this value falls back to 0 and so to template 0; a value of 2.7
            // gives template 2.
            const float value =
                _items[static_cast<size_t>(i)].Item()->GetValueSafe(itemValue_uiType, 0.0f);
            PrepareElement(i, items.AddElement(engine::Mathf::TruncToInt(value)), context);
        }
    }
    const bool fillers = static_cast<bool>(dummyItems.itemRes);
    // With a goal of 9, a page of 7 items gets 2 fillers and a page of 12 gets none, as the
    // difference is held at zero.
    dummyItems.SetCount(fillers ? std::max(0, fillWithDummiesUntil - count) : 0);
    // Has to follow the loop, because it reads the locked positions that the cells have just
    // recorded.
    UpdateButtonState();
}

void MarketPage::PrepareElement(int32_t i, const engine::Ref<UIItem>& cell,
                                const engine::Ref<AGameContext>& context) {
    if (!cell) engine::ThrowNullReference();
    const ItemSet::ItemPath& path = GetItemPath(i);
    if (cell->images.LengthOrZero() > 0 && cell->images[0])
        cell->images[0]->SetSprite(path.Item()->sprite);
    // Image 1 is the roulette highlight, which must start dark even if the cell was lit earlier.
    if (cell->images.LengthOrZero() > 1 && cell->images[1]) cell->images[1]->SetEnabled(false);
    // Set before RefreshState and before any tap, as both find the item through the tag.
    cell->tag = i;
    if (cell->buttons.LengthOrZero() > 0 && cell->buttons[0]) {
        const auto equip =
            UIItem::Button::ClickAction::Handler::Bind(this, &MarketPage::EquipButtonClicked);
        cell->buttons[0]->OnClick -= equip;
        cell->buttons[0]->OnClick += equip;
    }
    if (cell->buttons.LengthOrZero() > 1 && cell->buttons[1]) {
        const MarketPageGroup::PageInfo& info = Info();
        // A cell gets its own advert button only in the multiple-advert mode; elsewhere the button
        // is hidden and loses its handler.
        const bool perItem = MultipleRewardedMode() && !info.disableUnlockButton;
        const auto ads = UIItem::Button::ClickAction::Handler::Bind(
            this, &MarketPage::UnlockWithAdsButtonClicked);
        cell->buttons[1]->OnClick -= ads;
        if (perItem) {
            if (const engine::Ref<RewardedButtonAdapter> adapter = CellAdvertAdapter(cell))
                adapter->Configure(_group->MenuManager(),
                                   ItemAdCountTracker::GetTracker(context)->GetAdCount(path),
                                   info.partialUnlockAdCost);
            cell->buttons[1]->OnClick += ads;
        }
        ShowMarketPart(cell->buttons[1]->button, perItem);
    }
    RefreshState(cell, context);
}

// Redraws one cell and moves its position in or out of the locked set. The unlock button is not
// touched, so callers that change ownership must call UpdateButtonState afterwards.
void MarketPage::RefreshState(const engine::Ref<UIItem>& cell,
                              const engine::Ref<AGameContext>& context) {
    if (!cell || !context) engine::ThrowNullReference();
    const ItemSet::ItemPath& path = GetItemPath(cell->tag);
    const MarketPageGroup::PageInfo& info = Info();
    const auto record = Menu()->GetSaveData()->GetItemSet(*path.set);
    // Enough counted adverts make the item show as owned even if the progress does not hold it.
    const bool unlockedByAds =
        info.UnlockWithAd() &&
        ItemAdCountTracker::GetTracker(context)->GetAdCount(path) >= info.partialUnlockAdCost;
    int32_t state = c_itemStateLocked;
    if (unlockedByAds || record->HasItem(path.id)) {
        _lockedIndexes.erase(cell->tag);
        state = c_itemStateOwned;
        if (record->EquippedItem() == path.id) {
            state = c_itemStateEquipped;
            // Only one cell of the group is drawn as equipped, so the previous one, possibly on
            // another page, steps back to owned. The shift follows that cell's own page: 1
            // normally, 4 if that page is in the multiple-advert mode.
            const engine::Ref<UIItem> last = _group->LastEquippedItem();
            if (last && last != cell) {
                const engine::Ref<MarketPage> lastPage = _group->LastEquippedItemPage();
                last->SetState(c_itemStateOwned +
                               (lastPage && lastPage->MultipleRewardedMode() ? 3 : 0));
            }
            _group->SetLastEquipped(cell, engine::RefTo(this));
        }
    } else {
        _lockedIndexes.insert(cell->tag);
    }
    // Moves 0, 1 and 2 to 3, 4 and 5, the same meanings in the multiple-advert look.
    if (MultipleRewardedMode()) state += 3;
    cell->SetState(state);
}

void MarketPage::UpdateButtonState() {
    const int32_t price = Info().GetCost(UnlockRandomCount());
    // A page with nothing left to unlock disables its button even when the player could pay.
    if (_activeButton) _activeButton->SetInteractable(!_lockedIndexes.empty() && CanUnlock());
    unlockButtonText.SetText(std::to_string(price));
}

// --- Taps ----------------------------------------------------------------------------------

void MarketPage::EquipButtonClicked(engine::Ref<UIItem> cell, int32_t) {
    if (!cell) return;
    const int32_t state = cell->CurrentState();
    // Taps on locked cells, 0 and 3, end here, and so do taps on 5, which is already equipped.
    if (state != 1 && state != 2 && state != 4) return;
    const ItemSet::ItemPath path = GetItemPath(cell->tag);
    (void)Menu()->EquipItem(path.set, path.id);
    // Must follow the equip call, since it reads the equipped item from the progress and takes the
    // mark off the previous cell.
    RefreshState(cell, Context());
    Fire(_group->event_itemEquipped,
         {{"item_name", MarketItemName(path)}, {"item_type", path.set->tag}});
}

void MarketPage::UnlockWithAdsButtonClicked(engine::Ref<UIItem> cell, int32_t) {
    if (!cell) return;
    const engine::Ref<AGameContext> context = Context();
    if (!context) return;
    const ItemSet::ItemPath path = GetItemPath(cell->tag);
    const engine::Ref<ItemAdCountTracker> tracker = ItemAdCountTracker::GetTracker(context);
    const int32_t count = tracker->GetAdCount(path);
    const MarketPageGroup::PageInfo& info = Info();
    // The item already has all its adverts, so no further one is claimed.
    if (count >= info.partialUnlockAdCost) return;
    const std::string eventName = _group->event_rewarded + "_" + info.title;
    const engine::Ref<CategorizedMarketMenu> menu = Menu();
    // Input stays off until the answer arrives; the callback turns it on again for any result.
    menu->SetInteractable(false);
    const engine::Ref<RewardedButtonAdapter> adapter = CellAdvertAdapter(cell);
    if (adapter) {
        adapter->UIButton()->SetInteractable(false);
        adapter->SetState(RewardedButton::ButtonState::Loading);
    }
    // The answer may come later, when the page or the cell is gone, so the callback tests each
    // captured reference. Path and count are captured as copies.
    const engine::Ref<MarketPage> self = engine::RefTo(this);
    menu->ClaimReward(MarketItemName(path), count, eventName,
                      [self, menu, cell, adapter, path, count](AGameContext::ClaimResult result) {
                          if (self && result == AGameContext::ClaimResult::Claimed) {
                              self->Fire(self->rwPrefix + "completed", {});
                              const engine::Ref<AGameContext> answered = self->Context();
                              if (answered)
                                  ItemAdCountTracker::GetTracker(answered)->SetAdCount(path, 1);
                              const int32_t watched = count + 1;
                              // Uses the count read before the claim. With 3 adverts needed, an
                              // answer after 1 gives 2 and only updates the button, while an
                              // answer after 2 gives 3 and unlocks the item.
                              if (watched >= self->Info().partialUnlockAdCost) {
                                  if (cell) (void)self->UnlockDirect(cell);
                              } else if (adapter) {
                                  adapter->Button().SetCurrentRwCount(watched);
                              }
                          } else if (self && result == AGameContext::ClaimResult::Canceled) {
                              // A failed claim matches neither branch and fires no event from
                              // here.
                              self->Fire(self->rwPrefix + "skipped", {});
                          }
                          if (adapter) {
                              adapter->UIButton()->SetInteractable(true);
                              adapter->SetState(RewardedButton::ButtonState::Normal);
                          }
                          if (menu) menu->SetInteractable(true);
                      });
}

void MarketPage::UnlockAction() {
    if (!Info().UnlockWithAd()) {
        if (CanUnlock()) UnlockRandomDirect();
        return;
    }
    const std::string eventName = _group->event_rewarded + "_" + Info().title;
    const engine::Ref<CategorizedMarketMenu> menu = Menu();
    menu->SetInteractable(false);
    unlockRewardedButton.SetState(RewardedButton::ButtonState::Loading);
    const engine::Ref<AGameContext> context = Context();
    // Without a context no claim can be made. Answering Failed at once restores the menu and the
    // button by the usual path.
    if (!context) {
        OnUnlockAdvertAnswer(AGameContext::ClaimResult::Failed, eventName);
        return;
    }
    const engine::Ref<MarketPage> self = engine::RefTo(this);
    context->ClaimReward(rwPrefix + "started",
                         [self, menu, eventName](AGameContext::ClaimResult result) {
                             // If the page is gone, nothing is unlocked or reported, but the menu
                             // still gets its input back.
                             if (self) {
                                 self->OnUnlockAdvertAnswer(result, eventName);
                             } else if (menu) {
                                 menu->SetInteractable(true);
                             }
                         });
}

void MarketPage::OnUnlockAdvertAnswer(AGameContext::ClaimResult result,
                                      const std::string& eventName) {
    if (result == AGameContext::ClaimResult::Claimed) {
        UnlockRandomDirect();
        Fire(rwPrefix + "completed", {});
        Fire(eventName, {{"item_name", "random"}, {"videos_watched", "0"}});
    } else if (result == AGameContext::ClaimResult::Canceled) {
        Fire(rwPrefix + "skipped", {});
    }
    Menu()->SetInteractable(true);
    unlockRewardedButton.SetState(RewardedButton::ButtonState::Normal);
}

// --- The roulette --------------------------------------------------------------------------

void MarketPage::UnlockRandomDirect() {
    // Prevents drawing from an empty range, and leaves the menu's input untouched when there is
    // nothing to unlock.
    if (_lockedIndexes.empty()) return;
    const engine::Ref<CategorizedMarketMenu> menu = Menu();
    menu->SetInteractable(false);
    auto roulette = std::make_shared<Roulette>();
    roulette->candidates.assign(_lockedIndexes.begin(), _lockedIndexes.end());
    const auto count = static_cast<int32_t>(roulette->candidates.size());
    // The first flash is any locked position and says nothing about the target, which is picked
    // separately among the cheapest.
    roulette->lastIndex =
        roulette->candidates[static_cast<size_t>(engine::Random::Range(0, count))];
    roulette->target = _randomSelector.Select(*this, roulette->candidates);
    SetHighlight(roulette->lastIndex, true);
    const engine::Ref<MarketPage> self = engine::RefTo(this);
    // Both callbacks share the run's state, which lives as long as either of them is held.
    menu->ActionManager().DoRoutine(
        [self, roulette](float progress, const engine::Any&) {
            if (self) self->RouletteStep(*roulette, progress);
        },
        menu->unlockAnimTime,
        [self, menu, roulette](bool complete, const engine::Any&) {
            if (self) {
                self->RouletteEnd(*roulette, complete);
            } else if (menu) {
                menu->SetInteractable(true);
            }
        });
}

// The curve turns progress into whole steps, and only a change of step moves the highlight. For
// steps 1, 2, 3, 2, 3 the three rises each draw a random candidate, the fall to 2 puts the target
// in place unlit, and the return to 3 lights it, since 3 is no new maximum. The target thus blinks
// at the end.
void MarketPage::RouletteStep(Roulette& roulette, float progress) {
    Curve& curve = Menu()->unlockIndexChangeTimes;
    // An invalid curve holds the step at 0, the starting value, so the first flashed candidate
    // stays and is the one unlocked.
    const int32_t step = curve.IsValid() ? engine::Mathf::TruncToInt(curve.Evaluate(progress)) : 0;
    if (step == roulette.lastStep) return;
    SetHighlight(roulette.lastIndex, false);
    if (step > roulette.lastStep) {
        if (step > roulette.maxStep) {
            const auto count = static_cast<int32_t>(roulette.candidates.size());
            roulette.lastIndex =
                roulette.candidates[static_cast<size_t>(engine::Random::Range(0, count))];
            roulette.maxStep = step;
        }
        SetHighlight(roulette.lastIndex, true);
    } else {
        // Only a fall brings in the target. With a curve that never falls, the last candidate
        // drawn is unlocked instead, whatever its cost.
        roulette.lastIndex = roulette.target;
    }
    roulette.lastStep = step;
}

void MarketPage::RouletteEnd(Roulette& roulette, bool complete) {
    // Input returns first and in both cases, so an interrupted run cannot leave the menu blocked.
    Menu()->SetInteractable(true);
    SetHighlight(roulette.lastIndex, false);
    // An interrupted run buys nothing.
    if (complete && roulette.lastIndex < items.Count())
        (void)UnlockDirect(items[roulette.lastIndex]);
}

bool MarketPage::UnlockDirect(const engine::Ref<UIItem>& cell) {
    if (!cell) engine::ThrowNullReference();
    const ItemSet::ItemPath path = GetItemPath(cell->tag);
    const MarketPageGroup::PageInfo& info = Info();
    const engine::Ref<CategorizedMarketMenu> menu = Menu();
    (void)_group->unlockEffect.SpawnItem(engine::Vector3::Zero, cell->GetTransform());
    // Read before the purchase, because the bought item raises the owned count. With 2 items owned
    // the player pays the price of level 2, and the button then shows that of level 3.
    const auto price = static_cast<float>(info.GetCost(UnlockRandomCount()));
    const bool bought = menu->BuyItem(path.set, path.id, info.buyQuantity, true, price, 0);
    // Done even after a refused purchase, so that the cell shows what the progress really holds.
    RefreshState(cell, Context());
    // Comes after RefreshState, which has just taken a bought item out of the locked positions.
    UpdateButtonState();
    if (menu->totalScore) menu->totalScore->UpdateScores();
    if (!bought) return false;
    (void)unlockEffect.SpawnItem(engine::Vector3::Zero, cell->GetTransform());
    (void)unlockSoundEffect.SpawnItem(engine::Vector3::Zero, cell->GetTransform());
    Fire(_group->event_itemUnlocked,
         {{"item_name", MarketItemName(path)}, {"item_type", path.set->tag}});
    return true;
}

void MarketPage::SetHighlight(int32_t index, bool on) const {
    // Positions without a cell are skipped, as are cells without a second image, so the roulette
    // also runs on templates that have no highlight.
    if (index < 0 || index >= items.Count()) return;
    const engine::Ref<UIItem> cell = items[index];
    if (cell && cell->images.LengthOrZero() > 1 && cell->images[1]) cell->images[1]->SetEnabled(on);
}

void MarketPage::Fire(const std::string& eventName,
                      const engine::Dictionary<std::string, std::string>& params) const {
    Menu()->FireEvent(eventName, params);
}
