/*
 * Draws upgrades from an item pool into a row of cells, charges for a clicked one and writes its
 * new level to the saved progress. Prepare has to run first: it stores the level player, through
 * which the menu reaches the game context, and the pool the cells are drawn from. Each cell's tag
 * is its index in the shared path list, so clicks, redraws and level raises find the item from the
 * cell alone. Paid and advert clicks meet in IncrementItemDirect, which saves, redraws and then
 * notifies. The extension builds the pool and decides from the last opened level whether the menu
 * is enabled.
 */
#include "shell/market/incremental_menu.h"

#include <algorithm>
#include <string>

#include "engine/base/errors.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "shell/context/game_context.h"
#include "shell/economy/ui_money_extension.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(IncrementalMenu)
REFLECT_DEFINE(IncrementalExtension)

// --- Menu ----------------------------------------------------------------------------------

engine::Ref<AGameContext> IncrementalMenu::Context() const {
    return _levelPlayer ? _levelPlayer->Context() : engine::Ref<AGameContext>();
}

// Stores the level player and the pool before drawing, because PrepareUpgradeButtons reads both
// and throws when the pool or the context is missing.
void IncrementalMenu::Prepare(const engine::Ref<ItemGroupData>& itemSet) {
    _manager = MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
    if (!_manager) engine::ThrowNullReference();
    _levelPlayer = _manager->CurrentLevel().As<BaseLevelPlayer<>>();
    _itemData = itemSet;
    if (_paths.IsNull()) _paths = engine::List<ItemSet::ItemPath>();
    if (closeButton) {
        const auto close = engine::Action<>::Handler::Bind(this, &IncrementalMenu::FireHandleClose);
        // Taking the handler off before adding it leaves one subscription however often the menu
        // is prepared, so one tap closes once. The cell buttons below follow the same pattern.
        closeButton->onClick -= close;
        closeButton->onClick += close;
    }
    PrepareUpgradeButtons();
}

void IncrementalMenu::PrepareUpgradeButtons() {
    if (_paths.IsNull()) _paths = engine::List<ItemSet::ItemPath>();
    _paths.Clear();
    const engine::Ref<AGameContext> context = Context();
    if (!_itemData || !context) engine::ThrowNullReference();
    ItemGroupData::RandomSelector selector = _itemData->NewRandomSelector(*context, -1);
    // The smaller of what the pool can offer and itemCount, never below zero: 5 available with an
    // itemCount of 3 gives 3 cells, and a negative itemCount gives none.
    const int32_t count = std::max(0, std::min(selector.AvailableCount(), itemCount));
    buttons.SetCount(count);
    const auto click =
        UIItem::Button::ClickAction::Handler::Bind(this, &IncrementalMenu::IncrementButtonClick);
    for (int32_t i = 0; i < count; ++i) {
        const ItemSet::ItemPath path = selector.Select(-1);
        // Path i is appended in the same pass that tags cell i, which keeps list position and tag
        // equal.
        _paths.Add(path);
        const engine::Ref<UIItem> cell = buttons[i];
        const std::shared_ptr<ItemSet::Item> item = path.Item();
        // Has to be set before RefreshButtonVisual runs, since that looks the path up by the
        // cell's tag and not by its index argument.
        cell->tag = i;
        engine::Ref<engine::Text> name;
        if (cell->TryGetRichText(2, name)) name->SetText(item->name);
        if (cell->images.LengthOrZero() > 0 && cell->images[0])
            cell->images[0]->SetSprite(item->sprite);
        if (cell->buttons.LengthOrZero() > 0 && cell->buttons[0]) {
            cell->buttons[0]->OnClick -= click;
            cell->buttons[0]->OnClick += click;
        }
        RefreshButtonVisual(i);
    }
}

