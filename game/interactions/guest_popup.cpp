/*
 * Fills a menu with one cell per option and reports a single result to the handle given to Open. A
 * click passes through OnClick to Select, at once for a standard option and after a claimed advert
 * for a premium one. Select and the close button both lead to CloseAction, but the handle is told
 * only in ClosedEnd, when the menu manager signals the end of the transition. Between those steps
 * _selectedIndex carries the choice.
 */
#include "game/interactions/guest_popup.h"

#include <algorithm>
#include <string>

#include "engine/base/errors.h"
#include "game/context/cargo_analytics.h"
#include "shell/context/game_context.h"

REFLECT_DEFINE(GuestPopup)

namespace {

/// The cell template of a premium option, and of a standard one.
constexpr int32_t kGuestPopupPremiumCell = 1;
constexpr int32_t kGuestPopupStandardCell = 0;

}  // namespace

void GuestPopup::Open(const engine::Ref<UI::MenuManager>& manager,
                      const engine::Array<GuestInteractions::InteractionOption>& levelOptions,
                      int32_t openCount, int32_t level, const engine::Ref<IHandle>& handle) {
    if (!manager) engine::ThrowNullReference();
    // Checked before any member changes, so a refused call leaves the popup as it was; it also
    // keeps the remainder below from dividing by zero.
    for (int32_t i = 0; i < levelOptions.LengthOrZero(); ++i)
        if (levelOptions[i].types.LengthOrZero() == 0)
            throw engine::ArgumentException("Guest popup: option " + std::to_string(i) +
                                            " has no variants to show.");

    _manager = manager;
    _context = manager->Context().As<AGameContext>();
    _selectedInteractions.clear();
    _selectedIndex = -1;
    _interactionLevel = levelOptions;
    _handle = handle;
    if (closeButton) {
        const auto close = engine::Action<>::Handler::Bind(this, &GuestPopup::CloseAction);
        // Removing the handler before adding it keeps one subscription however often the popup is
        // opened.
        closeButton->onClick -= close;
        closeButton->onClick += close;
    }

    options.SetCount(0);
    // A negative count is treated as 0, because its remainder could be a negative index.
    const int32_t visit = std::max(openCount, 0);
    const int32_t backgrounds = bgSprites.LengthOrZero();
    for (int32_t i = 0; i < levelOptions.LengthOrZero(); ++i) {
        const GuestInteractions::InteractionOption& option = levelOptions[i];
        // With three variants, visits 0 to 4 show variants 0, 1, 2, 0 and 1.
        const GuestInteractions::CustomInteraction& variant =
            option.types[visit % option.types.LengthOrZero()];
        _selectedInteractions.push_back(variant);
        const engine::Ref<UIItem> cell =
            options.AddElement(option.premium ? kGuestPopupPremiumCell : kGuestPopupStandardCell);
        // The tag carries the option's index to OnClick, which reads it back from the clicked
        // cell.
        cell->tag = i;
        engine::Ref<engine::Text> title;
        if (cell->TryGetText(0, title)) title->SetText(variant.title);
        if (cell->images.LengthOrZero() > 0 && cell->images[0])
            cell->images[0]->SetSprite(variant.icon);
        if (cell->images.LengthOrZero() > 1 && cell->images[1] && backgrounds > 0) {
            // With four backgrounds, a premium option at level 0 takes entry 1 and one at level 5
            // is capped at entry 3; with a single background it falls back to entry 0.
            const int32_t background =
                option.premium ? std::clamp(level + 1, 0, backgrounds - 1) : 0;
            cell->images[1]->SetSprite(bgSprites[background]);
        }
        if (cell->buttons.LengthOrZero() > 0 && cell->buttons[0]) {
            const auto click =
                UIItem::Button::ClickAction::Handler::Bind(this, &GuestPopup::OnClick);
            const std::shared_ptr<UIItem::Button>& part = cell->buttons[0];
            part->Initialize(0, cell);  // a reused cell listens once
            part->OnClick -= click;
            part->OnClick += click;
        }
    }
    (void)manager->PushMenu(engine::RefTo(this).As<BaseMenu>(), nullptr, true);
}

void GuestPopup::OnClick(engine::Ref<UIItem> cell, int32_t /*button*/) {
    if (!cell) return;
    const int32_t index = cell->tag;
    if (index < 0 || index >= _interactionLevel.LengthOrZero()) return;
    if (!_interactionLevel[index].premium) {
        Select(index);
        return;
    }
    if (!_context) return;
    // Blocked until the advert answers, so that no second click comes in between.
    SetInteractable(false);
    const engine::Ref<GuestPopup> self = engine::RefTo(this);
    CargoAnalytics::Get(*_context)->primeGuestInteraction.ShowRewardedAdd(
        [self, index](AGameContext::ClaimResult answer) {
            if (!self) return;
            self->SetInteractable(true);
            // With any other answer nothing is selected, and the popup stays open for another
            // choice.
            if (answer == AGameContext::ClaimResult::Claimed) self->Select(index);
        });
}

void GuestPopup::Select(int32_t index) {
    _selectedIndex = index;
    CloseAction();
}

void GuestPopup::CloseAction() {
    if (!_manager) return;
    (void)_manager->PopMenuControlled(
        engine::RefTo(this).As<BaseMenu>(),
        UI::MenuManager::TransitionEnd::Handler::Bind(this, &GuestPopup::ClosedEnd), true);
}

void GuestPopup::ClosedEnd(engine::Ref<UI::MenuManager> /*manager*/) {
    if (!_handle) return;
    const engine::Ref<IHandle> handle = _handle;
    // Cleared before the call, so a further end notice, even one arriving during OnClose, reports
    // nothing.
    _handle = nullptr;
    if (_selectedIndex >= 0 && _selectedIndex < static_cast<int32_t>(_selectedInteractions.size()))
        handle->OnClose(_selectedIndex, _selectedInteractions[_selectedIndex]);
    else
        handle->OnClose(-1, {});
}
