/*
 * Runs the guests of one level, from loading to the welcome at the home area. Load publishes the
 * manager as an extra of the level player, guests register, and Start queues the setup, which
 * gathers the cameras, listens for characters entering the home area and asks for the cargo
 * tracker. Once the tracker arrives, Initialize starts the guests, and each later count change is
 * passed on to the waiting point and to them. Interactions switch on a randomly picked camera,
 * while a component on the main camera eases the orthographic size towards a target ratio.
 */
#include "game/guests/guest_manager_component.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "foundation/relays/math_extensions.h"
#include "game/cargo/cargo_level.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/cargo/cargo_tracker.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"

LEVEL_COMPONENT_DEFINE(GuestManagerComponent)
REFLECT_DEFINE(GuestManagerComponent::CameraManager)
REFLECT_DEFINE(GuestManagerComponent::CameraOrthagonalSizeExtension)

std::shared_ptr<GuestManagerComponent::Data> GuestManagerComponent::Get(
    const engine::Ref<LevelPlayer>& player) {
    std::shared_ptr<Data> data;
    // The result stays null when there is no player or when no manager was published under the
    // key.
    if (player) (void)player->TryGetExtra(engine::Any(std::string(c_key)), data);
    return data;
}

// ---- the manager -------------------------------------------------------------------------------

void GuestManagerComponent::Data::Load(const LevelPlayer::LoadArgs& loadArgs) {
    _player = CargoLevel::ShellPlayer(loadArgs.levelPlayer);
    // Stored as a shared pointer to Data, the same type that Get asks for.
    _player->SetExtra(engine::Any(std::string(c_key)),
                      engine::Any(std::static_pointer_cast<Data>(shared_from_this())));
    // Guests have to register after this point, since earlier registrations are dropped here.
    _guests.clear();
}

void GuestManagerComponent::Data::Start(const InitArgs& initData) {
    _components = initData.components;
    _key = initData.componentId;
    if (!_player) _player = CargoLevel::ShellPlayer(initData.player);
    // The setup runs when this routine finishes, so guests that register in the meantime still get
    // started by Initialize.
    _player->FixedRoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::DelayedStart));
}

void GuestManagerComponent::Data::Register(
    const std::shared_ptr<GuestSpawnerComponent::Data>& guest) {
    if (!guest) engine::ThrowNullReference();
    _guests.push_back(guest);
}

void GuestManagerComponent::Data::DelayedStart(bool complete, engine::Any) {
    // A routine that did not complete skips the whole setup: no cameras, no welcome handler and no
    // started guests.
    if (!complete) return;
    std::vector<std::shared_ptr<BasicCameraComponent::Data>> cameras;
    // Entries that hold no camera component are passed over.
    for (auto pull = Pull(0); pull.MoveNext();) {
        std::shared_ptr<BasicCameraComponent::Data> camera;
        if (pull.Current().TryGet(camera) && camera) cameras.push_back(std::move(camera));
    }
    const engine::Ref<engine::Camera> main = engine::Camera::Main();
    cameraManager->Initialize(std::move(cameras),
                              main ? CameraOrthagonalSizeExtension::Get(_player, main) : nullptr);
    // The player welcomes guests by entering the home area.
    const auto self = std::static_pointer_cast<Data>(shared_from_this());
    // Only characters that exist now and belong to this level's player are hooked. The weak
    // binding keeps the event from prolonging the manager's life.
    for (const auto& character : engine::Object::FindObjectsOfType<CharacterController>())
        if (character->Player() == _player)
            character->onEnterHomeArea += CharacterController::CharacterEvent::Handler::BindWeak(
                self, &Data::CharacterEnteredHomeArea);
    const auto supply = CargoStackComponent::Get(_player);
    if (!supply) {
        engine::Debug::LogError("GuestManagerComponent " + std::to_string(_key) +
                                ": the level has no cargo supply to count furniture; its guests "
                                "never come.");
        return;
    }
    supply->FetchCargoTracker(
        CargoStackComponent::Data::TrackerListener::Handler::BindWeak(self, &Data::Initialize));
}

int32_t GuestManagerComponent::Data::PlacedCount(const CargoTracker& tracker) {
    // Only these two types count as placed: 7 Normal and 2 Prime give 9.
    return tracker.GetCurrentPlacedCargoCount(CargoType::Normal) +
           tracker.GetCurrentPlacedCargoCount(CargoType::Prime);
}

