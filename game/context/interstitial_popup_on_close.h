// Pays the interstitial bonus: when the player continues the bonus popup, its amount goes into
// currency 0 of the current level's main wallet.
#pragma once
#include "engine/reflect/reflect.h"
#include "services/adverts/interstitial_popup.h"

class InterstiailPopupOnClose : public InterstitialPopup::IInterstitialPopupOnCloseReacter {
public:
    /// Source of the money transaction of the bonus.
    static constexpr const char* c_source = "interstitial_bonus";

    /// Adds the popup's money to the main wallet of the current level; nothing without one.
    void OnContinueButtonClick(const engine::Ref<InterstitialPopup>& popup) override;

    REFLECT_DERIVED(InterstiailPopupOnClose, InterstitialPopup::IInterstitialPopupOnCloseReacter)
};
