// PrizeDisplayMenu: a screen that lists one or more prizes, each on a list cell with its text and
// icon, with a claim and a back button. Claiming asks TryClaim (which a game may override, to
// show an advert first) and reports a collected prize; backing out reports it not collected.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/array.h"
#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/render/sprite.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "shell/economy/prize_data.h"
#include "shell/flow/list_element.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/ui_collection.h"

class PrizeDisplayMenu : public BaseMenu {
public:
    using Collection = UICollection<ListElement>;
    /// Hears the screen and whether the prizes were collected.
    using BackClicked = engine::Action<engine::Ref<PrizeDisplayMenu>, bool>;
    using ClaimAnswer = engine::Delegate<void(bool)>;

    /// May be none.
    engine::Ref<engine::Button> backButton;
    engine::Ref<engine::Button> claimButton;
    engine::Ref<engine::Text> title;
    BackClicked onBackButtonClicked;
    Collection prizeCollection;
    /// The icon of score prizes.
    engine::Ref<engine::Sprite> coinIcon;
    /// The image of a cell that shows the item's icon, by kind of prize; below 0: none.
    int32_t singleItemIconImageIndex = 0;
    int32_t quantitiableItemIconImageIndex = 0;

    /// Keeps `prizes` and shows each on a cell, in order, at `rank`.
    void SetPrizes(engine::Array<std::shared_ptr<PrizeData>> prizes, int32_t rank);
    /// Shows `prize` on `cell`: its display text, and the item's icon (a stackable item in the
    /// main state, a single item in the secondary state) or the coin icon (main state).
    void ApplyVisual(const engine::Ref<ListElement>& cell, const PrizeData& prize,
                     int32_t rank) const;
    const engine::Array<std::shared_ptr<PrizeData>>& Prizes() const { return _prizes; }

    /// Answers whether the prizes may be collected; here yes, at once.
    virtual void TryClaim(ClaimAnswer onResult);

    void ClaimClick();
    void ClaimResult(bool ok);
    void BackButtonClick();

    void Awake() override;

private:
    engine::Array<std::shared_ptr<PrizeData>> _prizes = nullptr;

    REFLECT_DERIVED(PrizeDisplayMenu, BaseMenu, backButton, claimButton, title, prizeCollection,
                    coinIcon, singleItemIconImageIndex, quantitiableItemIconImageIndex)
};
