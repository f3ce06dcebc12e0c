/*
 * Runs a character that carries boxes from a truck to the drop areas, trip after trip.
 * TryStartLoop works out a load and queues the walk to the truck, the taking, the throwing, a
 * report and the walk back, after which OnLoopFinish tries again. An idle man is also woken by
 * tracker changes, finished prime timers and returned pieces, and _busy keeps it to one trip at a
 * time. _leftCounts is his own tally of pieces still to bring, read from the tracker at the first
 * start, and _carryCounts is what remains to load on this trip.
 */
#include "game/cargo/cargo_man.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/transform.h"
#include "game/context/cargo_analytics.h"
#include "idle/items/item_pool.h"
#include "idle/navigation/navigation_actions.h"
#include "shell/context/base_level_player.h"

REFLECT_DEFINE(CargoMan)

// ---- the loop ---------------------------------------------------------------------------------

engine::Ref<LevelPlayer> CargoMan::Player() const {
    // The tracker is held weakly, so the player is gone as soon as the tracker is, and callers
    // must check for that.
    const auto tracker = _cargoTracker.lock();
    return tracker ? engine::Ref<LevelPlayer>(tracker->Player()) : engine::Ref<LevelPlayer>();
}

void CargoMan::StartCarryLoop(const CargoStackComponent::BoxSpawner& boxSpawner,
                              const std::shared_ptr<CargoTracker>& cargoTracker,
                              const std::shared_ptr<BoxDropZone::Manager>& boxDropZones,
                              const engine::Vector3& waitingPosition,
                              const engine::Vector3& truckPosition) {
    _boxSpawner = boxSpawner;
    _cargoTracker = cargoTracker;
    _boxDropZones = boxDropZones;
    _waitingPosition = waitingPosition;
    _truckPosition = truckPosition;
    // Later calls only replace the sources and positions above. Running this block again would
    // subscribe twice and overwrite the tally of pieces already taken.
    if (!_loopStarted && cargoTracker) {
        _loopStarted = true;
        _carryCounts = {};
        _leftCounts = {cargoTracker->GetLeftCargoCount(CargoType::Normal),
                       cargoTracker->GetLeftCargoCount(CargoType::Prime)};
        const engine::Ref<CargoMan> self(this);
        _countsHandler = [self](CargoTracker* tracker) {
            if (self) self->LeftCargoCountsChanged(tracker);
        };
        cargoTracker->leftCountsChanged += _countsHandler;
        float initialDelay = 0.0f;
        if (const auto player = cargoTracker->Player()) {
            if (const auto context = player->Context()) {
                const auto analytics = CargoAnalytics::Get(*context);
                _primeCargoCooldown = analytics->primeCargoCooldown.Value();
                initialDelay = analytics->initialPrimeCargoDelay.Value();
            }
        }
        MarkPrimeCargoAvailable(initialDelay);
    }
    TryStartLoop();
}

void CargoMan::TryStartLoop() {
    // A wake-up during a trip can be dropped, because OnLoopFinish tries again with the counts of
    // that moment.
    if (_busy) return;
    UpdateCarryCounts();
    if (_carryCounts.TotalCount() == 0) return;
    _busy = true;
    ClearActions();
    AddAction<MoveAction>()->Init(_truckPosition, {});
    AddAction<TakeCargoAction>()->Init(*this);
    AddAction<DropCargosAction>()->Init(*this);
    AddAction<CallAction>()->Init(CallAction::Callback::Bind(this, &CargoMan::CargoesDropped));
    AddAction<MoveAction>()->Init(_waitingPosition, {});
    AddAction<CallAction>()->Init(CallAction::Callback::Bind(this, &CargoMan::OnLoopFinish));
}

