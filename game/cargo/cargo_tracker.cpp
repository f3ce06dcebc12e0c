/*
 * Keeps count, room by room and for the whole level, of the furniture still to be placed, the
 * upgrades bought and the income they bring, and chooses the next piece to deliver. Create only
 * schedules Build, which makes one room tracker per room, sums their counts and then reports
 * ready. Each room holds a pointer to its tracker and each zone its room, and this is the path by
 * which a later placement or upgrade finds the counts to change. Room and level counts must change
 * together, before listeners are told.
 */
#include "game/cargo/cargo_tracker.h"

#include "foundation/serialization/base_game_progress.h"
#include "game/cargo/cargo_level.h"
#include "game/rooms/room_manager.h"
#include "shell/context/base_level_player.h"

// ---- one room ---------------------------------------------------------------------------------

CargoTracker::RoomIndexTracker::RoomIndexTracker(
    CargoTracker& tracker, const LevelPlayer::ComponentMap& components,
    const std::shared_ptr<RoomSpawnerComponent::Data>& room,
    const engine::List<RoomManager::ComponentReference<DropZoneComponent::Data>>& zones,
    int32_t index)
    : Index(index), _room(room) {
    // The set belongs to the level tracker and is reused by every room, so it has to be emptied
    // first.
    std::set<PathKey>& seen = tracker._helper;
    seen.clear();
    // TrackerOf later reads this pointer back from the room, so the tracker must stay at its
    // address; Build holds each one in a unique_ptr for that.
    if (_room) _room->SetDataManager(this);
    // A valid path names a drop zone of the level and its root or one of its sub-items.
    const auto zoneOf = [&](int32_t componentId, int32_t subItem) {
        std::shared_ptr<BaseComponent> component;
        if (!components.TryGetValue(componentId, component))
            return std::shared_ptr<DropZoneComponent::Data>();
        auto zone = std::dynamic_pointer_cast<DropZoneComponent::Data>(component);
        if (zone && subItem >= zone->ChildItemCount()) zone = nullptr;
        return zone;
    };
    if (_room && !_room->itemOrder.IsNull()) {
        for (int32_t i = 0; i < _room->itemOrder.Length(); ++i) {
            const RoomSpawnerComponent::ItemPath& path = _room->itemOrder[i];
            // Every negative index becomes -1, the value under which the second pass looks for the
            // root.
            const int32_t sub = path.subItemId < 0 ? -1 : path.subItemId;
            if (const auto zone = zoneOf(path.componentId, sub)) {
                seen.insert({path.componentId, sub});
                AddPiece(zone, sub);
            }
        }
    }
    // Adds what the room's order did not name, root first and then sub-items. With an order naming
    // only sub-item 1 of zone 7, which has two sub-items, the list becomes sub-item 1, root,
    // sub-item 0.
    for (int32_t z = 0; z < zones.Count(); ++z) {
        const int32_t id = zones[z].id;
        const auto zone = zoneOf(id, -1);
        if (!zone) continue;
        if (!seen.contains({id, -1})) AddPiece(zone, -1);
        for (int32_t n = 0; n < zone->ChildItemCount(); ++n)
            if (!seen.contains({id, n})) AddPiece(zone, n);
        for (int32_t u = 0; u < zone->UpgradeCount(); ++u) {
            // Upgrades bought in earlier play count as current and add their income; locked ones
            // only raise the total.
            if (!zone->IsUpgradeUnlocked(u)) continue;
            int32_t cost = 0, income = 0;
            zone->GetUpgradeMoney(u, cost, income);
            ++CurrentUpgradeCount;
            _totalIncome += income;
        }
        TotalUpgradeCount += zone->UpgradeCount();
    }
    PushIncome();
}

void CargoTracker::RoomIndexTracker::AddPiece(const std::shared_ptr<DropZoneComponent::Data>& zone,
                                              int32_t subItem) {
    // Without the room on the zone, TrackerOf could not lead a later placement back to these
    // counts.
    zone->SetRoom(_room);
    const CargoType type = zone->CargoType();
    Item item{zone, subItem};
    if (item.IsUnlocked())
        _totalIncome += item.Income();
    else
        leftCounts.ModifyCount(type, 1);
    // Placed pieces are listed too, so totals do not shrink during play. The type is the zone's,
    // shared by its root and sub-items.
    _items[TypeIndex(type)].push_back(std::move(item));
}

void CargoTracker::RoomIndexTracker::PushIncome() {
    if (_room) _room->UpdateIncome(_totalIncome);
}

