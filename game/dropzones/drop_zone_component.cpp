/*
 * Runs one furniture slot: which pieces it accepts, where they stand, what they cost and how its
 * state is saved. Start checks the setup, reads the saved mask and creates the visible zone;
 * Restore then rebuilds the placed pieces on the fixed routine manager. Live placement and Restore
 * both go through TakeCargo, which saves and notifies only for live placement. Items are
 * recognised by the prefab they were made from, and the root item has to stand before its
 * sub-items. Slots with equal keys share a Group, which holds the customisation unlock and the
 * chosen variants.
 */
#include "game/dropzones/drop_zone_component.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/text_parse.h"
#include "foundation/serialization/base_game_progress.h"
#include "game/cargo/cargo_level.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/context/cargo_analytics.h"
#include "game/dropzones/drop_zone_manager_component.h"
#include "game/dropzones/item_drop_zone.h"
#include "game/finance/level_finance_multiplayer.h"
#include "game/rooms/room_manager.h"
#include "level/components/component_support.h"
#include "shell/context/base_level_player.h"

LEVEL_COMPONENT_DEFINE(DropZoneComponent)

// ---- customisation ----------------------------------------------------------------------------

DropZoneComponent::CustomUpgradesSaveData::CustomUpgradesSaveData(
    const engine::Ref<LevelPlayer>& player, std::string saveKey, int32_t categoryCount)
    : _saveKey(std::move(saveKey)), _player(player) {
    const auto progress = player ? CargoLevel::Progress(*player) : nullptr;
    const engine::Array<uint8_t>* saved = progress ? progress->GetBytes(_saveKey) : nullptr;
    // A saved array is taken at its stored length even when the item now has another number of
    // categories; Get and Set both cope with a short one.
    if (saved && !saved->IsNull())
        _values = *saved;
    else
        _values = engine::Array<uint8_t>(std::max(categoryCount, 0));
}

int32_t DropZoneComponent::CustomUpgradesSaveData::Get(int32_t category) const {
    // A category beyond the stored bytes reads as variant 0, so a save with fewer categories still
    // works.
    if (category < 0 || category >= _values.LengthOrZero()) return 0;
    return _values[category];
}

void DropZoneComponent::CustomUpgradesSaveData::Set(int32_t category, int32_t value) {
    if (category < 0) throw engine::ArgumentOutOfRangeException("category");
    if (category >= _values.LengthOrZero()) {
        // With 2 bytes stored, setting category 4 makes an array of 5: bytes 0 and 1 are copied
        // and byte 4 is written below.
        engine::Array<uint8_t> grown(category + 1);
        for (int32_t i = 0; i < _values.LengthOrZero(); ++i) grown[i] = _values[i];
        _values = std::move(grown);
    }
    // Each category has one byte, so only ids 0 to 255 survive unchanged; 300 would be stored as
    // 44.
    _values[category] = static_cast<uint8_t>(value & 0xFF);
    if (!_player) return;
    if (const auto progress = CargoLevel::Progress(*_player)) {
        progress->SetBytes(_saveKey, _values);
        CargoLevel::Save(*_player);
    }
}

std::shared_ptr<DropZoneComponent::Group> DropZoneComponent::Group::Get(
    const engine::Ref<LevelPlayer>& player, int32_t customUpgradeCount, const std::string& saveKey,
    const std::string& customizationKey) {
    // Slots share a Group only when both keys match. The first slot to ask creates it, and its
    // category count is the one used.
    return CargoLevel::SharedExtra<Group>(player, saveKey + customizationKey, [&] {
        return std::make_shared<Group>(player, saveKey, customizationKey, customUpgradeCount);
    });
}

DropZoneComponent::Group::Group(const engine::Ref<LevelPlayer>& player, std::string saveKey,
                                std::string customizationKey, int32_t customUpgradeCount)
    : _customUpgrades(player, "u_" + customizationKey, customUpgradeCount),
      _player(player),
      _saveKey(std::move(saveKey)) {}

void DropZoneComponent::Group::Register(const std::shared_ptr<Data>& data) {
    // Held weakly, so the group does not keep a slot alive; RefreshCustomization locks each entry
    // before use.
    _datas.push_back(data);
}

