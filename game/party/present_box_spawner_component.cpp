/*
 * Runs the finale as a state machine that goes from Invisible through Visible, PartyReady,
 * Gathering and Partying to Ended. Changes in the tracker's counts drive the first steps through
 * UpdatePresentBox, the box's opened event starts the gathering, and the ending manager's callback
 * and timed routines do the rest. The party's callbacks check the state they expect, so a late or
 * repeated one does nothing. The saved flag is written when the party ends, so a session left in
 * mid-party offers the box again next time.
 */
#include "game/party/present_box_spawner_component.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "foundation/serialization/base_game_progress.h"
#include "game/cargo/cargo_level.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/cargo/cargo_tracker.h"
#include "game/director/game_component_idle_shopping.h"
#include "game/player/character_controller.h"
#include "shell/context/base_level_player.h"

LEVEL_COMPONENT_DEFINE(PresentBoxSpawnerComponent)

namespace {

constexpr const char* kPresentBoxName = "PresentBoxSpawnerComponent";

}  // namespace

using PresentBoxData = PresentBoxSpawnerComponent::Data;

void PresentBoxData::Start(const InitArgs& initData) {
    // The base start has to come first, because the spawned instance is read right after it.
    PrefabSpawnerComponent::Data::Start(initData);
    _player = CargoLevel::ShellPlayer(initData.player);
    _components = initData.components;
    _startKey = initData.componentId;
    _presentBox = _instance->GetComponent<PresentBox>();
    if (!_presentBox)
        CargoLevel::Fail(*_player, kPresentBoxName, _startKey,
                         "the template carries no present box");
    _presentBox->onPresentBoxOpened +=
        BindComponent<PresentBox::OpenedEvent::Handler>(this, &Data::OnPresentBoxOpened);
    // The level identifier in the key keeps the flags of different houses apart.
    _saveKey = std::string(c_saveKeyPrefix) + CargoLevel::Id(*_player);
    _currentState = State::Invisible;
    SetVisible(false);
    // The supply and the guest manager are components of the same level, so looking them up waits
    // until those started after this one are there too.
    _player->RoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::DelayedStart));
}

void PresentBoxData::DelayedStart(bool complete, engine::Any) {
    if (!complete) return;
    const auto supply = CargoStackComponent::Get(_player);
    if (!supply)
        CargoLevel::Fail(*_player, kPresentBoxName, _startKey, "the level has no cargo supply");
    // The guests are known before the first update, which may show their counter at once.
    (void)GuestManager();
    supply->Register(shared_from_this());
    supply->FetchCargoTracker(BindComponent<CargoStackComponent::Data::TrackerListener::Handler>(
        this, &Data::Initialize));
}

void PresentBoxData::Initialize(CargoTracker* tracker) {
    const auto supply = CargoStackComponent::Get(_player);
    // The listener passes a bare pointer, so shared ownership is taken from the supply, and the
    // two must be the same object or the method throws.
    _cargoTracker = supply ? supply->Tracker() : nullptr;
    if (!_cargoTracker || _cargoTracker.get() != tracker) engine::ThrowNullReference();
    UpdatePresentBox();
    // The update above may already have reached PartyReady when the furniture was complete on
    // loading; the counts have nothing left to tell then, so no listener is added.
    if (_currentState == State::Invisible || _currentState == State::Visible) {
        _cargoTracker->leftCountsChanged +=
            BindComponent<CargoTracker::Listener::Handler>(this, &Data::LeftCargoCountChanged);
        _listensToTracker = true;
    }
}

void PresentBoxData::LeftCargoCountChanged(CargoTracker*) { UpdatePresentBox(); }

int32_t PresentBoxData::GetPlacedCargoCount() const {
    return _cargoTracker ? _cargoTracker->GetCurrentPlacedCargoCount(CargoType::Normal) : 0;
}

