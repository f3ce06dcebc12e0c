/*
 * Switches a furniture piece's parts and materials for its upgrades and variants, and starts its
 * placed look. A call passes from the item through a category or upgrade down to the material
 * paths, with indexes checked on the way. One static scratch list travels along to hold a
 * renderer's materials, so these calls have to run one at a time. Awake puts every variant off,
 * which gives later selections a known start.
 */
#include "game/cargo/cargo_item.h"

#include "level/runtime/level_player.h"

REFLECT_DEFINE(CargoItem)
REFLECT_DEFINE(CargoItem::MaterialPath)
REFLECT_DEFINE(CargoItem::Upgrade)
REFLECT_DEFINE(CargoItem::CustomUpgrades)
REFLECT_DEFINE(CargoItem::AnimationModule)

const char* CargoTypeName(CargoType type) { return type == CargoType::Prime ? "Prime" : "Normal"; }

void CargoItem::MaterialPath::SetActive(MaterialList& materials, bool active) const {
    const engine::Ref<engine::Material>& chosen = active ? material : defaultMaterial;
    for (int32_t i = 0; i < renderers.LengthOrZero(); ++i) {
        const engine::Ref<engine::Renderer>& renderer = renderers[i];
        if (!renderer) continue;
        materials = renderer->SharedMaterials();
        // A lone material is swapped whatever materialIndex says. With three materials, index 2
        // replaces the last and index 3 changes nothing.
        if (materials.size() == 1) {
            renderer->SetSharedMaterial(chosen);
        } else if (materialIndex >= 0 && materialIndex < static_cast<int32_t>(materials.size())) {
            // The scratch list is a copy, so the edit shows only once the whole list is set back
            // on the renderer.
            materials[materialIndex] = chosen;
            renderer->SetSharedMaterials(materials);
        }
    }
    // Clearing drops the references, so the static list does not hold on to the last renderer's
    // materials.
    materials.clear();
}

void CargoItem::Upgrade::SetActive(MaterialList& materials, bool active) const {
    if (objectToEnable) objectToEnable->GetGameObject()->SetActive(active);
    if (objectToDisable) objectToDisable->GetGameObject()->SetActive(!active);
    // The parameter hides the member of the same name, hence the explicit this.
    for (int32_t i = 0; i < this->materials.LengthOrZero(); ++i)
        this->materials[i].SetActive(materials, active);
}

void CargoItem::CustomUpgrades::Init(MaterialList& materials) {
    _lastActiveIndex = 0;
    for (int32_t i = 0; i < upgrades.LengthOrZero(); ++i) upgrades[i].SetActive(materials, false);
}

bool CargoItem::CustomUpgrades::SetActive(MaterialList& materials, int32_t index) {
    if (index < 0 || index >= upgrades.LengthOrZero()) return false;
    // The old variant goes off before the new one goes on, so a part or material slot that both
    // use ends in the new variant's state. Choosing the active variant again switches it off and
    // back on.
    if (_lastActiveIndex >= 0 && _lastActiveIndex < upgrades.LengthOrZero())
        upgrades[_lastActiveIndex].SetActive(materials, false);
    upgrades[index].SetActive(materials, true);
    _lastActiveIndex = index;
    return true;
}

void CargoItem::AnimationModule::OnPlaced() {
    for (int32_t i = 0; i < closeObjects.LengthOrZero(); ++i)
        if (closeObjects[i]) closeObjects[i]->SetActive(false);
    for (int32_t i = 0; i < openObjects.LengthOrZero(); ++i)
        if (openObjects[i]) openObjects[i]->SetActive(true);
    Play(placedAnimation);
}

void CargoItem::AnimationModule::Play(int32_t state) {
    // State 0 stands for no animation.
    if (animator && state != 0) animator->Play(state);
}

void CargoItem::OnPlaced(const engine::Ref<LevelPlayer>& player) {
    onPlaced.Invoke(engine::Ref<CargoItem>(this));
    if (placeStateHandler) placeStateHandler->OnPlaced();
}

void CargoItem::SetUpgradeActive(int32_t index, bool active) {
    if (index < 0 || index >= UpgradeCount()) return;
    upgrades[index].SetActive(s_materials, active);
}

bool CargoItem::SetCustomUpgradeActive(int32_t category, int32_t index, bool /*active*/) {
    if (category < 0 || category >= CustomUpgradeCount()) return false;
    return customUpgrades[category].SetActive(s_materials, index);
}

void CargoItem::DisableAllUpgrades() {
    for (int32_t i = 0; i < UpgradeCount(); ++i) upgrades[i].SetActive(s_materials, false);
}

void CargoItem::InitCustomUpgrades() {
    for (int32_t i = 0; i < CustomUpgradeCount(); ++i) customUpgrades[i].Init(s_materials);
}

void CargoItem::Awake() { InitCustomUpgrades(); }
