// UnitUpgradePopup: a small world-space menu with an upgrade button, opened by a PopupOpener
// while a character with a wallet stands in a unit's zone. The button pays the unit's next rank
// from that character's wallet; the popup faces the camera and sits between it and the opener.
#pragma once
#include <string>

#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "foundation/pools/reusable_item.h"
#include "idle/upgraders/popup_opener.h"
#include "shell/economy/multiple_cost_panel.h"
#include "shell/economy/wallet_component.h"

class UnitUpgradePopup : public BaseMenu, public IPopup {
public:
    MultipleCostPanel costCollection;
    engine::Ref<engine::Transform> maxedLabel;
    engine::Ref<engine::Button> upgradeButton;
    /// Distance from the camera toward the opener.
    float cameraOffset = 1.0f;
    engine::Ref<AReusableItem> notEnoughMoneyEffect;

    /// Base preparation, and the button bound to UpgradeAction once.
    void Prepare() override;
    const std::string& TriggerTag() const override;
    /// True when the trigger's object carries a wallet, which is then the paying one.
    bool ShouldOpen(TriggerUnitExtension& opener,
                    const engine::Ref<engine::Collider>& trigger) override;
    /// Takes the unit above the opener and shows its cost.
    void OnOpen(TriggerUnitExtension& opener) override;
    void OnClose(TriggerUnitExtension& opener) override;
    using BaseMenu::OnClose;
    using BaseMenu::OnOpen;
    /// Pays the next rank from the entering wallet (all or nothing) and upgrades, or plays the
    /// not-enough-money effect.
    void UpgradeAction();
    /// Faces the main camera and places itself between it and the opener.
    void LateUpdate() override;

    IUnit* Unit() const { return _unitObject ? _unit : nullptr; }
    const engine::Ref<WalletComponent>& EnteringWallet() const { return _enteringWallet; }

private:
    void UpdateVisuals();

    IUnit* _unit = nullptr;
    engine::Ref<engine::Object> _unitObject;
    engine::Ref<TriggerUnitExtension> _opener;
    engine::Ref<WalletComponent> _enteringWallet;

    REFLECT_DERIVED(UnitUpgradePopup, BaseMenu, costCollection, maxedLabel, upgradeButton,
                    cameraOffset, notEnoughMoneyEffect)
};