void GuestManagerComponent::Data::Initialize(CargoTracker* tracker) {
    if (!tracker) engine::ThrowNullReference();
    _tracker = tracker->shared_from_this();
    _waitingPointManager = GuestWaitingPointComponent::Manager::Get(_player);
    // Leaving here keeps _initialized false and the count listener unattached, so guests are not
    // started and the home area welcomes nobody.
    if (!_waitingPointManager->HasPoint()) {
        if (!_guests.empty())
            engine::Debug::LogError("GuestManagerComponent " + std::to_string(_key) +
                                    ": the level has no guest waiting point; its " +
                                    std::to_string(_guests.size()) + " guests are skipped.");
        return;
    }
    const int32_t placed = PlacedCount(*tracker);
    // The waiting point gets the count before the guests do, so a guest that reads it while
    // starting sees the current number.
    _waitingPointManager->TotalCargoCount = placed;
    _waitingPointManager->RefreshLabels(placed);
    _initialized = true;
    // Iterates over a copy, so a registration made during GameStarted cannot invalidate the loop;
    // a guest added that way is not started here.
    const auto guests = _guests;
    for (const auto& guest : guests) guest->GameStarted(*tracker, placed);
    // Attached after the loop, so this listener brings guests a changed count only once they have
    // had GameStarted.
    tracker->leftCountsChanged += CargoTracker::Listener::Handler::BindWeak(
        std::static_pointer_cast<Data>(shared_from_this()), &Data::CargoCountsChanged);
}

void GuestManagerComponent::Data::CargoCountsChanged(CargoTracker* tracker) {
    if (!tracker) return;
    const int32_t placed = PlacedCount(*tracker);
    _waitingPointManager->TotalCargoCount = placed;
    _waitingPointManager->RefreshLabels(placed);
    // A copy again, for guests that register while being told.
    const auto guests = _guests;
    for (const auto& guest : guests) guest->PlacedCargoCountChanged(placed);
}

int32_t GuestManagerComponent::Data::InvitedGuestCount() const {
    int32_t count = 0;
    for (const auto& guest : _guests)
        count += guest->CurrentState() == GuestSpawnerComponent::Data::State::Entered ? 1 : 0;
    return count;
}

bool GuestManagerComponent::Data::IsWaitingAreaAvailable() const {
    // One guest still waiting for its cargo count occupies the area; with no guests it is
    // available.
    for (const auto& guest : _guests)
        if (guest->CurrentState() == GuestSpawnerComponent::Data::State::WaitingForCargoCount)
            return false;
    return true;
}

bool GuestManagerComponent::Data::TryGetGuestAtHomeEntry(
    std::shared_ptr<GuestSpawnerComponent::Data>& guest) const {
    guest = nullptr;
    // Registration order decides: the earliest registered guest that waits to enter is taken, and
    // the others need a later entry.
    for (const auto& candidate : _guests) {
        if (candidate->CurrentState() != GuestSpawnerComponent::Data::State::WaitingToEnter)
            continue;
        guest = candidate;
        return true;
    }
    return false;
}

void GuestManagerComponent::Data::CharacterEnteredHomeArea(
    engine::Ref<CharacterController> character) {
    if (!character || !_initialized) return;
    // A character carrying something welcomes nobody and has to enter again with empty hands. A
    // missing carry manager counts as carrying nothing.
    if (character->carryManager && character->carryManager->IsCarryingAnything()) return;
    std::shared_ptr<GuestSpawnerComponent::Data> guest;
    if (TryGetGuestAtHomeEntry(guest)) (void)guest->HandleWelcomeToHome(character);
}

engine::Ref<GuestWaitingPoint> GuestManagerComponent::Data::GuestWaitingPoint() const {
    // Null until Initialize has fetched the waiting point manager, whereas HomeEnterPose throws in
    // that state. The leading :: is needed because this method's name hides the type.
    return _waitingPointManager ? _waitingPointManager->WaitingPoint()
                                : engine::Ref<::GuestWaitingPoint>();
}

engine::Pose GuestManagerComponent::Data::HomeEnterPose() const {
    if (!_waitingPointManager) engine::ThrowNullReference();
    return _waitingPointManager->HomeEnterPose();
}

void GuestManagerComponent::Data::InteractionStatusChanged(engine::Vector3 position, bool active) {
    // The zero zoom selects the camera manager's own zoomAmount. The position matters only when an
    // interaction starts.
    if (active)
        cameraManager->Activate(_player, engine::Pose(position, engine::Quaternion::Identity),
                                0.0f);
    else
        cameraManager->Deactivate();
}

// ---- the interaction camera --------------------------------------------------------------------

void GuestManagerComponent::CameraManager::Initialize(
    std::vector<std::shared_ptr<BasicCameraComponent::Data>> cameras,
    engine::Ref<CameraOrthagonalSizeExtension> extension) {
    _cameras = std::move(cameras);
    _ext = std::move(extension);
    _selectedIndex = -1;
}

