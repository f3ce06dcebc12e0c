#include "game/dropzones/item_drop_zone.h"

#include "engine/core/game_object.h"
#include "game/cargo/cargo_level.h"
#include "game/dropzones/drop_zone_component.h"
#include "shell/context/base_level_player.h"

REFLECT_DEFINE(ItemDropZone)
REFLECT_DEFINE(ItemDropZone::VisualModule)
REFLECT_DEFINE(ItemDropZone::UpgradeMenuManager)
REFLECT_DEFINE(ItemDropZone::WardrobeOpenManager)

namespace {

void ItemDropZoneShow(const engine::Ref<engine::Transform>& root, bool shown) {
    if (root) root->GetGameObject()->SetActive(shown);
}

/// `value` divided by `by`, or `value` where `by` is 0.
float ItemDropZoneDivide(float value, float by) { return by != 0.0f ? value / by : value; }

}  // namespace

void ItemDropZone::VisualModule::SetSize(const engine::Vector2& size) {
    _size = size;
    if (visualsToScale) {
        const auto parent = visualsToScale->Parent();
        const engine::Vector3 scale = parent ? parent->LossyScale() : engine::Vector3::One;
        visualsToScale->SetLocalScale({ItemDropZoneDivide(size.x, scale.x),
                                       visualsToScale->LocalScale().y,
                                       ItemDropZoneDivide(size.y, scale.z)});
    }
    if (trigger) {
        const engine::Vector3 scale = trigger->GetTransform()->LossyScale();
        trigger->SetSize({ItemDropZoneDivide(size.x, scale.x), trigger->Size().y,
                          ItemDropZoneDivide(size.y, scale.z)});
    }
    if (navMeshObstacle) {
        const engine::Vector3 scale = navMeshObstacle->GetTransform()->LossyScale();
        navMeshObstacle->SetSize({ItemDropZoneDivide(size.x, scale.x), navMeshObstacle->Size().y,
                                  ItemDropZoneDivide(size.y, scale.z)});
    }
}

void ItemDropZone::UpgradeMenuManager::RefreshUpgradeMenu(ItemDropZone& zone, bool enabled,
                                                          bool allUpgradesDone) {
    if (enabled) {
        if (upgradesCompletedImage)
            upgradesCompletedImage->GetGameObject()->SetActive(allUpgradesDone);
        for (int32_t i = 0; i < upgradeImages.LengthOrZero(); ++i)
            if (upgradeImages[i]) upgradeImages[i]->GetGameObject()->SetActive(!allUpgradesDone);
        if (openTrigger) openTrigger->SetEnabled(!allUpgradesDone);
    }
    if (const auto player = zone.Player()) {
        const auto registry = Manager::Get(player);
        zone._registry = registry;
        registry->SetUpgradeEnabled(zone, enabled && !allUpgradesDone);
    }
    ItemDropZoneShow(root, enabled);
}

void ItemDropZone::UpgradeMenuManager::UpdateNotifier(const ItemDropZone& zone, bool enabled,
                                                      int32_t currentMoney) {
    if (!notifierRoot) return;
    bool show = false;
    const auto spawner = zone.Spawner();
    if (enabled && spawner) {
        for (int32_t n = 0; n < spawner->UpgradeCount() && !show; ++n) {
            if (spawner->IsUpgradeUnlocked(n)) continue;
            int32_t cost = 0, income = 0;
            spawner->GetUpgradeMoney(n, cost, income);
            show = cost > 0 && cost <= currentMoney;
        }
    }
    ItemDropZoneShow(notifierRoot, show);
}

void ItemDropZone::WardrobeOpenManager::RefreshWardrobeMenu(const engine::Ref<ItemGroupData>& data,
                                                            bool unlocked) {
    const bool shown = unlocked && data;
    if (shown) _data = data;
    ItemDropZoneShow(root, shown);
}

std::shared_ptr<ItemDropZone::Manager> ItemDropZone::Manager::Get(
    const engine::Ref<LevelPlayer>& player) {
    return CargoLevel::SharedExtra<Manager>(player, c_key,
                                            [] { return std::make_shared<Manager>(); });
}

void ItemDropZone::Manager::SetUpgradeEnabled(ItemDropZone& zone, bool enabled) {
    if (!enabled) {
        _upgradeReadyItems.erase(&zone);
        return;
    }
    if (_upgradeReadyItems.insert(&zone).second)
        zone.upgradeManager->UpdateNotifier(zone, _notifiersEnabled, _currentMoney);
}

void ItemDropZone::Manager::UpdateNotifierIcons(bool enabled, int32_t currentMoney) {
    if (enabled == _notifiersEnabled && currentMoney == _currentMoney) return;
    _notifiersEnabled = enabled;
    _currentMoney = currentMoney;
    for (ItemDropZone* zone : _upgradeReadyItems)
        zone->upgradeManager->UpdateNotifier(*zone, enabled, currentMoney);
}

std::shared_ptr<DropZoneComponent::Data> ItemDropZone::Spawner() const { return _spawner.lock(); }

engine::Ref<LevelPlayer> ItemDropZone::Player() const {
    const auto spawner = Spawner();
    return spawner ? engine::Ref<LevelPlayer>(spawner->Player()) : engine::Ref<LevelPlayer>();
}

bool ItemDropZone::TryGet(const engine::Ref<engine::Collider>& other,
                          engine::Ref<ItemDropZone>& zone) {
    zone = {};
    if (!other || !other->GetGameObject()->CompareTag(c_tag)) return false;
    zone = other->GetComponent<ItemDropZone>();
    return static_cast<bool>(zone);
}

void ItemDropZone::SetSpriteEnabled(bool enabled) {
    if (visualModule->sprite) visualModule->sprite->SetEnabled(enabled);
}

void ItemDropZone::OnRootObjectPlaced(bool hasNavMeshObstacle) {
    const auto& obstacle = visualModule->navMeshObstacle;
    const bool keep = hasNavMeshObstacle && obstacle;
    if (obstacle) {
        obstacle->SetEnabled(keep);
        if (keep) obstacle->SetSize(obstacle->Size() * 0.8f);
    }
    if (visualModule->trigger) visualModule->trigger->SetEnabled(keep);
}

void ItemDropZone::RefreshUpgradeMenu(bool hasUpgrades, bool allUpgradesDone) {
    upgradeManager->RefreshUpgradeMenu(*this, hasUpgrades, allUpgradesDone);
}

void ItemDropZone::RefreshWardrobeMenu(const engine::Ref<ItemGroupData>& itemGroup, bool unlocked) {
    wardrobeOpenManager->RefreshWardrobeMenu(itemGroup, unlocked);
}

void ItemDropZone::Awake() { GetGameObject()->SetTag(c_tag); }

void ItemDropZone::OnDestroy() {
    if (const auto registry = _registry.lock()) registry->SetUpgradeEnabled(*this, false);
}
