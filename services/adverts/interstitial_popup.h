// The bonus popup that the analytics context puts in front of an interstitial: it shows a bonus
// amount and a continue button. Continue lets the attached reacters act (the cargo game pays the
// bonus), closes the popup and then runs the close action the context set, which requests the
// interstitial.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/list.h"
#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "services/analytics/game_context_with_analytics.h"
#include "shell/menus/base_menu.h"

class InterstitialPopup : public BaseMenu, public GameContextWithAnalytics::IInterstitialPopup {
public:
    /// Acts when the player continues, before the popup closes.
    class IInterstitialPopupOnCloseReacter : public engine::Behaviour {
    public:
        virtual void OnContinueButtonClick(const engine::Ref<InterstitialPopup>& popup) = 0;

        REFLECT_DERIVED(InterstitialPopup::IInterstitialPopupOnCloseReacter, engine::Behaviour)
    };

    /// Run in list order on continue.
    engine::List<engine::Ref<IInterstitialPopupOnCloseReacter>> interstitialPopupOnCloseReacters;
    /// The time scale goes to 0 when the popup is prepared.
    bool pauseGameOnDisplay = false;
    /// The time scale goes to 1 on continue.
    bool resumeGameOnClose = false;
    /// The continue button.
    engine::Ref<engine::Button> continueButton;
    /// The bonus amount's text and the money icon beside it, under their common parent, which
    /// is centred on them.
    engine::Ref<engine::Transform> moneyParent;
    engine::Ref<engine::Text> moneyText;
    engine::Ref<engine::Image> moneyIcon;

    bool PauseGameOnDisplay() const { return pauseGameOnDisplay; }
    bool ResumeGameOnClose() const { return resumeGameOnClose; }
    /// The bonus amount shown (and paid by the cargo game's reacter).
    int32_t Money() const { return _money; }
    /// The analytics context of the level the popup was prepared in; none outside a shell level
    /// with an analytics context (the popup then works all the same).
    const engine::Ref<GameContextWithAnalytics>& Context() const { return _context; }
    const engine::Action<>& CloseAction() const { return _closeAction; }
    /// Replaces the action run after the popup closes.
    void SetCloseAction(engine::Action<> action) override { _closeAction = std::move(action); }

    /// Binds the level's analytics context, shows the amount, listens to the continue button
    /// (once, however often the popup opens) and pauses the game when so configured.
    void Prepare() override;
    /// Continue: the reacters, then the popup closes, the game resumes when so configured and
    /// the close action runs.
    void OnButtonClick();
    /// Centres the amount and the icon as a pair on their parent.
    void CorrectlyPositionMoneyTextAndIcon();

private:
    int32_t _money = 0;
    engine::Ref<GameContextWithAnalytics> _context;
    engine::Action<> _closeAction;

    REFLECT_DERIVED(InterstitialPopup, BaseMenu, interstitialPopupOnCloseReacters,
                    pauseGameOnDisplay, resumeGameOnClose, continueButton, moneyParent, moneyText,
                    moneyIcon, SERIALIZED(_money))
};