int32_t CargoMan::CalculateRequiredCargoCount(CargoType type, int32_t maxCarryCount,
                                              int32_t maxAtDropZone, int32_t blockedCount) const {
    const engine::Ref<BoxDropZone> area =
        _boxDropZones ? _boxDropZones->GetDropArea(type) : engine::Ref<BoxDropZone>();
    const int32_t lying = area ? area->BoxCount() : 0;
    // With 10 left, none blocked, a carry limit of 3 and room for 5 where 4 already lie, the
    // result is min(10, 3, 1) = 1. If 6 lie there the room is -1, and the outer max turns that
    // into 0.
    return std::max(
        std::min(std::min(_leftCounts[type] - blockedCount, maxCarryCount), maxAtDropZone - lying),
        0);
}

void CargoMan::UpdateCarryCounts() {
    _carryCounts.ResetToZero();
    _carryCounts.ModifyCount(CargoType::Normal,
                             CalculateRequiredCargoCount(CargoType::Normal, maxNormalCarryCount,
                                                         maxNormalCargoCountInDropZone, 0));
    if (!_primeCargoReady) return;
    const auto tracker = _cargoTracker.lock();
    const int32_t blocked = tracker ? tracker->BlockedCount(CargoType::Prime) : 0;
    const int32_t prime =
        CalculateRequiredCargoCount(CargoType::Prime, 1, maxPrimeCargoCountInDropZone, blocked);
    _carryCounts.ModifyCount(CargoType::Prime, prime);
    if (prime > 0) MarkPrimeCargoAvailable(_primeCargoCooldown);
}

void CargoMan::MarkPrimeCargoAvailable(float delay) {
    const auto player = Player();
    if (!player) return;
    const engine::Ref<CargoMan> self(this);
    // PrimeTimerDone takes this back whether or not the timer completed, so the count covers the
    // timers still outstanding.
    ++_pendingPrimeTimers;
    player->FixedRoutineManager().DoAction(
        [self](bool complete, engine::Any data) {
            if (self) self->PrimeTimerDone(complete, std::move(data));
        },
        delay);
}

void CargoMan::PrimeTimerDone(bool complete, engine::Any) {
    --_pendingPrimeTimers;
    if (!complete) return;
    _primeCargoReady = true;
    TryStartLoop();
}

void CargoMan::ReturnUndelivered(CargoType type) {
    // Gives back the one that TakeBox took off when the piece was loaded.
    _leftCounts.ModifyCount(type, 1);
    TryStartLoop();
}

void CargoMan::LeftCargoCountsChanged(CargoTracker*) { TryStartLoop(); }

void CargoMan::CargoesDropped(BaseNavigationCharacter&) {
    ++_trips;
    onBoxesDropped.Invoke(engine::Ref<CargoMan>(this));
}

void CargoMan::OnLoopFinish(BaseNavigationCharacter&) {
    _busy = false;
    TryStartLoop();
}

engine::Vector3 CargoMan::NextThrowVelocity() const {
    const float s = dropVelocityRandomness;
    const float r1 = engine::Random::Range(1.0f - s, 1.0f + s);
    const float r2 = engine::Random::Range(1.0f - s, 1.0f + s);
    const float r3 = engine::Random::Range(-s, s);
    const float h = dropVelocity.x * r1;
    const float v = dropVelocity.y * r2;
    const engine::Vector3 f = GetTransform()->Forward();
    const engine::Vector3 q = GetTransform()->Right();
    // Sideways drift is a share of the forward speed. With dropVelocity (4, 3), a randomness of
    // 0.1, r1 and r2 at 1 and r3 at 0.1, a level man throws 4 forward, 3 up and 0.4 to the right.
    // The forward vector's y is left out, so leaning forward adds no lift.
    return {f.x * h + q.x * h * r3, v + q.y * h * r3, f.z * h + q.z * h * r3};
}

