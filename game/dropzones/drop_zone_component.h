// A furniture slot of a house level. DropZoneComponent names the furniture item that belongs
// there (a root item with optional sub-items, money upgrades and customisation variants), makes
// the slot's scene part, receives the pieces from the carrier, keeps in one saved 64-bit mask
// what was placed and which upgrades were bought, rebuilds the placed furniture when the level
// loads again, prices the item's income and upgrades by the house's finance multiplier, and
// shares the customisation choices with the other zones of its group.
//
// Mask bits: 0 the root item, n + 1 sub-item n (0 to 30), 32 + n upgrade n (0 to 31).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/transform.h"
#include "engine/math/geometry.h"
#include "engine/reflect/reflect.h"
#include "engine/render/sprite.h"
#include "game/cargo/cargo_item.h"
#include "game/cargo/cargo_type.h"
#include "game/rooms/room_spawner_component.h"
#include "level/runtime/prefab_spawner_component.h"
#include "shell/economy/item_group_data.h"

class CargoAnalytics;
class DropZoneManagerComponent;
class ItemDropZone;
template <class T>
class BaseLevelPlayer;

class DropZoneComponent : public ComponentDefinition<DropZoneComponent> {
public:
    static constexpr int32_t kMaxSubItems = 31;
    static constexpr int32_t kMaxUpgrades = 32;

    /// One piece of the slot: 0 the root item, n + 1 sub-item n, -1 none.
    struct ItemPath {
        int32_t _value = -1;

        static ItemPath Root() { return {0}; }
        static ItemPath InValid() { return {-1}; }
        static ItemPath GetSubItemPath(int32_t n) { return {n + 1}; }
        bool IsRoot() const { return _value == 0; }
        bool IsValid() const { return _value >= 0 && _value <= kMaxSubItems; }
        int32_t SubItemIndex() const { return _value - 1; }
        /// The piece's single bit of the mask; 0 for an invalid path.
        int64_t SaveMask() const { return IsValid() ? int64_t{1} << _value : 0; }
    };

    /// The slot's saved mask.
    struct SaveData {
        int64_t _value = 0;

        SaveData() = default;
        explicit SaveData(int64_t value) : _value(value) {}

        bool IsUnlocked(ItemPath path) const { return Get(path.SaveMask()); }
        void SetIsUnlocked(ItemPath path, bool value) { Set(path.SaveMask(), value); }
        bool IsUpgradeUnlocked(int32_t n) const { return Get(GetUpgradeMask(n)); }
        void SetUpgradeUnlocked(int32_t n, bool value) { Set(GetUpgradeMask(n), value); }
        /// Bit 32 + n; 0 for an n outside 0 to 31.
        static int64_t GetUpgradeMask(int32_t n) {
            return n >= 0 && n < kMaxUpgrades
                       ? static_cast<int64_t>(uint64_t{1} << static_cast<uint32_t>(32 + n))
                       : 0;
        }
        /// Whether any bit of `mask` is set.
        bool Get(int64_t mask) const { return (_value & mask) != 0; }
        /// Sets or clears the bits of `mask`.
        void Set(int64_t mask, bool value) { _value = value ? (_value | mask) : (_value & ~mask); }
        int64_t SaveValue() const { return _value; }
    };

    /// Where a placed piece sits: a pose local to `parent`.
    struct ItemLocation {
        engine::Ref<engine::Transform> parent;
        engine::Pose pose;
    };

    /// The chosen variant of each customisation category, one byte a category, saved at once.
    /// A saved array shorter than the categories reads the missing ones as 0 and grows when one
    /// of them is written.
    class CustomUpgradesSaveData {
    public:
        CustomUpgradesSaveData(const engine::Ref<LevelPlayer>& player, std::string saveKey,
                               int32_t categoryCount);
        int32_t Get(int32_t category) const;
        /// Stores the value's low byte and saves the whole array.
        void Set(int32_t category, int32_t value);
        const engine::Array<uint8_t>& Values() const { return _values; }
        const std::string& SaveKey() const { return _saveKey; }

    private:
        engine::Array<uint8_t> _values;
        std::string _saveKey;
        engine::Ref<LevelPlayer> _player;
    };

    class Data;

    /// The customisation state shared by the zones of one group.
    class Group {
    public:
        /// The group kept in the level's extras under `saveKey` + `customizationKey`, made on
        /// first use with the variant key "u_" + `customizationKey`.
        static std::shared_ptr<Group> Get(const engine::Ref<LevelPlayer>& player,
                                          int32_t customUpgradeCount, const std::string& saveKey,
                                          const std::string& customizationKey);

        Group(const engine::Ref<LevelPlayer>& player, std::string saveKey,
              std::string customizationKey, int32_t customUpgradeCount);
        void Register(const std::shared_ptr<Data>& data);
        /// Applies variant `id` of `category` to the placed item of every zone that has one.
        void RefreshCustomization(int32_t category, int32_t id);
        /// Saves the unlock flag as true.
        void SetIsUnlocked();
        /// The saved unlock flag, read at every call.
        bool IsUnlocked() const;
        CustomUpgradesSaveData& CustomUpgrades() { return _customUpgrades; }
        const std::string& SaveKey() const { return _saveKey; }

    private:
        CustomUpgradesSaveData _customUpgrades;
        engine::Ref<LevelPlayer> _player;
        std::string _saveKey;
        std::vector<std::weak_ptr<Data>> _datas;
    };

