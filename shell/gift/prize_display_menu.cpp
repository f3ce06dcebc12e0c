/*
 * Fills one list cell per prize and turns the two buttons into a single answer for the listener. A
 * claim passes from ClaimClick through TryClaim to ClaimResult, which reports true; the back
 * button reports false directly.
 */
#include "shell/gift/prize_display_menu.h"

#include <utility>

REFLECT_DEFINE(PrizeDisplayMenu)

namespace {

/// Shows `sprite` on image `index` of `cell`, when the cell has such an image.
void ShowIcon(const engine::Ref<ListElement>& cell, int32_t index,
              const engine::Ref<engine::Sprite>& sprite) {
    // An index outside the cell's images leaves the cell as it is.
    if (index < 0 || index >= cell->images.LengthOrZero()) return;
    if (const engine::Ref<engine::Image>& image = cell->images[index]) image->SetSprite(sprite);
}

}  // namespace

void PrizeDisplayMenu::Awake() {
    BaseMenu::Awake();
    if (backButton)
        backButton->onClick +=
            engine::Action<>::Handler::Bind(this, &PrizeDisplayMenu::BackButtonClick);
    if (claimButton)
        claimButton->onClick +=
            engine::Action<>::Handler::Bind(this, &PrizeDisplayMenu::ClaimClick);
}

void PrizeDisplayMenu::SetPrizes(engine::Array<std::shared_ptr<PrizeData>> prizes, int32_t rank) {
    _prizes = std::move(prizes);
    // The count includes null prizes: each still takes a cell, so cell and prize indexes match,
    // but its content is not set.
    prizeCollection.SetCount(_prizes.LengthOrZero());
    for (int32_t i = 0; i < _prizes.LengthOrZero(); ++i)
        if (_prizes[i]) ApplyVisual(prizeCollection[i], *_prizes[i], rank);
}

void PrizeDisplayMenu::ApplyVisual(const engine::Ref<ListElement>& cell, const PrizeData& prize,
                                   int32_t rank) const {
    if (cell->title) cell->title->SetText(prize.GetDisplayString(rank));
    switch (prize.giftType) {
        case PrizeData::Type::ItemWithQuantity:
            ShowIcon(cell, quantitiableItemIconImageIndex, prize.Icon());
            cell->SetCurrentState(ListElement::State::Main);
            return;
        case PrizeData::Type::SingleItem:
            ShowIcon(cell, singleItemIconImageIndex, prize.Icon());
            cell->SetCurrentState(ListElement::State::Secondary);
            return;
        default:
            ShowIcon(cell, quantitiableItemIconImageIndex, coinIcon);
            cell->SetCurrentState(ListElement::State::Main);
            return;
    }
}

void PrizeDisplayMenu::TryClaim(ClaimAnswer onResult) {
    if (onResult) onResult(true);
}

void PrizeDisplayMenu::ClaimClick() {
    // Input stays off until ClaimResult, so an override of TryClaim that answers later is not
    // asked twice. It must answer in the end, even with false, or the screen stays locked.
    SetInteractable(false);
    TryClaim(ClaimAnswer::BindWeak(std::static_pointer_cast<PrizeDisplayMenu>(shared_from_this()),
                                   &PrizeDisplayMenu::ClaimResult));
}

void PrizeDisplayMenu::ClaimResult(bool ok) {
    // Restored before the report and also on a refusal, so the player can try again or go back.
    SetInteractable(true);
    if (ok) onBackButtonClicked.Invoke(engine::RefTo(this), true);
}

void PrizeDisplayMenu::BackButtonClick() { onBackButtonClicked.Invoke(engine::RefTo(this), false); }
