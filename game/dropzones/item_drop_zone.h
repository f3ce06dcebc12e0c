// The scene part of a furniture slot, made by its drop zone: the outline, the area trigger
// tagged "DropArea" that carrying characters detect, the navigation obstacle under the placed
// piece, the roots of the upgrade and wardrobe openers with the notifier icon, and the upgrade
// effect. The registry (ItemDropZone::Manager) lights the notifier of the slots whose next
// upgrade the player can pay.
#pragma once
#include <cstdint>
#include <memory>
#include <set>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"
#include "foundation/pools/reusable_item.h"
#include "game/dropzones/drop_zone_component.h"
#include "level/runtime/level_player.h"
#include "shell/economy/item_group_data.h"

class ItemDropZone : public engine::Behaviour {
public:
    static constexpr const char* c_tag = "DropArea";

    /// Outline, area trigger, scaled visuals and obstacle; every part is optional.
    class VisualModule {
    public:
        engine::Ref<engine::BoxCollider> trigger;
        engine::Ref<engine::SpriteRenderer> sprite;
        engine::Ref<engine::Transform> visualsToScale;
        engine::Ref<engine::NavMeshObstacle> navMeshObstacle;

        /// The last size set.
        const engine::Vector2& Size() const { return _size; }
        /// Sizes the visuals, the trigger and the obstacle to `size` metres along x and z.
        void SetSize(const engine::Vector2& size);

        REFLECT(ItemDropZone::VisualModule, trigger, sprite, visualsToScale, navMeshObstacle)

    private:
        engine::Vector2 _size;
    };

    /// The upgrade-menu opener's visuals: shown while the slot offers upgrades.
    class UpgradeMenuManager {
    public:
        engine::Ref<engine::Transform> root;
        engine::Ref<engine::BoxCollider> openTrigger;
        engine::Ref<engine::Image> upgradesCompletedImage;
        engine::Array<engine::Ref<engine::Image>> upgradeImages = nullptr;
        engine::Ref<engine::Transform> notifierRoot;

        /// Shows the opener when `enabled`, with the completed image when every upgrade is
        /// bought, and tells the registry whether the slot is upgrade-ready.
        void RefreshUpgradeMenu(ItemDropZone& zone, bool enabled, bool allUpgradesDone);
        /// Shows the notifier when `enabled` and some unbought upgrade costs more than 0 and at
        /// most `currentMoney`.
        void UpdateNotifier(const ItemDropZone& zone, bool enabled, int32_t currentMoney);

        REFLECT(ItemDropZone::UpgradeMenuManager, root, openTrigger, upgradesCompletedImage,
                upgradeImages, notifierRoot)
    };

    /// The wardrobe-menu opener's visuals: shown while the placed slot has a wardrobe group.
    class WardrobeOpenManager {
    public:
        engine::Ref<engine::Transform> root;

        void RefreshWardrobeMenu(const engine::Ref<ItemGroupData>& data, bool unlocked);
        const engine::Ref<ItemGroupData>& Group() const { return _data; }

        REFLECT(ItemDropZone::WardrobeOpenManager, root)

    private:
        engine::Ref<ItemGroupData> _data;
    };

    /// The slots whose upgrades can be bought, and their notifier icons.
    class Manager {
    public:
        static constexpr const char* c_key = "obIdzMng";

        /// The level's registry, made on first use.
        static std::shared_ptr<Manager> Get(const engine::Ref<LevelPlayer>& player);
        /// Adds (refreshing its icon when new) or removes `zone`.
        void SetUpgradeEnabled(ItemDropZone& zone, bool enabled);
        /// Refreshes every ready slot's icon when either value changed.
        void UpdateNotifierIcons(bool enabled, int32_t currentMoney);
        int32_t ReadyCount() const { return static_cast<int32_t>(_upgradeReadyItems.size()); }

    private:
        bool _notifiersEnabled = false;
        std::set<ItemDropZone*> _upgradeReadyItems;
        int32_t _currentMoney = 0;
    };

    std::shared_ptr<VisualModule> visualModule = std::make_shared<VisualModule>();
    /// Optional point the zone camera aims at.
    engine::Ref<engine::Transform> cameraTarget;
    std::shared_ptr<UpgradeMenuManager> upgradeManager = std::make_shared<UpgradeMenuManager>();
    std::shared_ptr<WardrobeOpenManager> wardrobeOpenManager =
        std::make_shared<WardrobeOpenManager>();
    /// Played when an upgrade is bought.
    engine::Ref<AReusableItem> upgradeEffect;
    /// Raised with true when the slot's upgrade menu opens, false when it closes.
    engine::Action<bool> UpgradeStateChanged;

    /// The slot's data; none before its drop zone started or after it went.
    std::shared_ptr<DropZoneComponent::Data> Spawner() const;
    void SetSpawner(const std::shared_ptr<DropZoneComponent::Data>& spawner) { _spawner = spawner; }
    engine::Ref<LevelPlayer> Player() const;
    const engine::Ref<engine::NavMeshObstacle>& NavMeshObstacle() const {
        return visualModule->navMeshObstacle;
    }

    /// The zone behind `other` when it is tagged "DropArea" and carries one.
    [[nodiscard]] static bool TryGet(const engine::Ref<engine::Collider>& other,
                                     engine::Ref<ItemDropZone>& zone);

    void SetSize(const engine::Vector2& size) { visualModule->SetSize(size); }
    /// Shows or hides the outline.
    void SetSpriteEnabled(bool enabled);
    /// The root piece is in place: the obstacle (shrunk to 0.8) and the trigger stay on when
    /// wanted and present, else both go off.
    void OnRootObjectPlaced(bool hasNavMeshObstacle);
    void RefreshUpgradeMenu(bool hasUpgrades, bool allUpgradesDone);
    void RefreshWardrobeMenu(const engine::Ref<ItemGroupData>& itemGroup, bool unlocked);

    /// Tags the object "DropArea".
    void Awake() override;
    /// Leaves the registry.
    void OnDestroy() override;

private:
    std::weak_ptr<DropZoneComponent::Data> _spawner;
    std::weak_ptr<Manager> _registry;

    REFLECT_DERIVED(ItemDropZone, engine::Behaviour, visualModule, cameraTarget, upgradeManager,
                    wardrobeOpenManager, upgradeEffect)
};
