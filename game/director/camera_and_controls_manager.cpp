/*
 * Runs a level's camera, walking input and tutorials as a chain of routines, the current one held
 * in _currentRoutine. After an opening delay comes either the cargo man watch, on a first play, or
 * the standard routine; opening the box leads to a room show, which returns to the standard
 * routine. Input reaches the character only from StandartUpdate. Events of the character and the
 * cargo man move the chain on, and their handlers unsubscribe when they run. The arrow tutorial is
 * a separate state machine with its own routine beside this chain.
 */
#include "game/director/camera_and_controls_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/cargo/box_control_script.h"
#include "game/cargo/box_drop_zone.h"
#include "game/cargo/cargo_item.h"
#include "game/cargo/cargo_level.h"
#include "game/cargo/cargo_man.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"
#include "game/rooms/income_updater.h"
#include "game/rooms/room_manager.h"
#include "game/rooms/room_script.h"
#include "game/rooms/room_spawner_component.h"
#include "idle/stacks/money_item_stack.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"

using DirectorCameras = GameComponentIdleShopping::Data::CameraAndControlsManager;
using DirectorTracked = GameComponentIdleShopping::Data::CameraStabilizationTracked;
using DirectorTutorialType = GameComponentIdleShopping::Data::TutorialType;
using DirectorCharacterHandler = CharacterController::CharacterEvent::Handler;
using DirectorRoomHandler = CharacterController::RoomEvent::Handler;
using DirectorDropHandler = engine::Action<engine::Ref<CargoMan>>::Handler;

namespace {

/// Aims `camera` at `point` with `rotation`.
void DirectorAim(BasicCameraComponent::Data* camera, const engine::Vector3& point,
                 const engine::Quaternion& rotation) {
    if (camera) camera->SetTarget(engine::Pose(point, rotation), true);
}

/// The rotation the camera keeps while it is aimed at another point: the one every aim of the
/// director uses. The camera's own rotation already holds its offset, so aiming with it would turn
/// the camera by the offset again on every frame.
engine::Quaternion DirectorCameraRotation(const BasicCameraComponent::Data&) {
    return engine::Quaternion::Identity;
}

}  // namespace

// ---- camera stillness -------------------------------------------------------------------------

void DirectorTracked::StartTracking(const BasicCameraComponent::Data& camera) {
    // A negative time marks the camera as not yet still; UpdateTracking replaces it with the
    // moment stillness was found.
    _cameraStabilizedTime = -1.0f;
    _cameraPos = camera.CurrentCameraPose().position;
}

void DirectorTracked::UpdateTracking(const BasicCameraComponent::Data& camera, float passedTime,
                                     float& stableTime) {
    const engine::Vector3 position = camera.CurrentCameraPose().position;
    const float now = engine::Time::TimeSeconds();
    if (_cameraStabilizedTime < 0.0f) {
        // Stillness is judged between two successive calls: a squared move below 1e-5 is a step of
        // about 0.003 units. The first 0.1 of passedTime is left out, so a camera that has yet to
        // set off is not taken for one that has arrived. The call that finds it still reports -1.
        if (passedTime > 0.1f && (position - _cameraPos).SqrMagnitude() < 1e-5f)
            _cameraStabilizedTime = now;
        stableTime = -1.0f;
    } else {
        // Later movement does not clear the stamp, so the time keeps growing until StartTracking
        // resets it.
        stableTime = now - _cameraStabilizedTime;
    }
    _cameraPos = position;
}

// ---- camera and controls ----------------------------------------------------------------------

DirectorCameras::CameraAndControlsManager(Data& data) : _data(&data) {
    // The tutorials already shown come back from the level's progress as bit flags, or as 0 when
    // there is no progress.
    const auto progress = CargoLevel::Progress(*data.Player());
    _displayedTutorials =
        static_cast<DirectorTutorialType>(progress ? progress->GetInt(c_tutorialsKey, 0) : 0);
}

void DirectorCameras::HandleOpening() {
    _phase = Phase::Opening;
    // The cast picks the two-argument overload, since both functions share one name.
    _currentRoutine = _data->Player()->RoutineManager().DoAction(
        Bind<RoutineManager::RoutineFinish>(
            static_cast<void (Self::*)(bool, engine::Any)>(&Self::HandleOpening)),
        c_openingDelay);
}

