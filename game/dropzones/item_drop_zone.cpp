/*
 * Runs the scene part of a furniture slot: it fits the visuals, trigger and navigation obstacle to
 * the slot's size and works two menu openers, one for upgrades and one for the wardrobe. A refresh
 * must come first, as it fetches the menu and hooks up the button and the delayer that calls
 * OpenMenu. The menus are shared through the level's extras, so each opening sets its own handlers
 * or item group on them. A shared registry holds the zones with upgrades left and passes money
 * changes on to their notifier icons.
 */
#include "game/dropzones/item_drop_zone.h"

#include <string>

#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/selectable.h"
#include "foundation/relays/contact_relays.h"
#include "game/cargo/cargo_level.h"
#include "game/dropzones/drop_zone_component.h"
#include "game/market/upgrade_market_menu.h"
#include "game/player/character_controller.h"
#include "game/player/character_visual_updater.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"
#include "shell/market/categorized_market_menu.h"

REFLECT_DEFINE(ItemDropZone)
REFLECT_DEFINE(ItemDropZone::VisualModule)
REFLECT_DEFINE(ItemDropZone::UpgradeMenuManager)
REFLECT_DEFINE(ItemDropZone::WardrobeOpenManager)

namespace {

void ItemDropZoneShow(const engine::Ref<engine::Transform>& root, bool shown) {
    if (root) root->GetGameObject()->SetActive(shown);
}

/// A tap handler bound weakly to `opener`, equal for the same opener, so it can be taken off.
template <class T>
engine::Action<>::Handler ItemDropZoneTap(const std::weak_ptr<T>& opener, void (T::*method)()) {
    return engine::Action<>::Handler::BindWeak(opener.lock(), method);
}

/// A delayer callback that reaches `method` while `opener` exists.
template <class T>
CharacterTriggerActionDelayer::Callback ItemDropZoneCall(const std::weak_ptr<T>& opener,
                                                         void (T::*method)()) {
    return CharacterTriggerActionDelayer::Callback::BindWeak(opener.lock(), method);
}

/// Two physics steps from now: entries before then start no loading.
float ItemDropZoneTwoSteps() {
    return engine::Time::TimeSeconds() + 2.0f * engine::Time::FixedDeltaTime();
}

/// The open trigger covers the zone with a fifth to spare on every side, `height` scaled alike.
void ItemDropZoneSizeTrigger(const engine::Ref<engine::BoxCollider>& trigger,
                             const engine::Vector2& size, float height) {
    // The footprint's y is the depth and goes to the box's z. A 2 by 3 zone gets a trigger 2.4
    // wide and 3.6 deep.
    if (trigger) trigger->SetSize({1.2f * size.x, 1.2f * height, 1.2f * size.y});
}

/// Whether the menu is on screen or on its way in or out.
bool ItemDropZoneShowing(const engine::Ref<BaseMenu>& menu) {
    return menu && menu->CurrentState() != BaseMenu::State::Closed;
}

/// The level's one instance of `res` kept in its extras under `key`, made under the level
/// player (local pose kept) when there is none or it went away.
template <class T>
engine::Ref<T> ItemDropZoneSharedMenu(const engine::Ref<LevelPlayer>& player, const char* key,
                                      const engine::Ref<T>& res) {
    if (!player) engine::ThrowNullReference();
    const engine::Any name{std::string(key)};
    engine::Ref<T> menu;
    if (player->TryGetExtra(name, menu) && menu) return menu;
    // Nothing is stored without a template, so a later opener that has one can still make the
    // menu. Once it exists, the templates of other openers under the same key are ignored.
    if (!res) return {};
    menu = engine::Instantiate(res, player->GetTransform(), false);
    player->SetExtra(name, engine::Any(menu));
    return menu;
}

/// `value` divided by `by`, or `value` where `by` is 0.
float ItemDropZoneDivide(float value, float by) { return by != 0.0f ? value / by : value; }

}  // namespace