    class Data : public PrefabSpawnerComponent::BaseData {
    public:
        /// The root item counts as placed from the start.
        bool predefined = false;
        /// The root furniture template of the slot.
        engine::Ref<CargoItem> requiredItem;
        /// The slot's scene part.
        engine::Ref<ItemDropZone> dropZone;
        engine::Ref<ItemGroupData> wardrobeItemGroup;
        /// The customisation group; empty: the zone is its own.
        std::string groupId;
        /// The zones of the group share their variants.
        bool customizeTogether = false;
        /// The slot's own price factor.
        float costMultiplayer = 1.0f;

        /// Checks the slot's data, makes the scene part, registers with the room manager,
        /// prices by the finance multiplier and rebuilds the saved furniture one physics step
        /// later.
        void Start(const InitArgs& initData) override;
        /// Answers the data itself.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override {
            return Boxed();
        }

        /// The root template for a negative index, else its sub-item `subItemIndex`.
        engine::Ref<CargoItem> GetCargoRes(int32_t subItemIndex) const;
        ::CargoType CargoType() const;
        int32_t ChildItemCount() const;
        int32_t UpgradeCount() const;
        int32_t CustomUpgradeCount() const;
        bool IsUnlocked(int32_t subItemIndex) const;
        bool IsUpgradeUnlocked(int32_t upgradeIndex) const;
        /// The piece's income scaled by FinalCostMultiplayer, halves to even.
        int32_t GetIncome(int32_t subItemIndex) const;
        /// Upgrade `index`'s scaled cost (0: offered for an advert) and income.
        void GetUpgradeMoney(int32_t index, int32_t& cost, int32_t& income) const;
        void GetUpgradeInfo(int32_t index, std::string& name,
                            engine::Ref<engine::Sprite>& icon) const;
        /// The piece `item` was made from: the root, or the first sub-item in child order.
        [[nodiscard]] bool TryFindCargoPath(const engine::Ref<CargoItem>& item,
                                            ItemPath& path) const;
        /// Whether the slot still expects `item`: the root while not placed, a sub-item while
        /// the root is placed and it is not.
        bool CanTakeCargo(const engine::Ref<CargoItem>& item) const;
        ItemLocation GetItemLocation(const engine::Ref<CargoItem>& item,
                                     int32_t animationIndex) const;
        /// The child's pose in the root's space (scale ignored).
        static engine::Pose GetRelativePose(const engine::Transform& root,
                                            const engine::Transform& child);
        /// Takes `item` into the slot: puts it in place when `placeItem`, and unless
        /// `dontSave` sets and saves its bit and reports it to the cargo supply.
        /// ArgumentException for an item that does not belong to the slot.
        void TakeCargo(const engine::Ref<CargoItem>& item, bool dontSave, bool placeItem);
        /// Buys upgrade `upgradeIndex`: switched on, saved, reported, its effect played.
        void UnlockUpgrade(int32_t upgradeIndex);
        /// Saves the group's unlock flag, then applies the saved variants.
        void UnlockCustomization();
        /// Applies each category's saved variant to the placed item while unlocked.
        void UpdateCustomization();
        /// Saves variant `id` of `category` and applies it to the group's placed items.
        void UpdateCustomization(int32_t category, int32_t id);
        bool IsCustomizationUnlocked() const;
        /// Refreshes the scene part's upgrade and wardrobe openers.
        void RefreshUpgradeMenuEnabled();
        /// Hides the slot's outline.
        void DisableDashedLine();

        const engine::Ref<ItemDropZone>& DropZoneInstance() const { return _dropZoneInstance; }
        float FinalCostMultiplayer() const { return _finalCostMultiplayer; }
        const engine::Ref<CargoItem>& PlacedItem() const { return _placedItem; }
        std::shared_ptr<RoomSpawnerComponent::Data> Room() const { return _room.lock(); }
        void SetRoom(const std::shared_ptr<RoomSpawnerComponent::Data>& room) { _room = room; }
        const engine::Ref<BaseLevelPlayer<void>>& Player() const { return _player; }
        const SaveData& Mask() const { return _saveData; }
        const std::string& SaveKey() const { return _saveKey; }
        const std::shared_ptr<Group>& CustomizationGroup() const { return _group; }
        /// The start index and component key.
        int32_t StartIndex() const { return _startIndex; }

        LEVEL_COMPONENT(DropZoneComponent, PrefabSpawnerComponent::BaseData, predefined,
                        requiredItem, dropZone, wardrobeItemGroup, groupId, customizeTogether,
                        costMultiplayer)

    private:
        void CheckData(const InitArgs& initData) const;
        /// Refuses an advert offer whose rewarded event has no analytics asset.
        void CheckRewardedEvents(const InitArgs& initData) const;
        void Restore(bool complete, engine::Any data);
        void OnUpgradeMenuStateChanged(bool isOpened);
        void SaveMask();
        int32_t Scaled(int32_t value) const;

        std::string _saveKey;
        std::shared_ptr<Group> _group;
        SaveData _saveData;
        engine::Ref<ItemDropZone> _dropZoneInstance;
        float _finalCostMultiplayer = 1.0f;
        engine::Ref<CargoItem> _placedItem;
        std::weak_ptr<RoomSpawnerComponent::Data> _room;
        engine::Ref<BaseLevelPlayer<void>> _player;
        engine::Ref<CargoAnalytics> _analytics;
        bool _isRootUnlocked = false;
        int32_t _startIndex = 0;
    };
};
