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
#include "game/player/character_trigger_action_delayer.h"
#include "level/runtime/level_player.h"
#include "shell/economy/item_group_data.h"

class BaseMarketMenu;
class CategorizedMarketMenu;
class CharacterController;
class UpgradeMarketMenu;
namespace engine {
class Button;
}
template <class T>
class BaseLevelPlayer;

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

    /// The upgrade-menu opener: while the slot offers upgrades, standing still in its open
    /// trigger (or tapping its button) opens the level's one upgrade market for the slot; the
    /// character waits while it is open and leaving the trigger closes it.
    class UpgradeMenuManager : public std::enable_shared_from_this<UpgradeMenuManager> {
    public:
        using MenuOpenEvent =
            engine::Action<engine::Ref<ItemDropZone>, engine::Ref<UpgradeMarketMenu>>;

        /// The level-player extra that holds the level's one upgrade menu.
        static constexpr const char* c_key = "ob_itm_upgrd_mn";

        std::shared_ptr<CharacterTriggerActionDelayer> popupDelayer =
            std::make_shared<CharacterTriggerActionDelayer>();
        /// The menu's template.
        engine::Ref<UpgradeMarketMenu> menuRes;
        /// Shown while the slot offers upgrades.
        engine::Ref<engine::Transform> root;
        /// The area in which standing still opens the menu.
        engine::Ref<engine::BoxCollider> openTrigger;
        /// Shown once every upgrade is bought.
        engine::Ref<engine::Image> upgradesCompletedImage;
        /// Shown while upgrades remain.
        engine::Array<engine::Ref<engine::Image>> upgradeImages = nullptr;
        /// Opens the menu on a tap; optional.
        engine::Ref<engine::Button> button;
        engine::Ref<engine::Transform> notifierRoot;
        /// Raised with the zone and the menu after the menu opened.
        MenuOpenEvent onMenuOpen;

        /// Offers the menu when `enabled` (the prompt off and the completed image shown once
        /// every upgrade is bought) and tells the registry whether the slot is upgrade-ready.
        void RefreshUpgradeMenu(ItemDropZone& zone, bool enabled, bool allUpgradesDone);
        /// Shows the notifier when `enabled` and some unbought upgrade costs more than 0 and at
        /// most `currentMoney`.
        void UpdateNotifier(const ItemDropZone& zone, bool enabled, int32_t currentMoney);
        /// The level's one menu, made under the level player on first use.
        engine::Ref<UpgradeMarketMenu> GetMenuInstance(const engine::Ref<LevelPlayer>& player);
        /// Pushes the menu for the slot and stops the served character; nothing when the menu
        /// shows already or the push is refused.
        void OpenMenu();
        void OpenButtonClick() { OpenMenu(); }
        /// Lets the zone camera go, then pops `menu` when it shows for this slot; a pop that
        /// goes ahead lets the character walk again.
        void TryCloseMenu(engine::Ref<UpgradeMarketMenu> menu);
        void OnCharacterExit() { TryCloseMenu(_menu); }
        /// Nothing to do after an upgrade.
        void ItemUpgraded(engine::Ref<UpgradeMarketMenu>, int32_t) {}

        const engine::Ref<UpgradeMarketMenu>& Menu() const { return _menu; }
        /// The character stopped while the menu is open; none otherwise.
        const engine::Ref<CharacterController>& FrozenCharacter() const { return _frozenCharacter; }

        REFLECT(ItemDropZone::UpgradeMenuManager, popupDelayer, menuRes, root, openTrigger,
                upgradesCompletedImage, upgradeImages, button, notifierRoot)

    private:
        engine::Ref<UpgradeMarketMenu> _menu;
        engine::Ref<ItemDropZone> _zone;
        engine::Ref<CharacterController> _frozenCharacter;
    };

    /// The wardrobe-menu opener: while the placed slot (or a standing wardrobe) serves an item
    /// group, standing still in its open trigger opens the level's one wardrobe on that group.
    class WardrobeOpenManager : public std::enable_shared_from_this<WardrobeOpenManager> {
    public:
        /// The level-player extra that holds the level's one wardrobe menu.
        static constexpr const char* c_key = "wardrope_menu";

        std::shared_ptr<CharacterTriggerActionDelayer> popupDelayer =
            std::make_shared<CharacterTriggerActionDelayer>();
        /// The wardrobe's template.
        engine::Ref<CategorizedMarketMenu> menuRes;
        engine::Ref<engine::Transform> root;
        engine::Ref<engine::BoxCollider> openTrigger;
        engine::Ref<engine::Image> upgradesCompletedImage;
        engine::Array<engine::Ref<engine::Image>> upgradeImages = nullptr;
        engine::Ref<engine::Button> button;

        /// Serves `data` when `unlocked` and given, the open trigger sized to the zone.
        void RefreshWardrobeMenu(const ItemDropZone& zone, const engine::Ref<ItemGroupData>& data,
                                 bool unlocked);
        /// As above for a wardrobe that is no furniture slot: the trigger keeps its size.
        void RefreshWardrobeMenu(const engine::Ref<BaseLevelPlayer<void>>& player,
                                 const engine::Ref<ItemGroupData>& data, bool unlocked);
        /// The level's one wardrobe, made under the level player on first use.
        engine::Ref<CategorizedMarketMenu> GetMenuInstance(const engine::Ref<LevelPlayer>& player);
        /// Pushes the wardrobe on the served group; its back button closes it and refreshes the
        /// character's clothes. Nothing when it shows already.
        void OpenMenu();
        void OpenButtonClick() { OpenMenu(); }
        void OnCharacterExit() { TryCloseMenu(_menu); }
        /// Pops `menu` through its own menu manager when it shows.
        void TryCloseMenu(engine::Ref<CategorizedMarketMenu> menu);

        const engine::Ref<ItemGroupData>& Group() const { return _data; }
        const engine::Ref<CategorizedMarketMenu>& Menu() const { return _menu; }

        REFLECT(ItemDropZone::WardrobeOpenManager, popupDelayer, menuRes, root, openTrigger,
                upgradesCompletedImage, upgradeImages, button)

    private:
        bool Serve(const engine::Ref<BaseLevelPlayer<void>>& player,
                   const engine::Ref<ItemGroupData>& data, bool unlocked);
        void OnBack(engine::Ref<BaseMarketMenu> menu);

        engine::Ref<CategorizedMarketMenu> _menu;
        engine::Ref<BaseLevelPlayer<void>> _player;
        engine::Ref<ItemGroupData> _data;
        engine::Ref<CharacterController> _character;
        float _triggerHeight = -1.0f;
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
