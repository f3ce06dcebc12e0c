/*
 * Moves one guest through a saved life of four states: absent, at the waiting point, at the home
 * entry, and living in its room. Start builds the inactive character and registers it; GameStarted
 * then restores the pose of the saved state, and PlacedCargoCountChanged and HandleWelcomeToHome
 * carry the state forward. UpdateCargoCountForActions is the shared step for an entered guest,
 * reached from count changes, room unlocks and finished interactions, and it settles both where
 * the guest goes and which level it offers. Start has to run before GameStarted, which relies on
 * the manager and the saved values set there.
 */
#include <algorithm>
#include <string>
#include <utility>

#include "engine/assets/asset_database.h"
#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "foundation/containers/short_pair.h"
#include "foundation/serialization/base_game_progress.h"
#include "game/cargo/cargo_level.h"
#include "game/cargo/cargo_tracker.h"
#include "game/guests/guest_manager_component.h"
#include "game/player/character_controller.h"
#include "game/rooms/income_updater.h"
#include "game/rooms/room_manager.h"
#include "game/rooms/room_script.h"
#include "idle/navigation/navigation_actions.h"

LEVEL_COMPONENT_DEFINE(GuestSpawnerComponent)
REFLECT_DEFINE(GuestSpawnerComponent::Data::ActionTime)
REFLECT_DEFINE(GuestSpawnerComponent::Data::ActionEntry)

namespace {

using GuestState = GuestSpawnerComponent::Data::State;

/// The name that keys a guest asset's saved progress: its content file's name, else its
/// object's name.
std::string GuestAssetName(const engine::Ref<GuestInteractions>& guest) {
    std::string key;
    if (engine::AssetDatabase::TryGetKey(guest.AsObject(), key)) {
        // Cuts the folders off, so `guests/anna` becomes `anna`, and a key without a slash stays
        // whole. Renaming the file changes the save key and so loses the guest's progress.
        const auto slash = key.find_last_of('/');
        return slash == std::string::npos ? key : key.substr(slash + 1);
    }
    return guest->GetGameObject()->Name();
}

}  // namespace

// ---- saved values ------------------------------------------------------------------------------

GuestSpawnerComponent::Data::SavedValue::SavedValue(const LevelPlayer& player, std::string saveKey)
    : _saveKey(std::move(saveKey)) {
    // Without a progress store the value is 0, which reads as NotEntered when it is a state.
    const auto progress = CargoLevel::Progress(player);
    _value = progress ? progress->GetInt(_saveKey, 0) : 0;
}

void GuestSpawnerComponent::Data::SavedValue::SetValue(const LevelPlayer& player, int32_t value) {
    // The copy in memory changes even without a progress store, so the guest still advances during
    // the session.
    _value = value;
    if (const auto progress = CargoLevel::Progress(player)) {
        progress->SetInt(_saveKey, value);
        CargoLevel::Save(player);
    }
}

// ---- the room ----------------------------------------------------------------------------------

bool GuestSpawnerComponent::Data::RoomManager::IsFree() const {
    return !_room || _room->IsUnlocked();
}

engine::Pose GuestSpawnerComponent::Data::RoomManager::GetWaitingPos(const Data& spawner) const {
    // A locked room that has no script object also falls back to the spawner's own place.
    if (IsFree() || !_room->Room()) return {spawner.position, spawner.rotation};
    const auto& room = *_room->Room();
    // The module, its income updater and the stack are each optional; if one is missing, the guest
    // stands at the room's own position.
    const auto& updater = room.upgradeModule ? room.upgradeModule->incomeUpdater : nullptr;
    const engine::Vector3 at = updater && updater->stack
                                   ? updater->stack->GetTransform()->Position()
                                   : room.GetTransform()->Position();
    return {at, room.GetTransform()->Rotation()};
}

// ---- the spawner -------------------------------------------------------------------------------

engine::Ref<engine::Transform> GuestSpawnerComponent::Data::PrefabReference() const {
    return guestRes ? guestRes->GetTransform() : engine::Ref<engine::Transform>();
}

void GuestSpawnerComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    const std::string place = "GuestSpawnerComponent " + std::to_string(initData.componentId);
    const auto manager = GuestManagerComponent::Get(_player);
    // Both early returns leave `Guest` and `_manager` empty and skip the registration; the later
    // methods test for these empty values.
    if (!manager) {
        engine::Debug::LogError(place + ": the level has no guest manager; the guest is skipped.");
        return;
    }
    if (!guestRes || !manager->aiRes) {
        engine::Debug::LogError(place +
                                (guestRes ? ": the guest manager has no guest character "
                                            "template (aiRes)"
                                          : ": no guest (guestRes)") +
                                "; the guest is skipped.");
        return;
    }
    _manager = manager;
    // The state is keyed by level and component, the interaction progress by guest asset alone. A
    // guest used in two levels therefore keeps its interaction level but has to enter each house
    // separately.
    _state = SavedValue(*_player, "gstSpw_" + CargoLevel::Id(*_player) + "." +
                                      std::to_string(initData.componentId));
    _interactionLevel = SavedValue(*_player, "gstInt_" + GuestAssetName(guestRes));
    const auto parent = _player->GetTransform();
    Guest = engine::Instantiate(manager->aiRes, parent, false);
    Guest->InteractoinsEnabled = false;
    Guest->SetInteractions(_player, engine::Instantiate(guestRes, parent, false));
    Guest->GetGameObject()->SetActive(false);
    const auto self = std::static_pointer_cast<Data>(shared_from_this());
    // The guest is owned by this spawner and holds these callbacks, so strong bindings would form
    // an ownership cycle; weak ones let the spawner and the manager go.
    Guest->onInteractionDone = GuestAI::InteractionDone::BindWeak(self, &Data::OnInteractionDone);
    Guest->interactionStatusChanged += GuestAI::StatusChanged::Handler::BindWeak(
        manager, &GuestManagerComponent::Data::InteractionStatusChanged);
    // Registers last, so the manager's list holds only guests whose character and saved values are
    // complete.
    manager->Register(self);
}

void GuestSpawnerComponent::Data::GameStarted(CargoTracker& tracker, int32_t placed) {
    std::shared_ptr<RoomSpawnerComponent::Data> room;
    if (tracker.GetRoomManager() && tracker.GetRoomManager()->TryFindRoom(position, room))
        _roomManager._room = room;
    else
        _roomManager._room = nullptr;
    // Remembering the subscribed room keeps a repeated call from adding a second unlock handler
    // for the same room.
    if (room && room->Room() && _subscribedRoom != room->Room()) {
        _subscribedRoom = room->Room();
        _subscribedRoom->onUnlock += engine::Action<engine::Ref<RoomScript>>::Handler::BindWeak(
            std::static_pointer_cast<Data>(shared_from_this()), &Data::RoomUnlocked);
    }
    _currentCargoCount = placed;
    // Each restored guest gets its pose before Activate, so it does not appear somewhere else
    // first. NotEntered leaves it inactive.
    switch (CurrentState()) {
        case State::Entered:
            MoveTo(_roomManager.GetWaitingPos(*this), true);
            Activate();
            break;
        case State::WaitingToEnter:
            MoveTo(Manager()->HomeEnterPose(), true);
            Activate();
            break;
        case State::WaitingForCargoCount:
            SpawnAtWaitingPoint();
            break;
        case State::NotEntered:
            break;
    }
    // The count may already allow the next step. With a saved WaitingForCargoCount, an enter count
    // of 10 and 12 placed, the guest is restored at the waiting point and sent to the home entry
    // in this same call.
    PlacedCargoCountChanged(placed);
}

void GuestSpawnerComponent::Data::PlacedCargoCountChanged(int32_t placed) {
    const auto manager = Manager();
    if (!manager || !Guest) return;
    // Stored before the switch because the label and the action levels are computed from it.
    _currentCargoCount = placed;
    switch (CurrentState()) {
        case State::NotEntered:
            // Advances one state per call: with counts 5 and 10 and 12 placed, this call only
            // brings the guest to the waiting point, and a later call sends it to the entry. While
            // another guest occupies the waiting area, this one stays NotEntered and tries again
            // at the next call.
            if (placed >= firstAppearTime.cargoCount && manager->IsWaitingAreaAvailable()) {
                SpawnAtWaitingPoint();
                SetCurrentState(State::WaitingForCargoCount);
            }
            break;
        case State::WaitingForCargoCount:
            if (placed >= enterTime.cargoCount) {
                if (const auto point = manager->GuestWaitingPoint()) {
                    // Jumps to the start of the walk first, so the path to the home entry begins
                    // there and not at the waiting spot.
                    if (Guest->moveModule)
                        Guest->moveModule->Teleport(point->WorldStartWalkingPoint());
                    point->HideLabel();
                }
                MoveTo(manager->HomeEnterPose(), false);
                SetCurrentState(State::WaitingToEnter);
            }
            break;
        case State::WaitingToEnter:
            break;
        case State::Entered:
            UpdateCargoCountForActions();
            break;
    }
}

bool GuestSpawnerComponent::Data::HandleWelcomeToHome(
    const engine::Ref<CharacterController>& character) {
    const auto manager = Manager();
    if (!manager || !Guest || CurrentState() != State::WaitingToEnter) return false;
    (void)Guest->TryDoEnterInteraction(
        character,
        GuestAI::EnterFinish::BindWeak(std::static_pointer_cast<Data>(shared_from_this()),
                                       &Data::OnEnterInteractionDone));
    // Saved while the entering interaction may still be running, so a reload in the middle
    // restores the guest in its room. It also precedes the events, whose listeners thus see the
    // guest as Entered.
    SetCurrentState(State::Entered);
    manager->onGuestEntered.Invoke(std::static_pointer_cast<Data>(shared_from_this()));
    manager->OnPartyGuestEntered().Invoke();
    return true;
}