void DropZoneComponent::Group::RefreshCustomization(int32_t category, int32_t id) {
    for (const auto& weak : _datas) {
        const auto data = weak.lock();
        // Slots that are gone or still empty are passed over. An empty one picks up the stored
        // choice when TakeCargo places its root item.
        if (data && data->PlacedItem())
            (void)data->PlacedItem()->SetCustomUpgradeActive(category, id, true);
    }
}

void DropZoneComponent::Group::SetIsUnlocked() {
    if (!_player) return;
    if (const auto progress = CargoLevel::Progress(*_player)) {
        progress->SetBool(_saveKey, true);
        CargoLevel::Save(*_player);
    }
}

bool DropZoneComponent::Group::IsUnlocked() const {
    // The flag is read from the progress at each call and not cached, so groups that differ only
    // in their customisation key agree on whether it is unlocked.
    const auto progress = _player ? CargoLevel::Progress(*_player) : nullptr;
    return progress && progress->GetBool(_saveKey, false);
}

// ---- start and restore ------------------------------------------------------------------------

void DropZoneComponent::Data::CheckData(const InitArgs& initData) const {
    const char* kName = "DropZoneComponent";
    if (!requiredItem)
        CargoLevel::Fail(*initData.player, kName, initData.componentId, "no required item");
    if (!dropZone)
        CargoLevel::Fail(*initData.player, kName, initData.componentId, "no drop-zone template");
    // The root, 31 sub-items and 32 upgrades make 64 flags, which fit the single long that holds
    // the slot's state.
    if (requiredItem->ChildCount() > kMaxSubItems)
        CargoLevel::Fail(*initData.player, kName, initData.componentId,
                         "the item '" + requiredItem->Name() + "' has " +
                             std::to_string(requiredItem->ChildCount()) +
                             " sub-items; a slot holds at most 31");
    if (requiredItem->UpgradeCount() > kMaxUpgrades)
        CargoLevel::Fail(*initData.player, kName, initData.componentId,
                         "the item '" + requiredItem->Name() + "' has " +
                             std::to_string(requiredItem->UpgradeCount()) +
                             " upgrades; a slot holds at most 32");
    // Sub-items are later taken from this array by index, so a gap is reported here and not in the
    // middle of a placement.
    for (int32_t i = 0; i < requiredItem->ChildCount(); ++i)
        if (!requiredItem->children[i])
            CargoLevel::Fail(
                *initData.player, kName, initData.componentId,
                "sub-item " + std::to_string(i) + " of '" + requiredItem->Name() + "' is missing");
}

void DropZoneComponent::Data::CheckRewardedEvents(const InitArgs& initData) const {
    // A claim under an event without an asset always fails: what it offers could never be had.
    const char* kName = "DropZoneComponent";
    for (int32_t n = 0; n < UpgradeCount(); ++n) {
        int32_t cost = 0, income = 0;
        GetUpgradeMoney(n, cost, income);
        // The scaled cost is tested, so the check has to run after Start has set
        // _finalCostMultiplayer. A cost of zero or less marks the upgrade as one paid for with an
        // advert.
        if (cost <= 0 && !_analytics->upgradeItemEvent.Analytics())
            CargoLevel::Fail(*initData.player, kName, initData.componentId,
                             "upgrade " + std::to_string(n) + " of '" + requiredItem->Name() +
                                 "' is offered for a rewarded advert, but the analytics event "
                                 "upgradeItemEvent has no asset");
    }
    if (requiredItem->HasCustomUpgrades() && !_analytics->customUpgradeRewarded.Analytics())
        CargoLevel::Fail(*initData.player, kName, initData.componentId,
                         "the customisation of '" + requiredItem->Name() +
                             "' is unlocked by a rewarded advert, but the analytics event "
                             "customUpgradeRewarded has no asset");
}

