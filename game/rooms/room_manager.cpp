/*
 * Sorts furniture zones into rooms by position, whichever of the two registers first. AddItem
 * files a zone under a room already known or parks it in `_nullRoom`; AddRoom later collects the
 * parked zones it holds. Filing and TryFindRoom share the Contains test and the registration
 * order, so they agree where rooms overlap, as long as nothing has moved.
 */
#include "game/rooms/room_manager.h"

#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "game/cargo/cargo_level.h"

std::shared_ptr<RoomManager> RoomManager::Get(const engine::Ref<LevelPlayer>& player) {
    return CargoLevel::SharedExtra<RoomManager>(player, c_key,
                                                [] { return std::make_shared<RoomManager>(); });
}

void RoomManager::AddRoom(int32_t id, const std::shared_ptr<RoomSpawnerComponent::Data>& room) {
    RoomContent content;
    content.room = {id, room};
    // The index stays put after a removal because the next zone slides into its slot. The zone is
    // copied before RemoveAt, since `zone` refers into the list being changed.
    for (int32_t i = 0; i < _nullRoom.items.Count();) {
        const auto& zone = _nullRoom.items[i];
        if (zone.value && Contains(*room, zone.value->position)) {
            content.items.Add(zone);
            _nullRoom.items.RemoveAt(i);
        } else {
            ++i;
        }
    }
    _rooms.Add(std::move(content));
}

void RoomManager::AddItem(int32_t id, const std::shared_ptr<DropZoneComponent::Data>& zone) {
    for (int32_t i = 0; i < _rooms.Count(); ++i) {
        if (_rooms[i].room.value && Contains(*_rooms[i].room.value, zone->position)) {
            _rooms[i].items.Add({id, zone});
            return;
        }
    }
    _nullRoom.items.Add({id, zone});
}

bool RoomManager::Contains(const RoomSpawnerComponent::Data& room,
                           const engine::Vector3& position) {
    // Undoing the room's rotation lets a turned room be tested as an upright rectangle. `size.y`
    // runs along local z, and height is ignored. A 4 by 6 room spans x from -2 up to but not
    // including 2, so a zone on an edge shared by two aligned rooms falls in just one.
    const engine::Vector3 local =
        engine::Quaternion::Inverse(room.Rotation()) * (position - room.position);
    const float left = -room.size.x * 0.5f;
    const float bottom = -room.size.y * 0.5f;
    return local.x >= left && local.x < left + room.size.x && local.z >= bottom &&
           local.z < bottom + room.size.y;
}

bool RoomManager::TryFindRoom(const engine::Vector3& position,
                              std::shared_ptr<RoomSpawnerComponent::Data>& room) const {
    for (int32_t i = 0; i < _rooms.Count(); ++i) {
        if (_rooms[i].room.value && Contains(*_rooms[i].room.value, position)) {
            room = _rooms[i].room.value;
            return true;
        }
    }
    room = nullptr;
    return false;
}
