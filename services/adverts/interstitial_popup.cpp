/*
 * Opening the popup finds the analytics context through the current level, lays out the amount and
 * hooks the continue button. A click then runs the reacters, pops the menu, sets the time scale if
 * configured and invokes the stored close action, in that order. The context found on opening also
 * supplies the menu manager on closing.
 */
#include "services/adverts/interstitial_popup.h"

#include <string>

#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "shell/context/base_level_player.h"
#include "shell/menus/menu_manager.h"

REFLECT_DEFINE(InterstitialPopup)
REFLECT_DEFINE(InterstitialPopup::IInterstitialPopupOnCloseReacter)

void InterstitialPopup::Prepare() {
    BaseMenu::Prepare();
    // Cleared first, so a popup reopened outside a shell level does not keep the context of an
    // earlier one.
    _context = nullptr;
    const engine::Ref<LevelPlayer> level =
        MenuManager() ? MenuManager()->CurrentLevel() : engine::Ref<LevelPlayer>();
    if (const auto player = level.As<BaseLevelPlayer<>>(); player && player->Context())
        _context = player->Context().As<GameContextWithAnalytics>();
    if (_context) (void)_context->GetAnalytics<AnalyticsReferences>();

    moneyText->SetText(std::to_string(_money));
    CorrectlyPositionMoneyTextAndIcon();

    const auto click = engine::Action<>::Handler::Bind(this, &InterstitialPopup::OnButtonClick);
    continueButton->onClick -= click;
    continueButton->onClick += click;

    if (pauseGameOnDisplay) engine::Time::SetTimeScale(0.0f);
}

void InterstitialPopup::CorrectlyPositionMoneyTextAndIcon() {
    const engine::Ref<engine::Transform> text = moneyText->GetTransform();
    const engine::Ref<engine::Transform> icon = moneyIcon->GetTransform();
    engine::Vector3 parent = moneyParent->LocalPosition();
    parent.x = -(text->LocalPosition().x + icon->LocalPosition().x);
    parent.z = 0.0f;
    moneyParent->SetLocalPosition(parent);

    // A text 100 wide goes to x = -50 and an icon 40 wide to x = 20, so with centred pivots their
    // edges meet at the parent's origin.
    engine::Vector3 textPosition = text->LocalPosition();
    textPosition.x = -0.5f * moneyText->PreferredWidth();
    text->SetLocalPosition(textPosition);

    engine::Vector3 iconPosition = icon->LocalPosition();
    const auto iconRect = icon.As<engine::RectTransform>();
    iconPosition.x = 0.5f * (iconRect ? iconRect->GetRect().width : 0.0f);
    icon->SetLocalPosition(iconPosition);
}

void InterstitialPopup::OnButtonClick() {
    const engine::Ref<InterstitialPopup> self(this);
    if (!interstitialPopupOnCloseReacters.IsNull()) {
        for (int32_t i = 0; i < interstitialPopupOnCloseReacters.Count(); ++i) {
            if (const auto& reacter = interstitialPopupOnCloseReacters[i])
                reacter->OnContinueButtonClick(self);
        }
    }
    engine::Ref<UI::MenuManager> menus =
        _context ? _context->BaseGameContext<>::MenuManager().As<UI::MenuManager>() : nullptr;
    if (!menus) menus = MenuManager();
    if (menus) (void)menus->PopMenuControlled(self, {}, true);
    if (resumeGameOnClose) engine::Time::SetTimeScale(1.0f);
    // Copied before the call, so the action can set a new close action without replacing the one
    // being run.
    const engine::Action<> closeAction = _closeAction;
    closeAction.Invoke();
}
