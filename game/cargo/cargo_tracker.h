// CargoTracker: the furniture a house still expects. Per room it lists the pieces (each zone's
// root item and sub-items) per cargo type in delivery order (the room's own order first, then
// its zones'), counts the pieces not yet placed, picks the piece a freshly opened box turns
// into, and tells listeners when the counts change. It also owns the level's first-play flag.
// The cargo supply makes it and forwards placements and bought upgrades to it.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/delegate.h"
#include "engine/core/list.h"
#include "foundation/containers/weighted_selector.h"
#include "game/cargo/cargo_type.h"
#include "game/dropzones/drop_zone_component.h"
#include "game/rooms/room_manager.h"
#include "game/rooms/room_spawner_component.h"

class CargoTracker : public std::enable_shared_from_this<CargoTracker> {
public:
    /// One counter per cargo type.
    class CargoCounts {
    public:
        static constexpr int32_t c_typeCount = 2;

        CargoCounts() = default;
        CargoCounts(int32_t normalCount, int32_t primeCount)
            : _cargoCounts{normalCount, primeCount} {}

        int32_t operator[](CargoType type) const { return _cargoCounts[Index(type)]; }
        /// Adds a signed `count` to the counter of `type`.
        void ModifyCount(CargoType type, int32_t count) { _cargoCounts[Index(type)] += count; }
        void Add(const CargoCounts& other) {
            for (int32_t i = 0; i < c_typeCount; ++i) _cargoCounts[i] += other._cargoCounts[i];
        }
        void ResetToZero() { _cargoCounts[0] = _cargoCounts[1] = 0; }
        int32_t TotalCount() const { return _cargoCounts[0] + _cargoCounts[1]; }

    private:
        static int32_t Index(CargoType type) { return type == CargoType::Prime ? 1 : 0; }
        int32_t _cargoCounts[c_typeCount] = {0, 0};
    };

    /// One furniture piece: a zone and -1 for its root item, n for sub-item n. No zone: none.
    struct Item {
        std::shared_ptr<DropZoneComponent::Data> item;
        int32_t subItemIndex = 0;

        /// The piece's bit is set in its zone's mask.
        bool IsUnlocked() const { return item && item->IsUnlocked(subItemIndex); }
        int32_t Income() const { return item ? item->GetIncome(subItemIndex) : 0; }
    };

    /// The furniture record of one room; the room's data manager.
    class RoomIndexTracker : public RoomSpawnerComponent::IDataManager {
    public:
        /// Builds the room's lists from its order and its zones (see CargoTracker).
        RoomIndexTracker(
            CargoTracker& tracker, const LevelPlayer::ComponentMap& components,
            const std::shared_ptr<RoomSpawnerComponent::Data>& room,
            const engine::List<RoomManager::ComponentReference<DropZoneComponent::Data>>& zones,
            int32_t index);

        const std::shared_ptr<RoomSpawnerComponent::Data>& Room() const { return _room; }
        const std::vector<Item>& GetItems(CargoType type) const { return _items[TypeIndex(type)]; }
        /// The next unplaced piece of `type` at look-ahead `offset` (none when there is none).
        /// The stored position only ever moves past placed pieces at the front.
        Item GetNextItem(CargoType type, int32_t offset);
        /// Whether an unplaced piece of the cargo's type from the next position on takes it.
        bool CanTakeCargo(const engine::Ref<CargoItem>& cargo) override;
        void Placed(DropZoneComponent::Data& data, int32_t subItemIndex);
        void Upgraded(DropZoneComponent::Data& data, int32_t upgradeIndex);

        CargoCounts leftCounts;
        int32_t TotalUpgradeCount = 0;
        int32_t CurrentUpgradeCount = 0;
        int32_t Index = 0;
        int32_t TotalIncome() const { return _totalIncome; }

    private:
        static int32_t TypeIndex(CargoType type) { return type == CargoType::Prime ? 1 : 0; }
        void AddPiece(const std::shared_ptr<DropZoneComponent::Data>& zone, int32_t subItem);
        void PushIncome();

        std::shared_ptr<RoomSpawnerComponent::Data> _room;
        int32_t _totalIncome = 0;
        std::vector<Item> _items[CargoCounts::c_typeCount];
        int32_t _nextIndexes[CargoCounts::c_typeCount] = {0, 0};
    };

    using Listener = engine::Action<CargoTracker*>;

    /// Raised after each placement and after each bought upgrade.
    Listener leftCountsChanged;
    Listener leftUpgradeCountsChanged;

    /// A tracker of the level of `player`: reads and clears the first-play flag at once, and
    /// builds its lists at the next physics step (then `onBecameReady` hears of it once).
    static std::shared_ptr<CargoTracker> Create(const engine::Ref<BaseLevelPlayer<void>>& player,
                                                Listener::Handler onBecameReady);

    const std::shared_ptr<RoomManager>& GetRoomManager() const { return _roomManager; }
    const engine::Ref<BaseLevelPlayer<void>>& Player() const { return _player; }
    bool FirstTimePlay() const { return _firstTimePlay; }
    void SetFirstTimePlay(bool value) { _firstTimePlay = value; }
    bool IsDataReady() const { return _isDataReady; }
    void SetIsDataReady(bool value) { _isDataReady = value; }
    const std::string& SaveName() const { return _saveName; }

    int32_t GetLeftCargoCount(CargoType type) const { return _leftCargoCounts[type]; }
    int32_t GetTotalCargoCount(CargoType type) const;
    int32_t GetCurrentPlacedCargoCount(CargoType type) const {
        return GetTotalCargoCount(type) - GetLeftCargoCount(type);
    }
    int32_t CurrentUpgradeCount() const;
    int32_t TotalUpgradeCount() const;
    /// The left pieces of `type` in locked rooms.
    int32_t BlockedCount(CargoType type) const;
    /// Whether some unlocked room still expects a piece of `type`.
    bool HasAvailableSpace(CargoType type) const;
    /// The money on the rooms' stacks and their summed income per second.
    void CalculateCashProgress(int32_t& totalCash, float& cashPerSecond) const;
    /// Picks an unlocked room by its left pieces of `type` and its next piece (at look-ahead
    /// `indexValue`); false, with `root` true and no piece, when there is none.
    [[nodiscard]] bool TrySelectNextItem(CargoType type, bool& root, Item& item,
                                         int32_t indexValue);
    /// A placement the zone saved: the counts drop and the room's income grows.
    void CargoPlaced(DropZoneComponent::Data& data, int32_t subItemIndex);
    /// A bought upgrade the zone saved.
    void CargoUpgraded(DropZoneComponent::Data& data, int32_t upgradeIndex);

    const std::vector<std::unique_ptr<RoomIndexTracker>>& RoomTrackers() const {
        return _roomTrackers;
    }

private:
    explicit CargoTracker(const engine::Ref<BaseLevelPlayer<void>>& player);
    void Build(bool complete, engine::Any data);
    RoomIndexTracker* TrackerOf(const DropZoneComponent::Data& data) const;

    /// A path as the scratch set compares it: every negative sub-item is the root.
    using PathKey = std::pair<int32_t, int32_t>;
    std::set<PathKey> _helper;
    WeightedSelector _itemSelector;
    std::shared_ptr<RoomManager> _roomManager;
    CargoCounts _leftCargoCounts;
    std::vector<std::unique_ptr<RoomIndexTracker>> _roomTrackers;
    engine::Ref<BaseLevelPlayer<void>> _player;
    std::string _saveName;
    Listener _onBecameReady;
    bool _firstTimePlay = false;
    bool _isDataReady = false;
};