void GuestSpawnerComponent::Data::OnEnterInteractionDone(BaseNavigationCharacter& /*guest*/) {
    UpdateCargoCountForActions();
}

void GuestSpawnerComponent::Data::UpdateCargoCountForActions() {
    if (!Guest) return;
    const int32_t real = InteractionLevel();
    int32_t execute = -1;
    if (_roomManager.IsFree()) {
        // The scan stops at the first entry above the current count, so it needs ascending counts.
        // With entries (0, level 1) and (20, level 2) and a saved level of 2, a count of 15 allows
        // 1 and gives -1, while 25 allows 2 and gives 2. An empty list or a locked room also gives
        // -1.
        int32_t allowed = -1;
        for (int32_t i = 0; i < actionUnclockTimes.LengthOrZero(); ++i) {
            if (_currentCargoCount < actionUnclockTimes[i].time.cargoCount) break;
            allowed = actionUnclockTimes[i].actionLevel;
        }
        execute = allowed >= real ? real : -1;
    }
    // The guest is sent off even when no level is allowed; a locked room makes it wait at the
    // money stack.
    MoveTo(_roomManager.GetWaitingPos(*this), false);
    Guest->SetNextInteraction(execute, DoneInteractionCount(), real);
}

void GuestSpawnerComponent::Data::OnInteractionDone(int32_t level, bool premium) {
    // Level and count share one saved int as two 16-bit halves, so each must fit that range. A
    // premium interaction at level 2 after 5 done stores (3, 6); a plain one stores (2, 6).
    const int32_t next = premium ? level + 1 : level;
    const ShortPair saved(static_cast<int16_t>(next),
                          static_cast<int16_t>(DoneInteractionCount() + 1));
    if (_player) _interactionLevel.SetValue(*_player, saved.SaveValue());
    UpdateCargoCountForActions();
}

void GuestSpawnerComponent::Data::RoomUnlocked(engine::Ref<RoomScript> /*room*/) {
    // Guests in earlier states keep their place outside; they take the room's lock into account
    // once they have entered.
    if (CurrentState() == State::Entered) UpdateCargoCountForActions();
}

void GuestSpawnerComponent::Data::SetCurrentState(State state) {
    if (_player) _state.SetValue(*_player, static_cast<int32_t>(state));
}

int32_t GuestSpawnerComponent::Data::InteractionLevel() const {
    return ShortPair(_interactionLevel.Value()).value1;
}

int32_t GuestSpawnerComponent::Data::DoneInteractionCount() const {
    return ShortPair(_interactionLevel.Value()).value2;
}

void GuestSpawnerComponent::Data::SpawnAtWaitingPoint() {
    const auto manager = Manager();
    const auto point = manager ? manager->GuestWaitingPoint() : nullptr;
    if (!point) return;
    // Placed while still inactive, then shown, then labelled with the current count against the
    // count needed to enter.
    MoveTo(point->WorldWaitingPoint(), true);
    Activate();
    point->ShowLabel(_currentCargoCount, enterTime.cargoCount);
}

void GuestSpawnerComponent::Data::Activate() {
    if (Guest) Guest->GetGameObject()->SetActive(true);
}

void GuestSpawnerComponent::Data::MoveTo(const engine::Pose& pose, bool immediate) {
    if (!Guest) return;
    // Walking and teleporting both need an active character standing on the navigation mesh;
    // otherwise the transform is set directly, even when `immediate` is false.
    const bool onMesh = Guest->moveModule && Guest->GetGameObject()->ActiveInHierarchy() &&
                        Guest->moveModule->IsOnNavMesh();
    if (immediate || !onMesh) {
        if (Guest->moveModule && onMesh)
            Guest->moveModule->Teleport(pose);
        else
            Guest->GetTransform()->SetLocalPositionAndRotation(pose.position, pose.rotation);
        return;
    }
    // The walk is added before the turn, which faces the guest along the pose's forward direction.
    Guest->AddAction<BaseNavigationCharacter::MoveAction>()->Init(pose.position, nullptr);
    Guest->AddAction<BaseNavigationCharacter::SetDirection>()->Init(pose.Forward(), nullptr);
}

// ---- the party -----------------------------------------------------------------------------

engine::Ref<BaseNavigationCharacter> GuestSpawnerComponent::Data::PartyCharacter() const {
    return Guest;
}

int32_t GuestSpawnerComponent::Data::PartyAnimation() const {
    return guestRes ? guestRes->partyAnim : 0;
}

int32_t GuestSpawnerComponent::Data::AfterPartyAnimation() const {
    return guestRes ? guestRes->afterPartyAnim : 0;
}

void GuestSpawnerComponent::Data::SetHeaderEnabled(bool enabled) {
    if (Guest && Guest->headerModule && Guest->headerModule->canvas)
        Guest->headerModule->canvas->SetEnabled(enabled);
}

void GuestSpawnerComponent::Data::SetInteractionsEnabled(bool enabled) {
    // Start leaves this flag off for a new guest; a skipped guest ignores the call.
    if (Guest) Guest->InteractoinsEnabled = enabled;
}