void GuestManagerComponent::CameraManager::Activate(const engine::Ref<LevelPlayer>& /*player*/,
                                                    const engine::Pose& pose,
                                                    float overrideZoomAmount) {
    const float zoom = overrideZoomAmount != 0.0f ? overrideZoomAmount : zoomAmount;
    // A second activation without a Deactivate in between must first switch off the earlier
    // camera, or two would stay on.
    if (_selectedIndex >= 0) _cameras[_selectedIndex]->SetActive(false);
    _selectedIndex = -1;
    if (!_cameras.empty()) {
        // Using the size as the upper bound relies on Range excluding it: three cameras give 0, 1
        // or 2.
        _selectedIndex = engine::Random::Range(0, static_cast<int32_t>(_cameras.size()));
        _cameras[_selectedIndex]->SetActive(true);
    }
    // Set even when there are no cameras, so that Deactivate still undoes the zoom.
    _active = true;
    if (_ext) {
        _ext->TargetRatio = zoom;
        _ext->TargetRatioLerp = zoomLerpAmount;
    }
    if (_selectedIndex >= 0) _cameras[_selectedIndex]->SetTarget(pose, false);
}

void GuestManagerComponent::CameraManager::Deactivate() {
    // Repeated calls change nothing.
    if (!_active) return;
    _active = false;
    if (_selectedIndex >= 0) _cameras[_selectedIndex]->SetActive(false);
    _selectedIndex = -1;
    // Only the target is reset; the extension's Update then eases the size back to its default.
    if (_ext) _ext->TargetRatio = 1.0f;
}

// ---- the zoom ----------------------------------------------------------------------------------

engine::Ref<GuestManagerComponent::CameraOrthagonalSizeExtension>
GuestManagerComponent::CameraOrthagonalSizeExtension::Get(
    const engine::Ref<LevelPlayer>& player, const engine::Ref<engine::Camera>& camera) {
    if (!camera) engine::ThrowNullReference();
    auto extension = camera->GetComponent<CameraOrthagonalSizeExtension>();
    // The size found on first use becomes the default. Later calls restore it instead of reading
    // the size again: with a default of 10 and a camera left at 8, the size returns to 10 and 8 is
    // not recorded.
    if (!extension) {
        extension = camera->GetGameObject()->AddComponent<CameraOrthagonalSizeExtension>();
        extension->_defaultSize = camera->OrthographicSize();
    } else {
        camera->SetOrthographicSize(extension->_defaultSize);
    }
    extension->_player = player;
    extension->_cam = camera;
    // Lets Update tell a player that has gone from one that was never set.
    extension->_serving = static_cast<bool>(player);
    extension->TargetRatio = 1.0f;
    return extension;
}

void GuestManagerComponent::CameraOrthagonalSizeExtension::Update() {
    if (!_cam) return;
    const float current = _cam->OrthographicSize();
    float size = current;
    if (_player) {
        // With a default size of 10 and a ratio of 0.8 the target is 8; a lerp amount of 0.25
        // moves the size from 10 to 9.5, then to 9.125.
        const float target = TargetRatio * _defaultSize;
        size = current + (target - current) * MathExtensions::CalculateLerpAmount(
                                                  TargetRatioLerp, engine::Time::DeltaTime());
    } else if (_serving) {
        // The player is gone, so the size snaps to the default without easing. Clearing the flag
        // makes this happen once, after which the camera's size is left alone.
        _serving = false;
        _player = nullptr;
        TargetRatio = 1.0f;
        size = _defaultSize;
    }
    // Differences of up to 0.0001 are not written, which ends the stream of tiny updates as the
    // size nears its target.
    if (std::abs(size - current) > 0.0001f) _cam->SetOrthographicSize(size);
}

// ---- the party -----------------------------------------------------------------------------

std::shared_ptr<IPartyGuest> GuestManagerComponent::Data::PartyGuest(int32_t index) const {
    // An index outside the list yields null instead of an error.
    if (index < 0 || index >= GuestCount()) return nullptr;
    return _guests[static_cast<size_t>(index)];
}

void GuestManagerComponent::Data::ActivateInteractionCamera(const engine::Pose& pose, float zoom) {
    // Does nothing without a camera manager; a zoom of 0 falls back to its default amount.
    if (cameraManager) cameraManager->Activate(_player, pose, zoom);
}

void GuestManagerComponent::Data::DeactivateInteractionCamera() {
    if (cameraManager) cameraManager->Deactivate();
}