// One call can take several steps. With a spawn count of 5 and all 10 normal pieces placed, it
// shows the box, fills the counters, passes through Visible and ends in PartyReady.
void PresentBoxData::UpdatePresentBox() {
    if (!_cargoTracker) return;
    if (PresentBoxOpenedBefore()) {
        // An opened box never shows again.
        StopListening();
        SetVisible(false);
        return;
    }
    const auto& ui = _presentBox->uiManager;
    if (_currentState == State::Invisible) {
        if (GetPlacedCargoCount() < spawnTime.cargoCount) return;
        SetVisible(true);
        RefreshGuestCounter();
        // Calling GuestManager() is what fills _guestManager for the next line. The flag keeps a
        // second subscription out, which would run the handler twice for one guest.
        if (GuestManager() && !_listensToGuests) {
            _guestManager->OnPartyGuestEntered() +=
                BindComponent<IPartyGuestManager::GuestEntered::Handler>(this,
                                                                         &Data::OnGuestEntered);
            _listensToGuests = true;
        }
        ui->UpdateCargoUI(GetPlacedCargoCount(),
                          _cargoTracker->GetTotalCargoCount(CargoType::Normal));
        _currentState = State::Visible;
    }
    // From PartyReady on, further calls end here, so the box is not made ready a second time.
    if (_currentState != State::Visible) return;
    ui->UpdateCargoUI(GetPlacedCargoCount(), _cargoTracker->GetTotalCargoCount(CargoType::Normal));
    if (_cargoTracker->GetLeftCargoCount(CargoType::Normal) != 0) return;
    // The guest counter stands still from here on, but a guest who enters later can still be
    // invited, since InviteGuest looks at the house at the moment of opening.
    StopListening();
    _currentState = State::PartyReady;
    _presentBox->SetReadyToOpen();
    if (const auto director = GameComponentIdleShopping::Get(_player)) {
        const auto& character = director->GetController();
        if (character && character->arrowModule)
            character->arrowModule->SetTarget(BoxPosition(), 0.0f, false);
    }
}

// Removal passes a newly bound handler, so it relies on two bindings of the same object and method
// comparing equal. The flags make a repeated call harmless.
void PresentBoxData::StopListening() {
    if (_listensToTracker && _cargoTracker)
        _cargoTracker->leftCountsChanged -=
            BindComponent<CargoTracker::Listener::Handler>(this, &Data::LeftCargoCountChanged);
    _listensToTracker = false;
    if (_listensToGuests && _guestManager)
        _guestManager->OnPartyGuestEntered() -=
            BindComponent<IPartyGuestManager::GuestEntered::Handler>(this, &Data::OnGuestEntered);
    _listensToGuests = false;
}

void PresentBoxData::OnGuestEntered() { RefreshGuestCounter(); }

IPartyGuestManager* PresentBoxData::GuestManager() {
    if (!_guestManager) _guestManager = IPartyGuestManager::Get(_player);
    return _guestManager.get();
}

void PresentBoxData::RefreshGuestCounter() {
    _presentBox->uiManager->UpdateGuestUI(GuestManager());
}

void PresentBoxData::SetVisible(bool visible) {
    if (!_instance) return;
    const engine::Ref<engine::GameObject> object = _instance->GetGameObject();
    if (object->ActiveSelf() != visible) object->SetActive(visible);
}

engine::Vector3 PresentBoxData::BoxPosition() const {
    // Before the instance exists the configured position stands in for it.
    return _instance ? _instance->Position() : position;
}

bool PresentBoxData::PresentBoxOpenedBefore() const {
    const auto progress = CargoLevel::Progress(*_player);
    // Without stored progress the box counts as unopened.
    return progress && progress->GetBool(_saveKey, false);
}

void PresentBoxData::SetPresentBoxOpenedBefore(bool opened) {
    const auto progress = CargoLevel::Progress(*_player);
    if (!progress) return;
    progress->SetBool(_saveKey, opened);
    CargoLevel::Save(*_player);
}

// ---- party ------------------------------------------------------------------------------------

void PresentBoxData::OnPresentBoxOpened(engine::Ref<CharacterController> character) {
    if (_currentState != State::PartyReady) return;
    const auto director = GameComponentIdleShopping::Get(_player);
    // An opening without a character falls back on the director's, so the player still gets to
    // dance.
    if (!character && director) character = director->GetController();
    if (character && character->arrowModule) character->arrowModule->Stop();
    _endingManager = std::make_shared<EndingManager>(
        BindComponent<EndingManager::Callback>(this, &Data::EveryOneStartedDancing));
    // Set before dancers are queued or the wait is skipped, because EveryOneStartedDancing ignores
    // a call that comes in another state.
    _currentState = State::Gathering;
    if (character && character->endingAnimations.LengthOrZero() > 0) {
        const auto& dances = character->endingAnimations;
        // The draw relies on an exclusive upper bound: three dances give index 0, 1 or 2.
        const int32_t dance = dances[engine::Random::Range(0, dances.LengthOrZero())];
        character->AddAction<EndingDanceAction>()->Init(_endingManager, dance);
    }
    const int32_t guests = GuestManager() ? _guestManager->GuestCount() : 0;
    for (int32_t i = 0; i < guests; ++i) (void)InviteGuest(_guestManager->PartyGuest(i));
    if (_endingManager->TotalCount() == 0) {
        // Nobody to wait for.
        _endingManager->StartWithoutWaiting();
        return;
    }
    // The routine is kept so that EveryOneStartedDancing can stop it once the party is under way.
    _gatherLimit = _player->RoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::GatherTimeUp),
        _presentBox->gatherTimeLimit);
}