void DirectorCameras::HandleOpening(bool complete, engine::Any) {
    // An interrupted delay ends here, with no handler bound and no routine started.
    if (!complete) return;
    const auto& player = _data->Player();
    const auto& character = _data->GetController();
    const auto supply = CargoStackComponent::Get(player);
    _cargoMan = supply ? supply->GetCargoMan() : nullptr;
    if (_cargoMan) _cargoMan->onBoxesDropped += Bind<DirectorDropHandler>(&Self::OnBoxesDropped);
    character->onEnterRightRoom += Bind<DirectorRoomHandler>(&Self::OnEnterRightRoom);
    character->onItemPlaced += Bind<DirectorCharacterHandler>(&Self::OnItemPlaced);
    if (supply && supply->FirstTimePlay()) {
        character->onBoxOpened += Bind<DirectorCharacterHandler>(&Self::OnCargoOpen);
        SetBoxAreaTutorial(true);
        _isCagromanTutorialRunning = true;
        _phase = Phase::CargoManWatch;
        // CargoManTutorialUpdate does not end the watch itself. It ends from outside, when the
        // boxes drop or when the player opens a box and DoRoomAnimation takes over.
        _currentRoutine = player->RoutineManager().DoRoutine(
            Bind<RoutineManager::RoutineUpdate>(&Self::CargoManTutorialUpdate), -1.0f,
            Bind<RoutineManager::RoutineFinish>(&Self::OnCargoManTutorialEnded));
        const auto context = player->Context();
        const auto flow = context ? context->MenuManager() : nullptr;
        int32_t index = -1;
        // Only linear index 0 gets the arrow; a first play of index 1 has the cargo man watch
        // without it.
        if (flow && flow->TryGetLastOpenedLinearIndex(index) && index == 0) {
            _firstArrowTutorial = std::make_shared<FirstArrowTutorialHandler>(*_data);
            _firstArrowTutorial->Begin();
        }
    } else {
        StartStandartRoutine(true, {});
    }
    // Without this flag IsArrowTutorialFinished would stay false for good in a level that has no
    // arrow, as there is no handler to ask.
    if (!_firstArrowTutorial) _arroTutorialSkipped = true;
}

bool DirectorCameras::IsArrowTutorialFinished() const {
    if (_arroTutorialSkipped) return true;
    return _firstArrowTutorial && _firstArrowTutorial->IsFinished();
}

// Answers true only when the flag is new. With 1 stored, type 2 gives 1 | 2 = 3, which is saved at
// once; asking for 2 again finds 3 & 2 non-zero and answers false. Without progress the flag is
// still kept in this object, but not saved.
bool DirectorCameras::TryAddTutorialType(TutorialType t) {
    const auto flags = static_cast<int32_t>(_displayedTutorials);
    if ((flags & static_cast<int32_t>(t)) != 0) return false;
    _displayedTutorials = static_cast<DirectorTutorialType>(flags | static_cast<int32_t>(t));
    if (const auto progress = CargoLevel::Progress(*_data->Player())) {
        progress->SetInt(c_tutorialsKey, static_cast<int32_t>(_displayedTutorials));
        CargoLevel::Save(*_data->Player());
    }
    return true;
}

void DirectorCameras::SetCameraOffset(int32_t cargoItemCount, float offsetMultiplication) {
    // Replaces the earlier height instead of adding to it: 3 items at 0.5 raise the aim point by
    // 1.5 units. Only StandartUpdate uses it, not the aims at the cargo man or a room.
    offsetY = static_cast<float>(cargoItemCount) * offsetMultiplication;
}

void DirectorCameras::SetBoxAreaTutorial(bool active) const {
    if (const auto area =
            BoxDropZone::Manager::Get(_data->Player())->GetDropArea(CargoType::Normal))
        area->SetCargoAreaTutorialActive(active);
}

// Has the shape of a routine's finish, though the callers here run it directly with true; false
// does nothing.
void DirectorCameras::StartStandartRoutine(bool complete, engine::Any) {
    if (!complete) return;
    // The old routine has to stop before its handle is overwritten, or it would go on aiming the
    // camera beside the new one.
    _currentRoutine.Stop();
    _phase = Phase::Standard;
    _currentRoutine = _data->Player()->RoutineManager().DoRoutine(
        Bind<RoutineManager::RoutineUpdate>(&Self::StandartUpdate), -1.0f);
}

