// The level's room manager: every room in registration order, each with the furniture zones
// that lie inside it, and the zones that lie in no room. A zone belongs to the first registered
// room whose rectangle holds it; a zone that registered before its room moves to it when the
// room registers, and never moves again once in a room.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/list.h"
#include "engine/math/vector.h"
#include "game/dropzones/drop_zone_component.h"
#include "game/rooms/room_spawner_component.h"
#include "level/runtime/level_player.h"

class RoomManager {
public:
    /// The level-player extra of the manager.
    static constexpr const char* c_key = "ob_rm";

    /// A component and its start index.
    template <class T>
    struct ComponentReference {
        int32_t id = 0;
        std::shared_ptr<T> value;
    };
    /// A room (none for the zones outside every room) and its zones in registration order.
    struct RoomContent {
        ComponentReference<RoomSpawnerComponent::Data> room;
        engine::List<ComponentReference<DropZoneComponent::Data>> items;
    };

    /// The level's manager, made on first use.
    static std::shared_ptr<RoomManager> Get(const engine::Ref<LevelPlayer>& player);

    /// Appends `room` and takes into it, in their order, the zones of the null room it holds.
    void AddRoom(int32_t id, const std::shared_ptr<RoomSpawnerComponent::Data>& room);
    /// Files `zone` under the first room that holds its position, else under the null room.
    void AddItem(int32_t id, const std::shared_ptr<DropZoneComponent::Data>& zone);
    /// Whether `position` (in the level's frame) lies in the room's rectangle: lower edges
    /// included, upper edges excluded.
    static bool Contains(const RoomSpawnerComponent::Data& room, const engine::Vector3& position);
    /// The first registered room that holds `position`.
    [[nodiscard]] bool TryFindRoom(const engine::Vector3& position,
                                   std::shared_ptr<RoomSpawnerComponent::Data>& room) const;

    /// The real rooms, in registration order.
    const engine::List<RoomContent>& Rooms() const { return _rooms; }
    /// The zones that lie in no room.
    const RoomContent& NullRoom() const { return _nullRoom; }

private:
    engine::List<RoomContent> _rooms;
    RoomContent _nullRoom;
};
