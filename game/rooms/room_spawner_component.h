// The rooms of a house. RoomSpawnerComponent places a room: a purchasable unit (rank 0 locked,
// rank 1 unlocked) whose object carries a RoomScript. A room's unlock price scales with the
// house's finance multiplier, and while unlocked it pays its income into its own money stack.
// Each room registers with the level's room manager, which knows which furniture zones lie in
// which room.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/array.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "idle/units/unit_spawner_component.h"

class CargoItem;
class RoomScript;

class RoomSpawnerComponent : public ComponentDefinition<RoomSpawnerComponent> {
public:
    /// One furniture piece: the key of a drop zone component and -1 (any negative value) for its
    /// root item, else the sub-item index.
    struct ItemPath {
        int32_t componentId = 0;
        int32_t subItemId = -1;

        bool operator==(const ItemPath& other) const {
            return componentId == other.componentId && subItemId == other.subItemId;
        }

        REFLECT_STRUCT(RoomSpawnerComponent::ItemPath, componentId, subItemId)
    };

    /// Answers whether the room still expects a furniture piece (the cargo tracker's record).
    class IDataManager {
    public:
        virtual ~IDataManager() = default;
        virtual bool CanTakeCargo(const engine::Ref<CargoItem>& cargo) = 0;
    };

    class Data : public UnitSpawnerComponent::Data {
    public:
        /// Furniture of this room delivered first, in this order.
        engine::Array<ItemPath> itemOrder = nullptr;
        /// Local position of the unlock and upgrade panels.
        engine::Vector3 costLocation{0.0f, 0.02f, 5.0f};
        /// The panels get a half turn about their forward axis.
        bool reverseTexts = false;
        /// Width (local x) and depth (local z) of the room, centred on its pose.
        engine::Vector2 size{7.0f, 7.0f};
        std::string name;
        /// Factor on the prices of the room's upgrade levels.
        float upgradeCostMultiplayer = 1.0f;

        /// Runs the unit's start, then (with a RoomScript on the placed object) scales the
        /// unlock price, sets the room up and registers it with the room manager.
        void Start(const InitArgs& initData) override;

        /// Rank above 0.
        bool IsUnlocked() const { return Rank() > 0; }
        /// The placed room's behaviour; none before the start or without one.
        const engine::Ref<RoomScript>& Room() const { return _roomScript; }
        /// Set by the cargo tracker; it must outlive its use by the room.
        IDataManager* DataManager() const { return _dataManager; }
        void SetDataManager(IDataManager* manager) { _dataManager = manager; }
        /// The data manager's answer; false without one.
        bool CanTakeCargo(const engine::Ref<CargoItem>& cargo) const;
        /// The room's furniture income changed: its base income becomes `income`.
        void UpdateIncome(int32_t income);
        /// The money lying on the room's stack and the income per second; 0 without a room
        /// behaviour.
        void GetCashState(int32_t& totalCash, float& cashPerSecond) const;
        /// The unlock price (rank 1's cost override) scaled by a finance multiplier `m`: each
        /// count becomes count x (1 + round(m - 1)), halves to even.
        void ScaleUnlockPrice(float m);

        LEVEL_COMPONENT(RoomSpawnerComponent, UnitSpawnerComponent::Data, itemOrder, costLocation,
                        reverseTexts, size, name, upgradeCostMultiplayer)

    private:
        engine::Ref<RoomScript> _roomScript;
        IDataManager* _dataManager = nullptr;
    };
};