void DirectorCameras::StandartUpdate(float, const engine::Any&) {
    const auto& character = _data->GetController();
    if (!character) return;
    engine::Vector2 axis = _data->Controls() ? _data->Controls()->Axis() : engine::Vector2::Zero;
    // Brings every push of the stick to length 1, so (0.3, 0.4) becomes (0.6, 0.8) and a half push
    // gives the same input as a full one. Zero is left alone because it has no direction.
    if (axis.Magnitude() > 0.0f) axis = axis.Normalized();
    const auto& camera = _data->Camera();
    DirectorAim(camera.get(), character->GetTransform()->Position() + engine::Vector3::Up * offsetY,
                engine::Quaternion::Identity);
    const auto view = camera && camera->CameraToUpdate() ? camera->CameraToUpdate()->GetTransform()
                                                         : engine::Ref<engine::Transform>();
    // Makes the stick relative to the view: the axis is laid on x and z and turned by the camera's
    // flattened rotation. Without a camera the identity leaves it on the world axes.
    const engine::Quaternion flat = ACameraComponentData::FlattenRotation(
        view ? view->Rotation() : engine::Quaternion::Identity);
    character->SetInput(flat * engine::Vector3(axis.x, 0.0f, axis.y));
}

void DirectorCameras::CargoManTutorialUpdate(float, const engine::Any&) {
    const auto& camera = _data->Camera();
    if (!camera || !_cargoMan) return;
    DirectorAim(camera.get(), _cargoMan->GetTransform()->Position(),
                DirectorCameraRotation(*camera));
}

void DirectorCameras::OnCargoManTutorialEnded(bool complete, engine::Any) {
    _isCagromanTutorialRunning = false;
    // When StartStandartRoutine itself stops the watch, a finish reported with false must not
    // start the standard routine a second time.
    if (complete) StartStandartRoutine(true, {});
}

void DirectorCameras::OnBoxesDropped(engine::Ref<CargoMan> man) {
    if (man) man->onBoxesDropped -= Bind<DirectorDropHandler>(&Self::OnBoxesDropped);
    // The flag limits this to a running watch, so boxes dropped at another time do not replace the
    // current routine.
    if (_isCagromanTutorialRunning) StartStandartRoutine(true, {});
}

// Runs for the first opened box: it ends the box area hint and shows the player a room for the
// piece in hand. With no fitting room the current routine simply goes on.
void DirectorCameras::OnCargoOpen(engine::Ref<CharacterController> chr) {
    if (!chr) return;
    chr->onBoxOpened -= Bind<DirectorCharacterHandler>(&Self::OnCargoOpen);
    SetBoxAreaTutorial(false);
    const engine::Ref<CargoItem> item = HeldItem(*chr);
    for (const auto& content : RoomManager::Get(_data->Player())->Rooms()) {
        const auto& room = content.room.value;
        // The first room in the manager's order that is unlocked, takes the item and has an
        // instance wins; a later match is not looked at.
        if (!room || !room->IsUnlocked() || !room->CanTakeCargo(item) || !room->Room()) continue;
        DoRoomAnimation(room->Room(), 1.0f);
        return;
    }
}

void DirectorCameras::DoRoomAnimation(const engine::Ref<RoomScript>& room, float seconds) {
    // Stopped before anything else is set up, because the finish of an earlier show can give the
    // walking back, and the new stop below has to come after that.
    _currentRoutine.Stop();
    const auto& camera = _data->Camera();
    // Records the position before the wait, and the first RoomDisplayUpdate compares with it.
    if (camera) _cameraStabilizationTracker.StartTracking(*camera);
    _roomToDisplay = room;
    // _walkStopHeld pairs each StopWalking with one StartWalking: a show that begins while the
    // stop is still held does not stop the character again.
    if (const auto& character = _data->GetController(); character && !_walkStopHeld) {
        character->StopWalking();
        _walkStopHeld = true;
    }
    _phase = Phase::RoomShow;
    // Nothing aims the camera during this wait, so it keeps its last target until
    // StartRoomDisplay.
    _currentRoutine = _data->Player()->RoutineManager().DoAction(
        Bind<RoutineManager::RoutineFinish>(&Self::StartRoomDisplay), seconds);
}

void DirectorCameras::StartRoomDisplay(bool complete, engine::Any) {
    // An interrupted wait never reaches the display routine, whose finish would return the
    // walking, so that finish is called by hand.
    if (!complete) {
        OnRoomDisplayEnded(false, {});
        return;
    }
    // Aimed at once, so that the camera is on its way before the first stillness check: a
    // first check a whole frame later would otherwise find the camera still where it waited.
    const auto& camera = _data->Camera();
    if (camera && _roomToDisplay)
        DirectorAim(camera.get(), _roomToDisplay->GetTransform()->Position(),
                    DirectorCameraRotation(*camera));
    _currentRoutine = _data->Player()->RoutineManager().DoRoutine(
        Bind<RoutineManager::RoutineUpdate>(&Self::RoomDisplayUpdate), -1.0f,
        Bind<RoutineManager::RoutineFinish>(&Self::OnRoomDisplayEnded));
}