void CargoMan::TakeBox(CargoType type) {
    // Both tallies drop before the box is known to fit; the failure branch below restores
    // _leftCounts.
    _carryCounts.ModifyCount(type, -1);
    _leftCounts.ModifyCount(type, -1);
    const auto player = Player();
    if (!player) return;
    const engine::Ref<engine::Transform> parent = player->GetTransform();
    // The box is parented to the player's transform, so the man's world position is converted to
    // that space.
    const engine::Ref<BoxControlScript> box = _boxSpawner.SpawnBox(
        type, parent, parent->InverseTransformPoint(GetTransform()->Position()));
    box->OnStartCarry();
    ++_lastLoad;
    if (!stack || !stack->AddItem(box->item)) {
        --_lastLoad;
        // A box that finds no room on the man goes back, and its piece comes on a later trip.
        ItemPool::Get(player)->Recycle(box->item);
        _leftCounts.ModifyCount(type, 1);
        // An empty load makes TakeCargoAction end at its next Update instead of spawning more
        // boxes for a full stack.
        _carryCounts.ResetToZero();
    }
}

// ---- actions ----------------------------------------------------------------------------------

void CargoMan::TakeCargoAction::Activated(BaseNavigationCharacter&) {
    _man->_lastLoad = 0;
    // The load is worked out afresh at the truck, since areas may have filled or emptied during
    // the walk.
    _man->UpdateCarryCounts();
    _man->animationModule->walkAnimation.SetAnimationOverride(_man->carryWalk);
}

bool CargoMan::TakeCargoAction::Update(BaseNavigationCharacter&) {
    // One box is taken per Update, normal ones first. A load of 2 normal and 1 prime returns true
    // three times and false on the fourth call, which ends the action.
    if (_man->_carryCounts[CargoType::Normal] > 0) {
        _man->TakeBox(CargoType::Normal);
        return true;
    }
    if (_man->_carryCounts[CargoType::Prime] > 0) {
        // Later loads hold no prime box until a timer sets this again.
        _man->_primeCargoReady = false;
        _man->TakeBox(CargoType::Prime);
        return true;
    }
    return false;
}

bool CargoMan::DropCargosAction::NextBox() {
    _nextBoxToThrow = {};
    _target = {};
    if (!_man->stack) return false;
    engine::Ref<Item> first;
    _man->stack->Items().ForEach([&](int32_t, const engine::Ref<Item>& item) {
        // ForEach visits the whole stack, so the test on first keeps the earliest item.
        if (!first && item) first = item;
    });
    if (!first) return false;
    _nextBoxToThrow = first->GetComponent<BoxControlScript>();
    if (!_nextBoxToThrow) return false;
    _target = _man->_boxDropZones ? _man->_boxDropZones->GetDropArea(_nextBoxToThrow->Type())
                                  : engine::Ref<BoxDropZone>();
    return static_cast<bool>(_target);
}

void CargoMan::DropCargosAction::Activated(BaseNavigationCharacter& character) {
    _throwMode = false;
    if (NextBox()) character.moveModule->Navigate(_target->GetTransform()->Position());
}

bool CargoMan::DropCargosAction::Update(BaseNavigationCharacter& character) {
    // NextBox leaves one of these empty when the stack has run out or no area exists, and the
    // normal walk comes back before the action ends.
    if (!_nextBoxToThrow || !_target) {
        _man->animationModule->walkAnimation.ClearOverride();
        return false;
    }
    const engine::Vector3 at = character.GetTransform()->Position();
    if (!_throwMode) {
        const float limit = _man->dropZoneDistance;
        // Squared lengths are compared, which spares a square root: a dropZoneDistance of 2 is
        // tested against 4.
        if ((_target->GetTransform()->Position() - at).SqrMagnitude() <= limit * limit) {
            character.moveModule->StopNavigating();
            _throwMode = true;
        }
        return true;
    }
    // The box joins the area only after it has left the stack, so it is not counted in both
    // places.
    if (_man->stack->RemoveItem(_nextBoxToThrow->item)) {
        _nextBoxToThrow->OnRelease(_man->NextThrowVelocity());
        _target->AddBox(_nextBoxToThrow);
    }
    const engine::Ref<BoxDropZone> previous = _target;
    // Another box for the same area is thrown from the same spot at the next Update. A different
    // area ends throw mode and sends the man walking first.
    if (NextBox() && _target != previous) {
        _throwMode = false;
        character.moveModule->Navigate(_target->GetTransform()->Position());
    }
    return true;
}
