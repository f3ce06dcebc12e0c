// The house camera and the joystick steering, and the small tutorials of a house's first play:
// the camera watches the cargo man until his first drop, shows the room that needs the first
// opened item until the camera has been still for a while, and on the first house an arrow leads
// from the box area to the drop zone and to the room's money. The once-ever hints are saved as
// flags under "ob_tutorials".
#pragma once
#include <cstdint>
#include <memory>

#include "engine/math/vector.h"
#include "foundation/timing/routine_manager.h"
#include "game/director/game_component_idle_shopping.h"
#include "game/dropzones/drop_zone_component.h"

class BoxControlScript;
class CargoItem;
class CargoMan;
class RoomScript;

/// How long the camera has been still.
struct GameComponentIdleShopping::Data::CameraStabilizationTracked {
    engine::Vector3 _cameraPos;
    /// Game time at which the camera was found still; negative: not yet.
    float _cameraStabilizedTime = -1.0f;

    /// Not still yet; remembers the camera's current position.
    void StartTracking(const BasicCameraComponent::Data& camera);
    /// After the first 0.1 s, the first frame that moved the camera by less than a squared
    /// 1e-5 marks it still; `stableTime` is the time since then, -1 while not still.
    void UpdateTracking(const BasicCameraComponent::Data& camera, float passedTime,
                        float& stableTime);
};

class GameComponentIdleShopping::Data::CameraAndControlsManager
    : public std::enable_shared_from_this<CameraAndControlsManager> {
public:
    class FirstArrowTutorialHandler;

    /// The saved once-ever hints.
    static constexpr const char* c_tutorialsKey = "ob_tutorials";
    /// Seconds from the delayed start to the first camera routine.
    static constexpr float c_openingDelay = 0.15f;
    /// Seconds the camera must stay still before the room show ends.
    static constexpr float c_roomShowStillTime = 1.2f;

    /// Reads the saved hint flags.
    explicit CameraAndControlsManager(Data& data);

    /// Schedules the first camera routine after the opening delay.
    void HandleOpening();
    /// The opening: listens to the cargo man and the player and, on a first play, starts the
    /// cargo-man watch (and on the first house the arrow tutorial), else the standard routine.
    void HandleOpening(bool complete, engine::Any data);
    /// True when the arrow tutorial was skipped in this visit or has finished.
    bool IsArrowTutorialFinished() const;
    /// Adds `t` and saves the flags; false when a flag of it was already set.
    [[nodiscard]] bool TryAddTutorialType(TutorialType t);
    void SetCameraOffset(int32_t cargoItemCount, float offsetMultiplication);

    void StartStandartRoutine(bool complete, engine::Any data);
    void StandartUpdate(float time, const engine::Any& data);
    void CargoManTutorialUpdate(float time, const engine::Any& data);
    void OnCargoManTutorialEnded(bool complete, engine::Any data);
    void RoomDisplayUpdate(float time, const engine::Any& data);
    /// Stops the camera routine and the player and, after `seconds`, shows `room` until the
    /// camera has been still for 1.2 s; the player walks again when the show ends.
    void DoRoomAnimation(const engine::Ref<RoomScript>& room, float seconds);

    void OnBoxesDropped(engine::Ref<CargoMan> man);
    void OnEnterRightRoom(engine::Ref<CharacterController> chr, engine::Ref<RoomScript> room);
    void OnItemPlaced(engine::Ref<CharacterController> chr);
    void OnCargoOpen(engine::Ref<CharacterController> chr);

    /// The box the character holds before opening it: a box under its transform.
    static engine::Ref<BoxControlScript> HeldBox(const CharacterController& chr);
    /// The furniture item the character holds after opening a box: an item under its transform.
    static engine::Ref<CargoItem> HeldItem(const CharacterController& chr);

    TutorialType DisplayedTutorials() const { return _displayedTutorials; }
    bool IsCargoManTutorialRunning() const { return _isCagromanTutorialRunning; }
    const engine::Ref<RoomScript>& RoomToDisplay() const { return _roomToDisplay; }
    /// Which camera routine runs.
    enum class Phase { Opening, CargoManWatch, RoomShow, Standard };
    Phase CurrentPhase() const { return _phase; }
    float OffsetY() const { return offsetY; }
    const std::shared_ptr<FirstArrowTutorialHandler>& ArrowTutorial() const {
        return _firstArrowTutorial;
    }

private:
    using Self = CameraAndControlsManager;
    template <class D, class M>
    D Bind(M method) {
        return D::BindWeak(shared_from_this(), method);
    }
    void StartRoomDisplay(bool complete, engine::Any data);
    void OnRoomDisplayEnded(bool complete, engine::Any data);
    void SetBoxAreaTutorial(bool active) const;

    TutorialType _displayedTutorials = TutorialType::None;
    RoutineManager::Routine _currentRoutine;
    Data* _data;
    bool _isCagromanTutorialRunning = false;
    CameraStabilizationTracked _cameraStabilizationTracker;
    engine::Ref<RoomScript> _roomToDisplay;
    float offsetY = 0.0f;
    std::shared_ptr<FirstArrowTutorialHandler> _firstArrowTutorial;
    bool _arroTutorialSkipped = false;
    Phase _phase = Phase::Opening;
    /// The room show holds one walk-stop request of the player.
    bool _walkStopHeld = false;
    engine::Ref<CargoMan> _cargoMan;
};

/// The first house's guide: box area, then the drop zone of the box's item, then the room's money.
class GameComponentIdleShopping::Data::CameraAndControlsManager::FirstArrowTutorialHandler
    : public std::enable_shared_from_this<FirstArrowTutorialHandler> {
public:
    enum class State {
        None = 0,
        DropZone = 1,
        CarryingBox = 2,
        GoingToDrop = 3,
        WaitingForMoney = 4
    };

    explicit FirstArrowTutorialHandler(Data& data);
    /// Starts the endless routine of the tutorial.
    void Begin();
    /// True once the tutorial's routine has ended.
    bool IsFinished() const { return _routine.IsFinished(); }
    /// One frame of the tutorial.
    void Update(float time, const engine::Any& data);
    State CurrentState() const { return _state; }
    const std::shared_ptr<DropZoneComponent::Data>& TargetZone() const { return _targetZone; }

private:
    void Finish();
    /// The level's drop zone that takes `item`, or none.
    std::shared_ptr<DropZoneComponent::Data> AcceptingZone(
        const engine::Ref<CargoItem>& item) const;
    engine::Vector3 IncomePosition() const;
    int32_t IncomeStackMoney() const;

    State _state = State::None;
    RoutineManager::Routine _routine;
    Data* _data;
    std::shared_ptr<DropZoneComponent::Data> _targetZone;
    int32_t _currentCharacterMoney = 0;
    engine::Ref<RoomScript> _targetRoom;
};