void DirectorCameras::RoomDisplayUpdate(float time, const engine::Any&) {
    const auto& camera = _data->Camera();
    float stable = -1.0f;
    if (camera) _cameraStabilizationTracker.UpdateTracking(*camera, time, stable);
    // The room stays the target until the camera has been still for c_roomShowStillTime; stable is
    // -1 before that, which keeps the show going. A missing camera or room fails the test at once,
    // so the show cannot wait forever.
    if (camera && _roomToDisplay && stable < c_roomShowStillTime) {
        DirectorAim(camera.get(), _roomToDisplay->GetTransform()->Position(),
                    DirectorCameraRotation(*camera));
        return;
    }
    // The show ends by being stopped inside StartStandartRoutine; returning the walking is left to
    // OnRoomDisplayEnded, the finish of the stopped routine.
    StartStandartRoutine(true, {});
}

void DirectorCameras::OnRoomDisplayEnded(bool, engine::Any) {
    // However the show ends, the player gets back the walking it took.
    if (!_walkStopHeld) return;
    _walkStopHeld = false;
    if (const auto& character = _data->GetController()) character->StartWalking();
}

void DirectorCameras::OnEnterRightRoom(engine::Ref<CharacterController> chr,
                                       engine::Ref<RoomScript>) {
    if (!chr) return;
    chr->onEnterRightRoom -= Bind<DirectorRoomHandler>(&Self::OnEnterRightRoom);
    // The handler is already removed at this point, so a level whose progress holds the flag drops
    // out here once and is not asked again.
    if (!TryAddTutorialType(DirectorTutorialType::RightRoomEntered)) return;
    const engine::Ref<CargoItem> item = HeldItem(*chr);
    chr->findDropAreaText.SetEnabled(true, item ? item->optionalTutorialName : std::string());
}

void DirectorCameras::OnItemPlaced(engine::Ref<CharacterController> chr) {
    if (!chr) return;
    chr->onItemPlaced -= Bind<DirectorCharacterHandler>(&Self::OnItemPlaced);
    // The first placed item hides the text whether or not OnEnterRightRoom ever showed it.
    chr->findDropAreaText.SetEnabled(false, std::string());
}

engine::Ref<BoxControlScript> DirectorCameras::HeldBox(const CharacterController& chr) {
    return chr.carryManager ? chr.carryManager->Box() : engine::Ref<BoxControlScript>();
}

engine::Ref<CargoItem> DirectorCameras::HeldItem(const CharacterController& chr) {
    return chr.carryManager ? chr.carryManager->CurrentItem() : engine::Ref<CargoItem>();
}

// ---- arrow tutorial ---------------------------------------------------------------------------

using DirectorArrow = DirectorCameras::FirstArrowTutorialHandler;

DirectorArrow::FirstArrowTutorialHandler(Data& data) : _data(&data) {}

void DirectorArrow::Begin() {
    _state = State::None;
    // The weak binding keeps the routine from owning this handler. shared_from_this needs an
    // existing shared_ptr owner, so Begin has to follow make_shared and cannot run from the
    // constructor.
    _routine = _data->Player()->RoutineManager().DoRoutine(
        RoutineManager::RoutineUpdate::BindWeak(shared_from_this(), &DirectorArrow::Update), -1.0f);
}

// Leaves _state as it is, since stopping the routine is what ends the updates.
void DirectorArrow::Finish() {
    if (const auto& character = _data->GetController()) character->arrowModule->Stop();
    _routine.Stop();
}

// Walks the player's root components in their stored order and returns the first drop zone that
// takes the item, or null when there is none.
std::shared_ptr<DropZoneComponent::Data> DirectorArrow::AcceptingZone(
    const engine::Ref<CargoItem>& item) const {
    const auto& components = _data->Player()->RootComponents;
    if (!components) return nullptr;
    for (const auto& entry : *components) {
        const auto zone = std::dynamic_pointer_cast<DropZoneComponent::Data>(entry.value);
        if (zone && zone->CanTakeCargo(item)) return zone;
    }
    return nullptr;
}