// The offset counts list positions from the stored front, and placed pieces push the position
// further on. For placed, open, placed, open, offset 0 moves the front to index 1 and returns that
// piece; offset 1 then skips index 2 and returns index 3, leaving the front at 1. A negative
// offset or the end of the list gives an empty item.
CargoTracker::Item CargoTracker::RoomIndexTracker::GetNextItem(CargoType type, int32_t offset) {
    const std::vector<Item>& items = _items[TypeIndex(type)];
    int32_t& stored = _nextIndexes[TypeIndex(type)];
    const auto count = static_cast<int32_t>(items.size());
    // The front moves past placed pieces for good; a look-ahead walks on a copy, so that no
    // unplaced piece before it is passed over for the rest of the play.
    int32_t n = stored;
    while (offset >= 0 && n + offset < count) {
        const Item& piece = items[n + offset];
        if (!piece.IsUnlocked()) return piece;
        ++n;
        if (offset == 0) stored = n;
    }
    return {};
}

bool CargoTracker::RoomIndexTracker::CanTakeCargo(const engine::Ref<CargoItem>& cargo) {
    if (!cargo) return false;
    const std::vector<Item>& items = _items[TypeIndex(cargo->Type())];
    // Everything before the stored front is already placed, so the search can start there.
    for (size_t i = _nextIndexes[TypeIndex(cargo->Type())]; i < items.size(); ++i)
        if (items[i].item->CanTakeCargo(cargo) && !items[i].IsUnlocked()) return true;
    return false;
}

void CargoTracker::RoomIndexTracker::Placed(DropZoneComponent::Data& data, int32_t subItemIndex) {
    // Expects one call per placement. The stored front is not moved here; GetNextItem passes the
    // piece later because its zone reports it as unlocked.
    leftCounts.ModifyCount(data.CargoType(), -1);
    _totalIncome += data.GetIncome(subItemIndex);
    PushIncome();
}

void CargoTracker::RoomIndexTracker::Upgraded(DropZoneComponent::Data& data, int32_t upgradeIndex) {
    ++CurrentUpgradeCount;
    int32_t cost = 0, income = 0;
    data.GetUpgradeMoney(upgradeIndex, cost, income);
    _totalIncome += income;
    PushIncome();
}

// ---- the level --------------------------------------------------------------------------------

std::shared_ptr<CargoTracker> CargoTracker::Create(const engine::Ref<BaseLevelPlayer<>>& player,
                                                   Listener::Handler onBecameReady) {
    // The build is scheduled here and not in the constructor, because the weak binding needs a
    // shared pointer that already owns the tracker. A tracker dropped before the step is not kept
    // alive by it.
    std::shared_ptr<CargoTracker> tracker(new CargoTracker(player));
    tracker->_onBecameReady += std::move(onBecameReady);
    player->FixedRoutineManager().DoAction(
        RoutineManager::RoutineFinish::BindWeak(tracker, &CargoTracker::Build));
    return tracker;
}

CargoTracker::CargoTracker(const engine::Ref<BaseLevelPlayer<>>& player)
    : _player(player), _saveName("cs_" + CargoLevel::Id(*player)) {
    const auto progress = CargoLevel::Progress(*player);
    // A missing entry reads as 1, a first play. The 0 is saved at once, so the next tracker of
    // this level reads false while this one keeps true. Without a progress store each play counts
    // as the first.
    _firstTimePlay = (progress ? progress->GetFloat(_saveName, 1.0f) : 1.0f) != 0.0f;
    if (_firstTimePlay && progress) {
        progress->SetFloat(_saveName, 0.0f);
        CargoLevel::Save(*player);
    }
    _roomManager = RoomManager::Get(player);
}

void CargoTracker::Build(bool complete, engine::Any) {
    // Leaving here means the tracker does not become ready and the waiting listeners are not
    // called.
    if (!complete || !_player || !_player->RootComponents) return;
    _roomTrackers.clear();
    _leftCargoCounts.ResetToZero();
    const engine::List<RoomManager::RoomContent>& rooms = _roomManager->Rooms();
    for (int32_t i = 0; i < rooms.Count(); ++i) {
        _roomTrackers.push_back(std::make_unique<RoomIndexTracker>(
            *this, *_player->RootComponents, rooms[i].room.value, rooms[i].items, i));
        _leftCargoCounts.Add(_roomTrackers.back()->leftCounts);
    }
    // Set before the listeners run, since they may ask IsDataReady. The exchange below empties the
    // list, so each is called once.
    _isDataReady = true;
    const Listener ready = std::exchange(_onBecameReady, {});
    ready.Invoke(this);
}