// The order of the state tests matters: a maxed cell stays maxed however much money there is, and
// the advert handler is asked only when the price is out of reach.
void IncrementalMenu::RefreshButtonVisual(int32_t index) {
    const engine::Ref<UIItem> cell = buttons[index];
    const ItemSet::ItemPath& path = _paths[cell->tag];
    const engine::Ref<AGameContext> context = Context();
    if (!context) engine::ThrowNullReference();
    const int32_t level = GetIncrementalLevel(*context, path);
    const int32_t price = path.Item()->GetCost(level);
    engine::Ref<engine::Text> text;
    // The saved level counts from 0 and the label from 1, so a saved 0 reads "Level 1". Widening
    // to 64 bits keeps the addition from overflowing at the largest int.
    if (cell->TryGetRichText(0, text))
        text->SetText("Level " + std::to_string(static_cast<int64_t>(level) + 1));
    if (cell->TryGetRichText(1, text)) text->SetText(std::to_string(price));

    // With a limit of 5, a saved level of 4 can still be bought and 5 is maxed.
    if (index < maxLevels.LengthOrZero() && level >= maxLevels[index]) {
        cell->SetState(kMaxed);
    } else if (paymentModule.GetCurrent(*context) >= price) {
        cell->SetState(kBuy);
    } else if (_addHandler && _addHandler->ShouldOfferAdd(engine::RefTo(this), path, level)) {
        cell->SetState(kOfferAdvert);
    } else {
        cell->SetState(kTooExpensive);
    }
}

// Acts on the state the cell was last drawn with, but reads the level afresh, so the price charged
// belongs to the level saved now.
void IncrementalMenu::IncrementButtonClick(engine::Ref<UIItem> item, int32_t) {
    if (!item) return;
    const ItemSet::ItemPath path = _paths[item->tag];
    const engine::Ref<AGameContext> context = Context();
    if (!context) engine::ThrowNullReference();
    const int32_t level = GetIncrementalLevel(*context, path);
    switch (item->CurrentState()) {
        case kBuy:
            if (!PayUpgrade(path, level)) {
                // The money changed since the cell was drawn: show what it can do now.
                RefreshButtonVisual(item->tag);
                return;
            }
            IncrementItemDirect(item);
            return;
        case kOfferAdvert: {
            if (!_addHandler) return;
            // Blocks further clicks while the advert runs. The answer lifts the block whether or
            // not the advert was watched, so the handler has to answer in both cases.
            SetInteractable(false);
            // Held through a shared pointer so that copies of the callback see the same flag; a
            // repeated answer is ignored and cannot grant a second level.
            auto answered = std::make_shared<bool>(false);
            const engine::Ref<IncrementalMenu> self = engine::RefTo(this);
            _addHandler->ShowAdd(self, path, level, [self, item, answered](bool watched) {
                if (*answered || !self) return;
                *answered = true;
                self->SetInteractable(true);
                if (watched) self->IncrementItemDirect(item);
            });
            return;
        }
        default:
            return;
    }
}

bool IncrementalMenu::PayUpgrade(const ItemSet::ItemPath& path, int32_t level) {
    const engine::Ref<AGameContext> context = Context();
    const std::shared_ptr<ItemSet::Item> item = path.Item();
    const int32_t price = item->GetCost(level);
    // The balance is compared only for a positive price; a price of zero goes straight to the
    // payment module.
    if (price > 0 && paymentModule.GetCurrent(*context) < price) return false;
    engine::Ref<WalletComponent> wallet;
    (void)UIMoneyExtension::TryGetMainWallet(_levelPlayer, wallet);
    // The price goes in negated, as a change of the balance: a price of 50 is a change of -50. A
    // refusal returns before the score is touched.
    if (!paymentModule.Change(*context, wallet, "incremental-" + item->name, -price)) return false;
    if (_levelPlayer) {
        // Score listeners hear of the purchase; the score ends unchanged.
        _levelPlayer->SetScore(_levelPlayer->Score() + 1.0f);
        _levelPlayer->SetScore(_levelPlayer->Score() - 1.0f);
    }
    return true;
}