void DropZoneComponent::Data::Start(const InitArgs& initData) {
    _player = CargoLevel::ShellPlayer(initData.player);
    // Runs before anything is created, because the lines below use requiredItem and dropZone
    // without testing them.
    CheckData(initData);
    _startIndex = initData.id;
    const std::string level = CargoLevel::Id(*_player);
    const std::string index = std::to_string(initData.id);
    // Built from the level id and the slot's id; changing either makes the slot read a different
    // entry and appear empty.
    _saveKey = "dz_" + level + "_" + index;
    const std::string unlockSuffix = groupId.empty() ? index : groupId;
    // Grouped slots always share the unlock, but the variants only with customizeTogether. In
    // level L, slot 3 of group "sofa" without it gets "unlock_L_sofa" and "L_3"; with it, the
    // second key is "L_sofa" for the whole group.
    const std::string variants = !groupId.empty() && customizeTogether ? groupId : index;
    const auto self = std::static_pointer_cast<Data>(shared_from_this());
    _group = Group::Get(_player, CustomUpgradeCount(), "unlock_" + level + "_" + unlockSuffix,
                        level + "_" + variants);
    _group->Register(self);

    const auto progress = CargoLevel::Progress(*_player);
    // No progress or no entry gives mask 0: nothing placed and nothing bought.
    _saveData = SaveData(progress ? progress->GetLong(_saveKey, 0) : 0);
    _analytics = CargoAnalytics::Get(*_player->Context());

    _dropZoneInstance = engine::Instantiate(dropZone, _player->GetTransform(), false);
    // The same position and rotation under the same parent as GetItemLocation gives the root item,
    // so the zone and the furniture coincide.
    _dropZoneInstance->GetTransform()->SetLocalPositionAndRotation(position, _rotation);
    _dropZoneInstance->SetSpawner(self);
    _dropZoneInstance->SetSize(requiredItem->area);
    _dropZoneInstance->UpgradeStateChanged +=
        BindComponent<engine::Action<bool>::Handler>(this, &Data::OnUpgradeMenuStateChanged);

    RoomManager::Get(_player)->AddItem(initData.componentId, self);
    const auto& multipliers = LevelFinanceMultiplayer::Get(*_player);
    // Missing multipliers count as 1, which leaves only the slot's own factor. Every cost and
    // income goes through this value in Scaled.
    _finalCostMultiplayer = (multipliers ? multipliers->GetCurrent() : 1.0f) * costMultiplayer;
    CheckRewardedEvents(initData);

    _isRootUnlocked = _saveData.IsUnlocked(ItemPath::Root());
    // A predefined item counts as placed from the first visit, so Restore builds it without a
    // delivery.
    if (!_isRootUnlocked && predefined) {
        _saveData.SetIsUnlocked(ItemPath::Root(), true);  // in memory until something is placed
        _isRootUnlocked = true;
    }
    // Rebuilding is deferred because it needs the cargo supply, which is another component of the
    // level and may start later than this slot.
    _player->FixedRoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::Restore));
}

void DropZoneComponent::Data::Restore(bool complete, engine::Any) {
    if (!complete) return;
    if (_isRootUnlocked) {
        const auto supply = CargoStackComponent::Get(_player);
        // Only a slot with something to rebuild needs the supply; an empty one starts without it.
        if (!supply)
            CargoLevel::Fail(*_player, "DropZoneComponent", _startIndex,
                             "placed furniture needs the level's cargo supply to be rebuilt");
        // The root goes first because GetItemLocation throws for a sub-item while _placedItem is
        // empty. The first flag keeps the rebuild from writing the save and from reporting the
        // pieces to the supply as new placements.
        TakeCargo(supply->InstantiateCargo(*this, -1), true, true);
        for (int32_t n = 0; n < ChildItemCount(); ++n)
            if (_saveData.IsUnlocked(ItemPath::GetSubItemPath(n)))
                TakeCargo(supply->InstantiateCargo(*this, n), true, true);
        // Sets each upgrade on or off from the mask, so the look of the new instance does not
        // depend on how the template was left.
        for (int32_t n = 0; n < UpgradeCount(); ++n)
            _placedItem->SetUpgradeActive(n, _saveData.IsUpgradeUnlocked(n));
        UpdateCustomization();
    }
    // Outside the branch, so the menus of an empty slot get their state too.
    RefreshUpgradeMenuEnabled();
}