// Falls back to the world origin when there is no target room or updater. A target room must have
// its upgradeModule, which is used unchecked.
engine::Vector3 DirectorArrow::IncomePosition() const {
    const auto& updater = _targetRoom ? _targetRoom->upgradeModule->incomeUpdater : nullptr;
    return updater ? updater->GetTransform()->Position() : engine::Vector3::Zero;
}

int32_t DirectorArrow::IncomeStackMoney() const {
    const auto& updater = _targetRoom ? _targetRoom->upgradeModule->incomeUpdater : nullptr;
    return updater && updater->stack ? updater->stack->GetTotalMoney() : 0;
}

// Handles one state per call and only moves forward: None, DropZone, CarryingBox, GoingToDrop,
// WaitingForMoney. A state whose condition is not met breaks out and is tried again at the next
// update, so the arrow waits for the player.
void DirectorArrow::Update(float, const engine::Any&) {
    const auto& character = _data->GetController();
    if (!character) return;
    auto& arrow = *character->arrowModule;
    switch (_state) {
        case State::None: {
            const auto area =
                BoxDropZone::Manager::Get(_data->Player())->GetDropArea(CargoType::Normal);
            // Without a drop area no target is set, but the state still moves on and waits for a
            // box.
            if (area) arrow.SetTarget(area->GetTransform()->Position(), 0.0f, false);
            _state = State::DropZone;
            break;
        }
        case State::DropZone: {
            const engine::Ref<BoxControlScript> box = DirectorCameras::HeldBox(*character);
            if (!box) break;
            const auto supply = CargoStackComponent::Get(_data->Player());
            bool root = false;
            CargoTracker::Item next;
            // With no next item for this type of box there is no zone to point at, so the tutorial
            // ends early.
            if (!supply || !supply->TrySelectNextItem(box->Type(), root, next) || !next.item) {
                Finish();
                break;
            }
            _targetZone = next.item;
            // The arrow prefers the position of the zone's instance and uses the stored one when
            // there is none; the room search below uses the stored position in both cases.
            const engine::Vector3 zoneAt = _targetZone->Instance()
                                               ? _targetZone->Instance()->Position()
                                               : _targetZone->position;
            std::shared_ptr<RoomSpawnerComponent::Data> room;
            if (RoomManager::Get(_data->Player())->TryFindRoom(_targetZone->position, room) && room)
                _targetRoom = room->Room();
            arrow.SetTarget(zoneAt, 0.0f, false);
            _state = State::CarryingBox;
            break;
        }
        case State::CarryingBox: {
            const engine::Ref<CargoItem> item = DirectorCameras::HeldItem(*character);
            if (!item) break;
            // The opened piece need not be the one drawn for the box (with two unlocked rooms
            // either may come out): the arrow moves to the zone that takes what is in hand.
            if (const auto zone = AcceptingZone(item); zone && zone != _targetZone) {
                _targetZone = zone;
                std::shared_ptr<RoomSpawnerComponent::Data> room;
                // Cleared when no room is found for the new zone, because keeping the old room
                // would later send the arrow to the wrong income stack.
                _targetRoom =
                    RoomManager::Get(_data->Player())->TryFindRoom(zone->position, room) && room
                        ? room->Room()
                        : engine::Ref<RoomScript>();
                arrow.SetTarget(zone->Instance() ? zone->Instance()->Position() : zone->position,
                                0.0f, false);
            }
            _state = State::GoingToDrop;
            break;
        }
        case State::GoingToDrop:
            if (DirectorCameras::HeldItem(*character)) break;
            arrow.SetTarget(IncomePosition(), 0.0f, false);
            // The amount at the moment the hand is empty is the mark to beat: with 50 here,
            // WaitingForMoney finishes at 51 or more.
            _currentCharacterMoney = character->wallet ? character->wallet->GetAmount(0) : 0;
            _state = State::WaitingForMoney;
            break;
        case State::WaitingForMoney: {
            const int32_t money = character->wallet ? character->wallet->GetAmount(0) : 0;
            if (money > _currentCharacterMoney) {
                Finish();
                break;
            }
            // The arrow follows the stack, on while money lies there and off while it is empty.
            // The Active tests limit the calls to the moments when that changes.
            const bool hasMoney = IncomeStackMoney() > 0;
            if (hasMoney && !arrow.Active())
                arrow.SetTarget(IncomePosition(), 0.0f, false);
            else if (!hasMoney && arrow.Active())
                arrow.Stop();
            break;
        }
    }
}