bool PresentBoxData::InviteGuest(const std::shared_ptr<IPartyGuest>& guest) {
    const engine::Ref<BaseNavigationCharacter> ai = guest ? guest->PartyCharacter() : nullptr;
    // A guest that has not come into the house would never get to dance.
    if (!ai || !ai->GetGameObject()->ActiveInHierarchy()) return false;
    // The guest drops what it was doing, so the party's actions come first: walk, dance, header,
    // return to its usual offers, after-party animation.
    ai->ClearActions();
    guest->SetHeaderEnabled(false);
    guest->SetInteractionsEnabled(false);
    const engine::Vector3 box = BoxPosition();
    const engine::Vector3 at = ai->GetTransform()->Position();
    // The guest walks straight towards the box and stops on the dance circle. With the box at x 0,
    // z 0, a radius of 2.5 and the guest at x 6, z 8, the distance is 10 and the spot is x 1.5, z
    // 2. A guest already inside the circle stays put, which also keeps a zero direction from being
    // normalized.
    engine::Vector3 away(at.x - box.x, 0.0f, at.z - box.z);
    const float radius = _presentBox->danceRadius;
    const engine::Vector3 spot = away.Magnitude() <= radius ? at : box + away.Normalized() * radius;
    ai->AddAction<BaseNavigationCharacter::MoveAction>()->Init(spot, nullptr);
    ai->AddAction<EndingDanceAction>()->Init(_endingManager, guest->PartyAnimation());
    ai->AddAction<HeaderCloseModule>()->Init(guest, true);
    // The queued action must not keep the guest alive, so it holds a weak pointer and does nothing
    // once the guest is gone.
    const std::weak_ptr<IPartyGuest> weak = guest;
    ai->AddAction<BaseNavigationCharacter::CallAction>()->Init([weak](BaseNavigationCharacter&) {
        if (const auto g = weak.lock()) g->UpdateCargoCountForActions();
    });
    ai->AddAction<BaseNavigationCharacter::PlayAnimation>()->InitWithCustomDuration(
        guest->AfterPartyAnimation(), 0, _presentBox->afterPartyDuration);
    return true;
}

void PresentBoxData::GatherTimeUp(bool complete, engine::Any) {
    if (!complete || _currentState != State::Gathering || !_endingManager) return;
    // With 6 dancers of whom 4 have started, the message reports 2.
    engine::Debug::LogWarning(
        "The present box party starts without " +
        std::to_string(_endingManager->TotalCount() - _endingManager->StartedCount()) +
        " dancer(s) who did not arrive in time.");
    _endingManager->StartWithoutWaiting();
}

void PresentBoxData::EveryOneStartedDancing() {
    if (_currentState != State::Gathering) return;
    // A party without dancers has queued no limit, so the handle may be empty here.
    _gatherLimit.Stop();
    _currentState = State::Partying;
    _player->RoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::PartyEnded),
        _presentBox->partyDuration);
    if (_guestManager)
        _guestManager->ActivateInteractionCamera(
            engine::Pose(BoxPosition(), engine::Quaternion::Identity),
            _presentBox->partyZoomAmount);
}

void PresentBoxData::PartyEnded(bool complete, engine::Any) {
    if (!complete || _currentState != State::Partying) return;
    if (_endingManager) _endingManager->SetIsFinished(true);
    _presentBox->CloseBox();
    // The flag is stored before the director finishes the house, so whatever that sets off already
    // finds the box opened.
    SetPresentBoxOpenedBefore(true);
    if (const auto director = GameComponentIdleShopping::Get(_player))
        director->AllBasicCargosPlaced();
    SetVisible(false);
    if (_guestManager) _guestManager->DeactivateInteractionCamera();
    _currentState = State::Ended;
}