// ---- pieces -----------------------------------------------------------------------------------

engine::Ref<CargoItem> DropZoneComponent::Data::GetCargoRes(int32_t subItemIndex) const {
    // A negative index means the root item, the convention of all the sub-item parameters here; an
    // index past the last child gives an empty reference.
    if (subItemIndex < 0) return requiredItem;
    if (!requiredItem || subItemIndex >= requiredItem->ChildCount()) return {};
    return requiredItem->children[subItemIndex];
}

CargoType DropZoneComponent::Data::CargoType() const {
    return requiredItem ? requiredItem->Type() : ::CargoType::Normal;
}
int32_t DropZoneComponent::Data::ChildItemCount() const {
    return requiredItem ? requiredItem->ChildCount() : 0;
}
int32_t DropZoneComponent::Data::UpgradeCount() const {
    return requiredItem ? requiredItem->UpgradeCount() : 0;
}
int32_t DropZoneComponent::Data::CustomUpgradeCount() const {
    return requiredItem ? requiredItem->CustomUpgradeCount() : 0;
}

bool DropZoneComponent::Data::IsUnlocked(int32_t subItemIndex) const {
    return _saveData.IsUnlocked(subItemIndex < 0 ? ItemPath::Root()
                                                 : ItemPath::GetSubItemPath(subItemIndex));
}

bool DropZoneComponent::Data::IsUpgradeUnlocked(int32_t upgradeIndex) const {
    return _saveData.IsUpgradeUnlocked(upgradeIndex);
}

int32_t DropZoneComponent::Data::Scaled(int32_t value) const {
    // With a level multiplier of 1.5 and a slot factor of 2, a value of 10 becomes 30 before
    // RoundMoney is applied.
    return CargoLevel::RoundMoney(_finalCostMultiplayer * static_cast<float>(value));
}

int32_t DropZoneComponent::Data::GetIncome(int32_t subItemIndex) const {
    const engine::Ref<CargoItem> piece = GetCargoRes(subItemIndex);
    return piece ? Scaled(piece->income) : 0;
}

void DropZoneComponent::Data::GetUpgradeMoney(int32_t index, int32_t& cost, int32_t& income) const {
    // The index is checked first because the array is read directly below; GetCargoRes, by
    // contrast, answers a bad index with an empty reference.
    engine::CheckIndex(index, UpgradeCount());
    const CargoItem::Upgrade& upgrade = requiredItem->upgrades[index];
    cost = Scaled(upgrade.cost);
    income = Scaled(upgrade.income);
}

void DropZoneComponent::Data::GetUpgradeInfo(int32_t index, std::string& name,
                                             engine::Ref<engine::Sprite>& icon) const {
    engine::CheckIndex(index, UpgradeCount());
    name = requiredItem->upgrades[index].name;
    icon = requiredItem->upgrades[index].icon;
}

bool DropZoneComponent::Data::TryFindCargoPath(const engine::Ref<CargoItem>& item,
                                               ItemPath& path) const {
    path = ItemPath::InValid();
    if (!item || !requiredItem) return false;
    // Compares the template the instance was made from, not the instance itself. An item without a
    // prefab reference belongs to no slot, and every failed search leaves the path invalid.
    const engine::Ref<CargoItem>& from = item->PrefabReference();
    if (!from) return false;
    if (from == requiredItem) {
        path = ItemPath::Root();
        return true;
    }
    for (int32_t n = 0; n < ChildItemCount(); ++n) {
        if (requiredItem->children[n] == from) {
            path = ItemPath::GetSubItemPath(n);
            return true;
        }
    }
    return false;
}

bool DropZoneComponent::Data::CanTakeCargo(const engine::Ref<CargoItem>& item) const {
    ItemPath path;
    if (!TryFindCargoPath(item, path)) return false;
    // The root is taken only while it is missing, and a sub-item only when the root is placed and
    // that sub-item is not. A second copy of a placed piece is therefore refused.
    if (path.IsRoot()) return !_saveData.IsUnlocked(path);
    return _saveData.IsUnlocked(ItemPath::Root()) && !_saveData.IsUnlocked(path);
}