// `size` is the footprint in world units, so each part divides it by the scale it inherits: 3
// units under a scale of 2 become 1.5. Heights keep their present values. The visuals come first
// because a trigger or obstacle placed below them inherits the scale set here.
void ItemDropZone::VisualModule::SetSize(const engine::Vector2& size) {
    _size = size;
    if (visualsToScale) {
        // The parent's scale is used, not the transform's own, because the local scale being
        // written is itself part of the latter.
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

// ---- the upgrade-menu opener ------------------------------------------------------------------

void ItemDropZone::UpgradeMenuManager::RefreshUpgradeMenu(ItemDropZone& zone, bool enabled,
                                                          bool allUpgradesDone) {
    const auto tap = ItemDropZoneTap(weak_from_this(), &UpgradeMenuManager::OpenButtonClick);
    // Taking the handler off before it may be added again keeps a single subscription however
    // often the zone is refreshed, and leaves none when upgrades are disabled or all bought.
    if (button) button->onClick -= tap;
    if (enabled) {
        const engine::Ref<LevelPlayer> player = zone.Player();
        if (allUpgradesDone) {
            popupDelayer->Deactivate();
        } else if (player) {
            popupDelayer->Activate(
                player, ItemDropZoneCall(weak_from_this(), &UpgradeMenuManager::OpenMenu));
            if (button) button->onClick += tap;
        }
        popupDelayer->SetIgnoreUntil(ItemDropZoneTwoSteps());
        if (upgradesCompletedImage)
            upgradesCompletedImage->GetGameObject()->SetActive(allUpgradesDone);
        for (int32_t i = 0; i < upgradeImages.LengthOrZero(); ++i)
            if (upgradeImages[i]) upgradeImages[i]->GetGameObject()->SetActive(!allUpgradesDone);
        if (openTrigger) openTrigger->SetEnabled(!allUpgradesDone);
        // This setup runs once, on the first enabled refresh with a player. Repeating it would
        // grow the trigger, since its height is read back and scaled: 1 would become 1.2, then
        // 1.44. Set _zone before TryCloseMenu, which does nothing without it.
        if (!_zone && player) {
            _zone = engine::Ref<ItemDropZone>(&zone);
            _menu = GetMenuInstance(player);
            if (allUpgradesDone) TryCloseMenu(_menu);
            ItemDropZoneSizeTrigger(openTrigger, zone.visualModule->Size(),
                                    openTrigger ? openTrigger->Size().y : 0.0f);
            TriggerCallbacks::Route(openTrigger, popupDelayer);
            popupDelayer->onCharacterExit =
                ItemDropZoneCall(weak_from_this(), &UpgradeMenuManager::OnCharacterExit);
        }
    }
    // _zone stays set after the first setup, so a later refresh with upgrades disabled or all
    // bought still gets here and takes the zone out of the registry. The registry link is kept for
    // OnDestroy.
    if (_zone) {
        const auto registry = Manager::Get(zone.Player());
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
        // One locked upgrade within the player's money is enough, and the search stops there. A
        // cost of 0 marks an advert offer and does not count: with 50 money and costs of 0, 80 and
        // 40, the third upgrade shows the icon.
        for (int32_t n = 0; n < spawner->UpgradeCount() && !show; ++n) {
            if (spawner->IsUpgradeUnlocked(n)) continue;
            int32_t cost = 0, income = 0;
            spawner->GetUpgradeMoney(n, cost, income);
            show = cost > 0 && cost <= currentMoney;
        }
    }
    ItemDropZoneShow(notifierRoot, show);
}

engine::Ref<UpgradeMarketMenu> ItemDropZone::UpgradeMenuManager::GetMenuInstance(
    const engine::Ref<LevelPlayer>& player) {
    return ItemDropZoneSharedMenu(player, c_key, menuRes);
}

void ItemDropZone::UpgradeMenuManager::OpenMenu() {
    // The menu is shared between zones, so one that is open or still closing for another zone
    // blocks this opening.
    if (!_menu || !_zone || ItemDropZoneShowing(_menu)) return;
    const auto spawner = _zone->Spawner();
    const auto context =
        spawner && spawner->Player() ? spawner->Player()->Context() : engine::Ref<AGameContext>();
    if (!context || !context->MenuManager()) return;
    if (!_menu->Open(context->MenuManager(), spawner, true)) return;
    _zone->UpgradeStateChanged.Invoke(true);
    // Handlers of the zone that used the shared menu before must go, or its opener would also
    // react to purchases and closing here. Clear drops all subscribers, so any other listener has
    // to subscribe after this point, for example from onMenuOpen.
    _menu->itemUpgraded.Clear();
    _menu->itemUpgraded += UpgradeMarketMenu::UpgradeAction::Handler::BindWeak(
        shared_from_this(), &UpgradeMenuManager::ItemUpgraded);
    _menu->handleClose.Clear();
    _menu->handleClose += UpgradeMarketMenu::MenuAction::Handler::BindWeak(
        shared_from_this(), &UpgradeMenuManager::TryCloseMenu);
    // Release whoever an earlier opening stopped before stopping the current character. In the
    // reverse order, the same character would be set walking again under the open menu.
    if (_frozenCharacter) _frozenCharacter->StartWalking();
    _frozenCharacter = popupDelayer->CurrentCharacter();
    if (_frozenCharacter) _frozenCharacter->StopWalking();
    onMenuOpen.Invoke(_zone, _menu);
}

void ItemDropZone::UpgradeMenuManager::TryCloseMenu(engine::Ref<UpgradeMarketMenu> menu) {
    // Raised before the checks below, so listeners can receive false with no true before it, as
    // happens when a zone is first set up with all its upgrades bought.
    if (_zone) _zone->UpgradeStateChanged.Invoke(false);
    if (!menu || !_zone || !ItemDropZoneShowing(menu)) return;
    // The shared menu may be showing another slot, which this zone must not close.
    if (menu->Zone() != _zone->Spawner() || !menu->MenuManager()) return;
    // If the pop is refused, the handlers stay subscribed and the character stays stopped, so a
    // later close request can still finish the job.
    if (!menu->MenuManager()->PopMenuControlled(menu, nullptr, true)) return;
    if (_frozenCharacter) _frozenCharacter->StartWalking();
    _frozenCharacter = {};
    menu->itemUpgraded.Clear();
    menu->handleClose.Clear();
}

// ---- the wardrobe-menu opener -----------------------------------------------------------------

void ItemDropZone::WardrobeOpenManager::RefreshWardrobeMenu(const ItemDropZone& zone,
                                                            const engine::Ref<ItemGroupData>& data,
                                                            bool unlocked) {
    const auto spawner = zone.Spawner();
    if (!Serve(spawner ? spawner->Player() : engine::Ref<BaseLevelPlayer<void>>(), data, unlocked))
        return;
    // A negative height means not read yet. The trigger's first height is remembered because this
    // method runs at every refresh: a height of 1 gives 1.2 each time instead of growing.
    if (openTrigger && _triggerHeight < 0.0f) _triggerHeight = openTrigger->Size().y;
    ItemDropZoneSizeTrigger(openTrigger, zone.visualModule->Size(), _triggerHeight);
}

void ItemDropZone::WardrobeOpenManager::RefreshWardrobeMenu(
    const engine::Ref<BaseLevelPlayer<void>>& player, const engine::Ref<ItemGroupData>& data,
    bool unlocked) {
    (void)Serve(player, data, unlocked);
}

bool ItemDropZone::WardrobeOpenManager::Serve(const engine::Ref<BaseLevelPlayer<void>>& player,
                                              const engine::Ref<ItemGroupData>& data,
                                              bool unlocked) {
    const auto tap = ItemDropZoneTap(weak_from_this(), &WardrobeOpenManager::OpenButtonClick);
    if (button) button->onClick -= tap;
    // Without an unlocked state, item data and a player, the root is hidden and the button stays
    // unhooked.
    const bool serve = unlocked && data && player;
    if (serve) {
        _player = player;
        _data = data;
        popupDelayer->Activate(player,
                               ItemDropZoneCall(weak_from_this(), &WardrobeOpenManager::OpenMenu));
        if (button) button->onClick += tap;
        popupDelayer->SetIgnoreUntil(ItemDropZoneTwoSteps());
        if (openTrigger) openTrigger->SetEnabled(true);
        _menu = GetMenuInstance(player);
        TriggerCallbacks::Route(openTrigger, popupDelayer);
        popupDelayer->onCharacterExit =
            ItemDropZoneCall(weak_from_this(), &WardrobeOpenManager::OnCharacterExit);
    }
    ItemDropZoneShow(root, serve);
    return serve;
}

engine::Ref<CategorizedMarketMenu> ItemDropZone::WardrobeOpenManager::GetMenuInstance(
    const engine::Ref<LevelPlayer>& player) {
    return ItemDropZoneSharedMenu(player, c_key, menuRes);
}

void ItemDropZone::WardrobeOpenManager::OpenMenu() {
    if (!_menu || !_player || ItemDropZoneShowing(_menu)) return;
    const auto& context = _player->Context();
    if (!context || !context->MenuManager()) return;
    // Set at each opening because another opener may have left its own group on the shared menu.
    _menu->itemGroup = _data;
    _character = popupDelayer->CurrentCharacter();
    if (_menu->MenuManager() != context->MenuManager())
        context->MenuManager()->EnsureRegistration(_menu);
    if (!context->MenuManager()->PushMenu(_menu, nullptr, true)) return;
    const auto back = BaseMarketMenu::BackAction::Handler::BindWeak(shared_from_this(),
                                                                    &WardrobeOpenManager::OnBack);
    _menu->backButtonAction -= back;
    _menu->backButtonAction += back;
}

void ItemDropZone::WardrobeOpenManager::OnBack(engine::Ref<BaseMarketMenu>) {
    TryCloseMenu(_menu);
    // Uses the character noted at opening, not whoever the delayer currently holds.
    if (_character && _character->visualUpdater) _character->visualUpdater->UpdateVisual();
}

void ItemDropZone::WardrobeOpenManager::TryCloseMenu(engine::Ref<CategorizedMarketMenu> menu) {
    if (!menu || !ItemDropZoneShowing(menu) || !menu->MenuManager()) return;
    (void)menu->MenuManager()->PopMenuControlled(menu, nullptr, true);
}

// ---- the registry -----------------------------------------------------------------------------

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
    // Only a newly added zone is brought up to date here, from the last known values.
    // UpdateNotifierIcons ignores unchanged values, so without this the new zone's icon would wait
    // for the next change of money.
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

// The link is weak, so the result is empty once the spawner is gone, and Player is then empty too.
std::shared_ptr<DropZoneComponent::Data> ItemDropZone::Spawner() const { return _spawner.lock(); }

engine::Ref<LevelPlayer> ItemDropZone::Player() const {
    const auto spawner = Spawner();
    return spawner ? engine::Ref<LevelPlayer>(spawner->Player()) : engine::Ref<LevelPlayer>();
}

bool ItemDropZone::TryGet(const engine::Ref<engine::Collider>& other,
                          engine::Ref<ItemDropZone>& zone) {
    zone = {};
    // Awake sets the tag, so a zone is not recognised before that.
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
    // An obstacle that stays shrinks to 80 percent, 2 units becoming 1.6. Each further call
    // shrinks it again, so call this once per SetSize. The trigger stays on only together with the
    // obstacle.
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
    wardrobeOpenManager->RefreshWardrobeMenu(*this, itemGroup, unlocked);
}

void ItemDropZone::Awake() { GetGameObject()->SetTag(c_tag); }

void ItemDropZone::OnDestroy() {
    // The registry holds plain pointers, so a zone must leave it before it is destroyed, or the
    // next money change would reach a dead object. The registry itself may already be gone.
    if (const auto registry = _registry.lock()) registry->SetUpgradeEnabled(*this, false);
}