// The level is raised and saved first, so the redraw shows the new level and price, and the
// listeners, called last, find the upgrade already in the progress.
void IncrementalMenu::IncrementItemDirect(const engine::Ref<UIItem>& item) {
    if (!item) engine::ThrowNullReference();
    const engine::Ref<AGameContext> context = Context();
    if (!context) engine::ThrowNullReference();
    IncreaseItemLevel(*context, _paths[item->tag]);
    if (item->animator && item->extraAnims.LengthOrZero() > 0) item->PlayExtraAnim(0, 0.0f);
    engine::Ref<AReusableItem> effect;
    if (item->TryGetEffect(0, effect)) (void)effect->Play();
    // Redraws the whole row and not just the upgraded cell, because the money spent may have put
    // the other prices out of reach.
    for (int32_t i = 0; i < buttons.Count(); ++i) RefreshButtonVisual(i);
    onIncrementalUpdate.Invoke(item->tag);
    IncrementalListeners::FireIncrementalActions(_levelPlayer, item->tag);
}

void IncrementalMenu::FireHandleClose() {
    if (handleClose.Count() > 0) handleClose.Invoke(engine::RefTo(this));
}

// The level is the quantity recorded for the item's id in its set's record. It is read from the
// progress on each call, so no cached level can go stale.
int32_t IncrementalMenu::GetIncrementalLevel(const AGameContext& context,
                                             const ItemSet::ItemPath& item) {
    const auto progress = context.GameProgressValue();
    if (!progress || !item.set) engine::ThrowNullReference();
    return progress->GetQuantityItemSet(*item.set)->Item(item.id);
}

void IncrementalMenu::IncreaseItemLevel(AGameContext& context, const ItemSet::ItemPath& item) {
    const auto progress = context.GameProgressValue();
    if (!progress || !item.set) engine::ThrowNullReference();
    (void)progress->GetQuantityItemSet(*item.set)->AddItem(item.id, 1);
    context.SaveProgress();
}

void IncrementalListeners::FireIncrementalActions(const engine::Ref<LevelPlayer>& levelPlayer,
                                                  int32_t incrementalIndex) {
    if (!levelPlayer) return;
    engine::Action<int32_t> actions;
    if (levelPlayer->TryGetExtra(std::string(c_actionsKey), actions) && actions.Count() > 0)
        actions.Invoke(incrementalIndex);
}

// --- Extension -----------------------------------------------------------------------------

IncrementalExtension::IncrementalExtension() = default;
IncrementalExtension::~IncrementalExtension() = default;

engine::Ref<IncrementalMenu> IncrementalExtension::Menu() const {
    return _incrementalInstance ? _incrementalInstance->Menu() : engine::Ref<IncrementalMenu>();
}

engine::Ref<ItemGroupData> IncrementalExtension::PrepareGroupData() {
    // Once a pool is resolved it is kept: a later change of `items` or a later SetItemSet has no
    // effect on this extension.
    if (_itemsToSend) return _itemsToSend;
    if (items) {
        _itemsToSend = items;
    } else if (_set) {
        // Wraps the bare catalogue in one rule set with one rule, so the menu receives the same
        // kind of pool whichever source was given.
        ItemGroupData::RuleSet rules;
        rules.name = _set->Name();
        rules.selectMode = ItemGroupData::SelectMode::FirstAvailable;
        rules.rules = engine::Array<ItemGroupData::Rule>{ItemGroupData::Rule{_set, -1, 0.0f}};
        _itemsToSend = ItemGroupData::Create(engine::Array<ItemGroupData::RuleSet>{rules});
    }
    return _itemsToSend;
}

void IncrementalExtension::Prepare(const engine::Ref<BaseMenu>& menu) {
    const engine::Ref<ItemGroupData> group = PrepareGroupData();
    if (!group || !incrementalMenuRes) return;
    // The sub-menu and the screen flow are taken from the first parent menu; later preparations
    // reuse them and only enable, refill or disable.
    if (!_incrementalInstance) {
        _incrementalInstance =
            std::make_unique<SubMenuManager<IncrementalMenu>>(incrementalMenuRes, menu);
        _menuManager = menu->MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
    }
    int32_t index = -1;
    // The linear index counts from 0 and startLevel from 1: a startLevel of 3 shows the menu from
    // index 2 on. Without a last opened level the menu is disabled.
    if (active && _menuManager && _menuManager->TryGetLastOpenedLinearIndex(index) &&
        index >= startLevel - 1) {
        _incrementalInstance->SetEnabled(true);
        _incrementalInstance->Menu()->Prepare(group);
    } else {
        _incrementalInstance->SetEnabled(false);
    }
}