int32_t CargoTracker::GetTotalCargoCount(CargoType type) const {
    int32_t total = 0;
    for (const auto& room : _roomTrackers)
        total += static_cast<int32_t>(room->GetItems(type).size());
    return total;
}

int32_t CargoTracker::CurrentUpgradeCount() const {
    int32_t total = 0;
    for (const auto& room : _roomTrackers) total += room->CurrentUpgradeCount;
    return total;
}

int32_t CargoTracker::TotalUpgradeCount() const {
    int32_t total = 0;
    for (const auto& room : _roomTrackers) total += room->TotalUpgradeCount;
    return total;
}

int32_t CargoTracker::BlockedCount(CargoType type) const {
    int32_t total = 0;
    // Pieces without a room count as blocked, just like those in a locked room. With 5 pieces left
    // and 3 of them behind a locked door, 2 can be delivered now.
    for (const auto& room : _roomTrackers)
        if (!room->Room() || !room->Room()->IsUnlocked()) total += room->leftCounts[type];
    return total;
}

bool CargoTracker::HasAvailableSpace(CargoType type) const {
    for (const auto& room : _roomTrackers)
        if (room->Room() && room->Room()->IsUnlocked() && room->leftCounts[type] > 0) return true;
    return false;
}

void CargoTracker::CalculateCashProgress(int32_t& totalCash, float& cashPerSecond) const {
    totalCash = 0;
    cashPerSecond = 0.0f;
    for (const auto& room : _roomTrackers) {
        if (!room->Room()) continue;
        int32_t cash = 0;
        float perSecond = 0.0f;
        room->Room()->GetCashState(cash, perSecond);
        totalCash += cash;
        cashPerSecond += perSecond;
    }
}

bool CargoTracker::TrySelectNextItem(CargoType type, bool& root, Item& item, int32_t indexValue) {
    item = {};
    root = true;
    _itemSelector.Reset();
    for (const auto& room : _roomTrackers) {
        const bool unlocked = room->Room() && room->Room()->IsUnlocked();
        // Locked rooms get weight 0 instead of being left out, so that the chosen index is also
        // the index of the room. Rooms with 4, 3 and 2 pieces left, the middle one locked, give
        // the weights 4, 0 and 2.
        _itemSelector.AddWeight(unlocked ? static_cast<float>(room->leftCounts[type]) : 0.0f);
    }
    // Weights are whole counts, so one open piece already makes the total 1 and only an empty
    // choice falls below the limit. The caller then gets an empty item and root true.
    if (_itemSelector.TotalWeight() < 0.001f) return false;
    const int32_t chosen = _itemSelector.SelectNext();
    if (chosen < 0 || chosen >= static_cast<int32_t>(_roomTrackers.size())) return false;
    RoomIndexTracker& room = *_roomTrackers[chosen];
    // Called even for a look-ahead, to move the front past placed pieces first. For placed, open,
    // open with the front at 0, look-ahead 1 would otherwise return index 1, the piece that
    // look-ahead 0 gives; now it returns index 2.
    item = room.GetNextItem(type, 0);
    if (indexValue != 0) item = room.GetNextItem(type, indexValue);
    if (!item.item) {
        item = {};
        return false;
    }
    root = item.subItemIndex < 0;
    return true;
}

CargoTracker::RoomIndexTracker* CargoTracker::TrackerOf(const DropZoneComponent::Data& data) const {
    const auto room = data.Room();
    // Gives null for a zone without a room and for a room whose data manager is of another type or
    // not set.
    return room ? dynamic_cast<RoomIndexTracker*>(room->DataManager()) : nullptr;
}

void CargoTracker::CargoPlaced(DropZoneComponent::Data& data, int32_t subItemIndex) {
    // A zone outside every room was never counted.
    RoomIndexTracker* room = TrackerOf(data);
    if (!room) return;
    room->Placed(data, subItemIndex);
    // The level's sum is kept beside the room's count and must fall with it; listeners are told
    // last, so they read both new values.
    _leftCargoCounts.ModifyCount(data.CargoType(), -1);
    leftCountsChanged.Invoke(this);
}

void CargoTracker::CargoUpgraded(DropZoneComponent::Data& data, int32_t upgradeIndex) {
    // Listeners are told even when the zone has no room tracker, unlike in CargoPlaced.
    if (RoomIndexTracker* room = TrackerOf(data)) room->Upgraded(data, upgradeIndex);
    leftUpgradeCountsChanged.Invoke(this);
}