engine::Pose DropZoneComponent::Data::GetRelativePose(const engine::Transform& root,
                                                      const engine::Transform& child) {
    // Expresses the child's pose in the root's rotated frame and ignores scale. For an unrotated
    // root at (2, 0, 0), a child at (5, 1, 0) gets the offset (3, 1, 0).
    const engine::Quaternion inverse = engine::Quaternion::Inverse(root.Rotation());
    return {inverse * (child.Position() - root.Position()), inverse * child.Rotation()};
}

DropZoneComponent::ItemLocation DropZoneComponent::Data::GetItemLocation(
    const engine::Ref<CargoItem>& item, int32_t animationIndex) const {
    ItemPath path;
    if (!TryFindCargoPath(item, path))
        throw engine::ArgumentException("The item does not belong to the slot.");
    // The root stands directly under the level at the slot's own pose, so it needs nothing placed
    // before it.
    if (path.IsRoot()) return {_player->GetTransform(), engine::Pose(position, _rotation)};
    if (!_placedItem)
        throw engine::InvalidOperationException("The slot's root item is not placed.");
    const engine::Ref<CargoItem>& child = requiredItem->children[path.SubItemIndex()];
    engine::Ref<engine::Transform> part = child->GetTransform();
    // Index 0 and up selects a child of the piece's animationParent as the target; a negative
    // index, as passed by TakeCargo, selects the resting place of the piece itself.
    if (animationIndex >= 0) {
        if (!child->animationParent) engine::ThrowNullReference();
        part = child->animationParent->GetChild(animationIndex);
    }
    // The offset is measured between parts of the template and then applied under the placed root,
    // so moving the placed instance does not change it.
    return {_placedItem->GetTransform(), GetRelativePose(*requiredItem->GetTransform(), *part)};
}

void DropZoneComponent::Data::SaveMask() {
    if (const auto progress = CargoLevel::Progress(*_player)) {
        // The whole mask is written each time, so a predefined root that was set only in memory is
        // saved along with the first piece or upgrade.
        progress->SetLong(_saveKey, _saveData.SaveValue());
        CargoLevel::Save(*_player);
    }
}

void DropZoneComponent::Data::TakeCargo(const engine::Ref<CargoItem>& item, bool dontSave,
                                        bool placeItem) {
    // Works for root and sub-items alike. With placeItem false the item keeps the parent and pose
    // the caller gave it; with dontSave true the mask, the save and the supply are left alone.
    ItemPath path;
    if (!TryFindCargoPath(item, path))
        throw engine::ArgumentException("The item does not belong to the slot.");
    const engine::Ref<engine::Transform> transform = item->GetTransform();
    if (placeItem) {
        const ItemLocation location = GetItemLocation(item, -1);
        transform->SetParent(location.parent, false);
        transform->SetLocalPositionAndRotation(location.pose.position, location.pose.rotation);
    }
    // Applied even when the item is not moved, so any scale it had while carried is replaced by
    // that of its template.
    transform->SetLocalScale(item->PrefabReference()->GetTransform()->LossyScale());
    // Has to be set before UpdateCustomization below, which does nothing without a placed item.
    if (path.IsRoot()) _placedItem = item;
    if (!dontSave) {
        // The mask is changed and saved before the supply is told, so a query to this slot during
        // CargoPlaced already finds the piece unlocked.
        _saveData.SetIsUnlocked(path, true);
        SaveMask();
        if (const auto supply = CargoStackComponent::Get(_player))
            supply->CargoPlaced(*this, path.SubItemIndex());
    }
    // The rest concerns the slot as a whole and is done once, for the root; a sub-item changes
    // neither the outline, the menus nor the variants.
    if (!path.IsRoot()) return;
    DisableDashedLine();
    // Reads the root flag from the mask, so it has to follow the unlocking above; during Restore
    // the flag is already set.
    RefreshUpgradeMenuEnabled();
    if (_dropZoneInstance) _dropZoneInstance->OnRootObjectPlaced(item->hasNavMeshObstacle);
    if (_group) UpdateCustomization();
}

