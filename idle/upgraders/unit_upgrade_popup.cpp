/*
 * Runs a popup in which the wallet that opened it buys a unit's next rank by button. ShouldOpen
 * remembers the entering wallet, OnOpen finds the unit above the opener and draws the cost,
 * UpgradeAction pays and redraws, and OnClose forgets the wallet. LateUpdate keeps the popup in
 * line with the opener as the camera sees it.
 */
#include "idle/upgraders/unit_upgrade_popup.h"

#include <memory>

#include "engine/core/game_object.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "idle/upgraders/unit_cost_panel.h"

REFLECT_DEFINE(UnitUpgradePopup)

void UnitUpgradePopup::Prepare() {
    BaseMenu::Prepare();
    if (!upgradeButton) return;
    const auto handler = engine::Action<>::Handler::Bind(this, &UnitUpgradePopup::UpgradeAction);
    // Removing the handler before adding it keeps a single subscription when Prepare runs again,
    // so one click does not buy twice.
    upgradeButton->onClick -= handler;
    upgradeButton->onClick += handler;
}

const std::string& UnitUpgradePopup::TriggerTag() const {
    static const std::string tag = WalletComponent::c_tag;
    return tag;
}

bool UnitUpgradePopup::ShouldOpen(TriggerUnitExtension&,
                                  const engine::Ref<engine::Collider>& trigger) {
    engine::Ref<WalletComponent> wallet;
    if (!WalletComponent::TryGet(trigger, wallet)) return false;
    _enteringWallet = wallet;
    return true;
}

void UnitUpgradePopup::OnOpen(TriggerUnitExtension& opener) {
    const engine::Ref<IUnit> unit = opener.GetComponentInParent<IUnit>();
    _unit = unit.Get();
    _unitObject = unit.AsObject();
    _opener = engine::RefTo(&opener);
    UpdateVisuals();
}

void UnitUpgradePopup::OnClose(TriggerUnitExtension&) { _enteringWallet = nullptr; }

void UnitUpgradePopup::UpdateVisuals() {
    std::shared_ptr<ItemCluster> cost;
    (void)UnitCostPanel::UpdateUpgradeCost(costCollection, Unit(), cost, 0);
    const bool maxed = !UnitUtils::CanBeUpgraded(Unit());
    if (maxedLabel) maxedLabel->GetGameObject()->SetActive(maxed);
    if (upgradeButton) upgradeButton->GetGameObject()->SetActive(!maxed);
}

void UnitUpgradePopup::UpgradeAction() {
    if (!UnitUtils::CanBeUpgraded(Unit())) return;
    // Charges the cost as it is at the click, not the one last drawn.
    const std::shared_ptr<ItemCluster> cost = Unit()->Spawner()->GetUpgradeCost();
    bool typeMismatch = false;
    if (cost && _enteringWallet && _enteringWallet->Initialized() &&
        _enteringWallet->TryRemove(*cost, typeMismatch)) {
        Unit()->Spawner()->Upgrade();
    } else if (notEnoughMoneyEffect) {
        (void)notEnoughMoneyEffect->Play();
    }
    UpdateVisuals();
}

void UnitUpgradePopup::LateUpdate() {
    const engine::Ref<engine::Camera> camera = engine::Camera::Main();
    if (!camera || !_opener) return;
    const engine::Ref<engine::Transform> eye = camera->GetTransform();
    const engine::Vector3 forward = eye->Forward();
    const engine::Vector3 target = _opener->GetTransform()->Position();
    const engine::Vector3 from = eye->Position();
    engine::Vector3 at;
    // With the camera at the origin looking along +z, the opener at (2, 0, 10) and an offset of 3,
    // the factor is -10 + 3 = -7 and the popup lands at (2, 0, 3).
    if (camera->Orthographic()) {
        // On the opener's line of sight, `cameraOffset` in front of the camera.
        at = target + forward * (engine::Vector3::Dot(from - target, forward) + cameraOffset);
    } else {
        // Here the offset is measured along the ray to the opener: an opener at (0, 6, 8) from the
        // camera and an offset of 5 give (0, 3, 4).
        at = from + (target - from).Normalized() * cameraOffset;
    }
    GetTransform()->SetPositionAndRotation(at, engine::Quaternion::LookRotation(forward));
}
