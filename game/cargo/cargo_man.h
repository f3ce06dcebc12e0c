// CargoMan: the automated carrier of a house. Whenever the box areas need boxes and the house
// still expects furniture he has not brought, he walks to the truck, takes a load, walks to the
// area of each box's type, throws the boxes in, walks back and checks again. Normal boxes come
// while normal furniture is undelivered; a prime box comes first after a remote delay, then at
// most once per remote cooldown, and only while not every undelivered prime piece waits for a
// locked room. The cargo supply starts him once he stands on the navigation mesh.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/delegate.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "foundation/timing/routine_manager.h"
#include "game/cargo/box_drop_zone.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/cargo/cargo_tracker.h"
#include "idle/navigation/base_navigation_character.h"
#include "idle/stacks/base_item_stack.h"

class CargoMan : public BaseNavigationCharacter {
public:
    class TakeCargoAction;
    class DropCargosAction;

    /// The stack on the man that holds the carried boxes.
    engine::Ref<BaseItemStack> stack;
    int32_t maxNormalCargoCountInDropZone = 8;
    int32_t maxPrimeCargoCountInDropZone = 2;
    int32_t maxNormalCarryCount = 4;
    /// Distance to the area at which he stops and throws.
    float dropZoneDistance = 4.0f;
    /// x: horizontal throw speed, y: vertical throw speed.
    engine::Vector2 dropVelocity{4.0f, 4.0f};
    /// Relative spread of the throw.
    float dropVelocityRandomness = 0.25f;
    /// Animator state of walking with a load.
    int32_t carryWalk = 0;
    /// Raised after each trip's throws.
    engine::Action<engine::Ref<CargoMan>> onBoxesDropped;

    /// Starts carrying: the first call takes the counts still to deliver, listens to the
    /// tracker and schedules the first prime box; later calls only take the new positions and
    /// try a trip, so that repeating the start adds nothing.
    void StartCarryLoop(const CargoStackComponent::BoxSpawner& boxSpawner,
                        const std::shared_ptr<CargoTracker>& cargoTracker,
                        const std::shared_ptr<BoxDropZone::Manager>& boxDropZones,
                        const engine::Vector3& waitingPosition,
                        const engine::Vector3& truckPosition);
    /// Queues a trip when not busy and boxes are needed.
    void TryStartLoop();
    /// The boxes of each type to take on the next trip.
    void UpdateCarryCounts();
    /// max(min(left - blocked, maxCarryCount, maxAtDropZone - boxes lying in the area), 0).
    int32_t CalculateRequiredCargoCount(CargoType type, int32_t maxCarryCount,
                                        int32_t maxAtDropZone, int32_t blockedCount) const;
    /// A prime box may be brought `delay` seconds of physics time from now.
    void MarkPrimeCargoAvailable(float delay);
    /// A box of `type` he brought went back unopened: its piece is to be brought again.
    void ReturnUndelivered(CargoType type);
    /// The velocity of the next throw.
    engine::Vector3 NextThrowVelocity() const;

    const CargoTracker::CargoCounts& LeftCounts() const { return _leftCounts; }
    CargoTracker::CargoCounts& MutableLeftCounts() { return _leftCounts; }
    const CargoTracker::CargoCounts& CarryCounts() const { return _carryCounts; }
    bool Busy() const { return _busy; }
    void SetBusy(bool busy) { _busy = busy; }
    bool PrimeCargoReady() const { return _primeCargoReady; }
    /// The tracker's level player; none before the start.
    engine::Ref<LevelPlayer> Player() const;
    int32_t TripCount() const { return _trips; }
    /// The boxes taken on the current (or last) trip.
    int32_t LastLoad() const { return _lastLoad; }
    /// Prime timers scheduled and not yet run out.
    int32_t PendingPrimeTimers() const { return _pendingPrimeTimers; }

private:
    void LeftCargoCountsChanged(CargoTracker* tracker);
    void CargoesDropped(BaseNavigationCharacter& character);
    void OnLoopFinish(BaseNavigationCharacter& character);
    void PrimeTimerDone(bool complete, engine::Any data);
    void TakeBox(CargoType type);

    CargoStackComponent::BoxSpawner _boxSpawner;
    std::weak_ptr<CargoTracker> _cargoTracker;
    std::shared_ptr<BoxDropZone::Manager> _boxDropZones;
    engine::Vector3 _waitingPosition;
    engine::Vector3 _truckPosition;
    float _primeCargoCooldown = 0.0f;
    bool _primeCargoReady = false;
    CargoTracker::CargoCounts _carryCounts;
    CargoTracker::CargoCounts _leftCounts;
    bool _busy = false;
    bool _loopStarted = false;
    int32_t _trips = 0;
    int32_t _lastLoad = 0;
    int32_t _pendingPrimeTimers = 0;
    CargoTracker::Listener::Handler _countsHandler;

    REFLECT_DERIVED(CargoMan, BaseNavigationCharacter, stack, maxNormalCargoCountInDropZone,
                    maxPrimeCargoCountInDropZone, maxNormalCarryCount, dropZoneDistance,
                    dropVelocity, dropVelocityRandomness, carryWalk)
};

/// Takes the trip's boxes at the truck, one a frame: normal ones first, then a prime one.
class CargoMan::TakeCargoAction : public BaseNavigationCharacter::IAction {
public:
    void Init(CargoMan& man) { _man = &man; }
    void Activated(BaseNavigationCharacter& character) override;
    bool Update(BaseNavigationCharacter& character) override;
    void Finished(BaseNavigationCharacter& character, FinishReason reason) override {}

private:
    CargoMan* _man = nullptr;
};

/// Walks to the area of each carried box in turn and throws the boxes in, one a frame.
class CargoMan::DropCargosAction : public BaseNavigationCharacter::IAction {
public:
    void Init(CargoMan& man) { _man = &man; }
    void Activated(BaseNavigationCharacter& character) override;
    bool Update(BaseNavigationCharacter& character) override;
    void Finished(BaseNavigationCharacter& character, FinishReason reason) override {}

private:
    /// Takes the first carried box and its area; false when none is left.
    bool NextBox();

    CargoMan* _man = nullptr;
    engine::Ref<BoxDropZone> _target;
    engine::Ref<BoxControlScript> _nextBoxToThrow;
    bool _throwMode = false;
};