void DropZoneComponent::Data::UnlockUpgrade(int32_t upgradeIndex) {
    engine::CheckIndex(upgradeIndex, UpgradeCount());
    // Without a placed item the purchase is still recorded, and Restore shows it when the slot is
    // next rebuilt.
    if (_placedItem) _placedItem->SetUpgradeActive(upgradeIndex, true);
    _saveData.SetUpgradeUnlocked(upgradeIndex, true);
    SaveMask();
    if (const auto supply = CargoStackComponent::Get(_player))
        supply->CargoUpgraded(*this, upgradeIndex);
    if (_dropZoneInstance && _dropZoneInstance->upgradeEffect)
        (void)_dropZoneInstance->upgradeEffect->Play();
    // Comes after the flag is set, so that this upgrade counts when the menu checks whether
    // everything is bought.
    RefreshUpgradeMenuEnabled();
}

// ---- customisation of the zone ----------------------------------------------------------------

void DropZoneComponent::Data::UnlockCustomization() {
    // The flag goes first because UpdateCustomization returns early while the group is locked.
    _group->SetIsUnlocked();
    UpdateCustomization();
}

void DropZoneComponent::Data::UpdateCustomization() {
    if (!_group || !_placedItem || !_group->IsUnlocked()) return;
    // Applies the stored choice of each category; one that was never chosen reads as 0, so variant
    // 0 is shown.
    for (int32_t c = 0; c < CustomUpgradeCount(); ++c)
        (void)_placedItem->SetCustomUpgradeActive(c, _group->CustomUpgrades().Get(c), true);
}

void DropZoneComponent::Data::UpdateCustomization(int32_t category, int32_t id) {
    // Stored before it is shown, so slots furnished later find the choice in the group, while
    // RefreshCustomization updates those that already have their item.
    _group->CustomUpgrades().Set(category, id);
    _group->RefreshCustomization(category, id);
}

bool DropZoneComponent::Data::IsCustomizationUnlocked() const {
    return _group && _group->IsUnlocked();
}

void DropZoneComponent::Data::RefreshUpgradeMenuEnabled() {
    if (!_dropZoneInstance) return;
    bool allBought = true;
    // Stays true for an item without upgrades, so such an item counts as fully bought.
    for (int32_t n = 0; n < UpgradeCount(); ++n) allBought = allBought && IsUpgradeUnlocked(n);
    const bool placed = _saveData.IsUnlocked(ItemPath::Root());
    bool remoteOn = false;
    // remoteOn begins as false, so customisation stays off unless the remote value parses as true.
    if (_analytics) (void)engine::TryParseBool(_analytics->customUpgradesEnabled.Value(), remoteOn);
    const bool custom = requiredItem->HasCustomUpgrades() && remoteOn;
    // Customisation keeps the menu in use after the last purchase. A placed item with two bought
    // upgrades gives (true, true) without customisation and (true, false) with it.
    _dropZoneInstance->RefreshUpgradeMenu(placed && (custom || UpgradeCount() > 0),
                                          allBought && !(placed && custom));
    _dropZoneInstance->RefreshWardrobeMenu(wardrobeItemGroup, placed);
}

void DropZoneComponent::Data::DisableDashedLine() {
    if (_dropZoneInstance) _dropZoneInstance->SetSpriteEnabled(false);
}

void DropZoneComponent::Data::OnUpgradeMenuStateChanged(bool isOpened) {
    const auto manager = DropZoneManagerComponent::Get(_player);
    if (!manager || !_dropZoneInstance) return;
    if (!isOpened) {
        manager->DeactivateCamera();
        return;
    }
    // The template's camera target is optional; without one the camera goes to the zone itself.
    const engine::Ref<engine::Transform>& target = _dropZoneInstance->cameraTarget
                                                       ? _dropZoneInstance->cameraTarget
                                                       : _dropZoneInstance->GetTransform();
    // Only the position is handed over; the rotation is always identity, so turning the target has
    // no effect on the view.
    manager->ActivateCamera(engine::Pose(target->Position(), engine::Quaternion::Identity));
}
