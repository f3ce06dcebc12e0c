/*
 * Runs a house level from its start to the walk out of the door. Start publishes the director as a
 * level extra and leaves the real setup to DelayedStart on the fixed routine manager. DelayedStart
 * fetches character and camera through the output links, then connects analytics, wallet and
 * joystick before it hands over to the camera manager and the tutorials. Tutorials may register
 * before or after that step, because the character reference tells both paths whether the game has
 * begun. Later calls come from outside: furniture completion aims the arrow at the exit, and the
 * exit trigger asks CharacterIsOnExit to open the street.
 */
#include "game/director/game_component_idle_shopping.h"

#include <string>

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "game/cargo/cargo_level.h"
#include "game/cargo/cargo_stack_component.h"
#include "game/cargo/pet.h"
#include "game/context/cargo_analytics.h"
#include "game/director/camera_and_controls_manager.h"
#include "game/director/home_exit_zone.h"
#include "game/player/character_controller.h"
#include "services/adapters/service_adapters.h"
#include "services/analytics/telemetry_module.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"
#include "shell/economy/ui_money_extension.h"
#include "shell/flow/menu_manager.h"

LEVEL_COMPONENT_DEFINE(GameComponentIdleShopping)
REFLECT_DEFINE(CpiCameraSettings)

std::shared_ptr<GameComponentIdleShopping::Data> GameComponentIdleShopping::Get(
    const engine::Ref<LevelPlayer>& player) {
    // Stays empty for a null player or a level without a director, so callers have to test the
    // result.
    std::shared_ptr<Data> data;
    if (player) (void)player->TryGetExtra(engine::Any(std::string(c_key)), data);
    return data;
}

GameComponentIdleShopping::Data::Data() : _telemetryModule(std::make_shared<TelemetryModule>()) {}

GameComponentIdleShopping::Data::~Data() = default;

void GameComponentIdleShopping::Data::Start(const InitArgs& initData) {
    _player = CargoLevel::ShellPlayer(initData.player);
    _startKey = initData.componentId;
    // Published before the deferred step, so other components can already find the director and
    // register tutorials while the character is still unknown.
    _player->SetExtra(engine::Any(std::string(c_key)),
                      engine::Any(std::static_pointer_cast<Data>(shared_from_this())));
    _telemetryModule->TrackLevel(_player, false);
    _components = initData.components;
    _tutorials.clear();
    _player->FixedRoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::DelayedStart));
    // DelayedStart calls HandleOpening on this manager without a test, so it has to exist before
    // the scheduled step runs.
    _cameraAndControlsManager = std::make_shared<CameraAndControlsManager>(*this);
}

void GameComponentIdleShopping::Data::TakeCharacter() {
    // An unlinked output gives an empty answer, which goes through the same check as a link to the
    // wrong object. DelayedStart uses the character untested afterwards and relies on Fail not
    // returning.
    const engine::Any answer = LinkCount(0) > 0 ? Fire(0) : engine::Any();
    _characterController = CargoLevel::ComponentIn<CharacterController>(answer);
    if (!_characterController)
        CargoLevel::Fail(*_player, "GameComponentIdleShopping", _startKey,
                         "output 0 leads to no object with a player character");
}

void GameComponentIdleShopping::Data::TakeCamera() {
    // The camera is optional, unlike the character: with no link, or an answer of another type,
    // DelayedStart skips the framing and goes on.
    _camera = nullptr;
    if (LinkCount(1) > 0) (void)Fire(1).TryGet(_camera);
    if (_camera && _camera->CameraToUpdate())
        _camera->CameraToUpdate()->SetOrthographicSize(c_cameraSize);
}

void GameComponentIdleShopping::Data::MakeControls() {
    if (!controlRes) return;
    _controls = engine::Instantiate(controlRes, _player->GetTransform(), false);
    if (const auto canvas = _controls->Canvas()) {
        canvas->SetWorldCamera(engine::Camera::Main());
        canvas->SetPlaneDistance(c_controlsPlaneDistance);
    }
}

void GameComponentIdleShopping::Data::DelayedStart(bool complete, engine::Any) {
    if (!complete) return;
    // Comes first because the analytics, the wallet, the camera target and the tutorials below all
    // take the character from it.
    TakeCharacter();
    const engine::Ref<AGameContext> context = _player->Context();
    if (context) {
        _cargoEvents = std::make_shared<CargoEventHandler>(context, _characterController);
        // The handlers are bound weakly, so the _cargoEvents member is what keeps them working;
        // releasing it would silence both events.
        _characterController->onBoxOpened += CharacterController::CharacterEvent::Handler::BindWeak(
            _cargoEvents, &CargoEventHandler::CharacterBoxOpened);
        _characterController->onItemPlaced +=
            CharacterController::CharacterEvent::Handler::BindWeak(
                _cargoEvents, &CargoEventHandler::CharacterPlacedItem);
    }
    if (_characterController->wallet)
        UIMoneyExtension::SetMainWallet(_player, _characterController->wallet);
    TakeCamera();
    MakeControls();
    if (_camera) {
        // The camera is put on the character before HandleOpening, so the opening starts from the
        // player and not from wherever the scene left the camera.
        _camera->SetTarget(engine::Pose(_characterController->GetTransform()->Position(),
                                        engine::Quaternion::Identity),
                           true);
        _camera->TeleportToTarget();
    }
    _cameraAndControlsManager->HandleOpening();
    const auto supply = CargoStackComponent::Get(_player);
    if (supply && supply->FirstTimePlay()) _telemetryModule->LevelStart(true);
    // A tutorial registered by one of these calls is started at its registration.
    const std::vector<std::shared_ptr<ITutorial>> started = _tutorials;
    // Iterating over the copy keeps the iterators valid when a GameStarted call registers another
    // tutorial and _tutorials reallocates. The newcomer is not in the copy, so it is not started
    // twice.
    for (const auto& tutorial : started)
        if (tutorial) tutorial->GameStarted(_characterController);
}

bool GameComponentIdleShopping::Data::IsArrowTutorialFinished() const {
    // Also false before Start has made the manager.
    return _cameraAndControlsManager && _cameraAndControlsManager->IsArrowTutorialFinished();
}

void GameComponentIdleShopping::Data::RegisterTutorial(const std::shared_ptr<ITutorial>& tutorial) {
    if (!tutorial) engine::ThrowNullReference();
    _tutorials.push_back(tutorial);
    // Each registration leads to one GameStarted call, either here or from DelayedStart. The list
    // is not checked for duplicates, so a tutorial registered twice is started twice.
    if (_characterController) tutorial->GameStarted(_characterController);
}

bool GameComponentIdleShopping::Data::CharacterIsOnExit(const engine::Ref<CharacterController>& c) {
    if (!c || c != _characterController) return false;
    const engine::Ref<AGameContext> context = _player->Context();
    const auto flow = context ? context->MenuManager() : nullptr;
    if (!flow) return false;
    const ALevelSet::ID street = context->startLevelOverride;
    const engine::Ref<ALevelSet> catalogue = context->LevelData();
    int32_t index = 0;
    // Looked up before the flow is asked, so a street unknown to the catalogue ends in a warning
    // with the player still in the house.
    if (!catalogue || !catalogue->TryGetLinearIndex(street, index)) {
        engine::Debug::LogWarning("The house's exit leads to level " + street.ToString() +
                                  ", which the catalogue does not hold; the player stays.");
        return false;
    }
    if (!flow->TryOpenLevel(street)) return false;
    context->ShowInterstitial(c_exitPlacement);
    return true;
}

void GameComponentIdleShopping::Data::AllBasicCargosPlaced() {
    // The holder is made on first use, but its zone stays empty until a HomeExitZone has started,
    // so the zone is tested and the holder is not.
    const auto exit = HomeExitZone::HomeManager::Get(_player)->homeExitZone;
    if (_characterController && _characterController->arrowModule && exit)
        _characterController->arrowModule->SetTarget(exit->GetTransform()->Position(), 0.0f, true);
    else if (!exit)
        engine::Debug::LogWarning("The house has no exit zone to point the player to.");
    // Reported even when there was no exit or arrow to point with.
    _telemetryModule->LevelSuccess(true, {});
}

void GameComponentIdleShopping::Data::SetCameraOffset(int32_t cargoItemCount) {
    _cameraAndControlsManager->SetCameraOffset(cargoItemCount, offsetMultiplication);
}

void GameComponentIdleShopping::Data::SpawnPet(int32_t number, bool isCat) {
    const auto& prefabs = isCat ? catPrefabs : dogPrefabs;
    // LengthOrZero lets an unset prefab array count as empty, which also keeps the random range
    // below from being empty.
    if (number <= 0 || prefabs.LengthOrZero() == 0 || !_characterController) return;
    const engine::Vector3 at = _characterController->GetTransform()->Position();
    for (int32_t n = 0; n < number; ++n) {
        // Drawn anew for each pet, with the length as exclusive end: three prefabs give index 0, 1
        // or 2. An empty entry skips that pet, so fewer than `number` may appear.
        const auto& res = prefabs[engine::Random::Range(0, prefabs.LengthOrZero())];
        if (!res) continue;
        const auto pet = engine::Instantiate(res, _player->GetTransform(), false);
        pet->SetPositionAndRotation(at, engine::Quaternion::Identity);
        pet->SetLocalScale(engine::Vector3::One);
        if (const auto placed = pet->GetComponent<Pet>()) placed->OnPlaced(_player);
    }
}

// ---- furniture analytics ----------------------------------------------------------------------

GameComponentIdleShopping::Data::CargoEventHandler::CargoEventHandler(
    const engine::Ref<AGameContext>& context, const engine::Ref<CharacterController>&)
    : _context(context) {
    // Without a progress store the count starts at 0 and lives in memory only.
    const auto progress = context ? context->BaseGameProgressValue() : nullptr;
    _count = progress ? progress->GetInt(c_countKey, 0) : 0;
}

void GameComponentIdleShopping::Data::CargoEventHandler::CharacterBoxOpened(
    engine::Ref<CharacterController>) {
    if (!_context) return;
    // With 4 pieces placed, opening a box reports 5. The count itself stays at 4 until
    // CharacterPlacedItem raises it and reports the same 5.
    CargoAnalytics::Get(*_context)->furnitureCargoOpened.FireEvent({}, _count + 1);
}

void GameComponentIdleShopping::Data::CargoEventHandler::CharacterPlacedItem(
    engine::Ref<CharacterController>) {
    if (!_context) return;
    // Raised first, so that the event, the saved value and the milestone all use the same number.
    ++_count;
    CargoAnalytics::Get(*_context)->furniturePlaced.FireEvent({}, _count);
    if (const auto progress = _context->BaseGameProgressValue()) {
        progress->SetInt(c_countKey, _count);
        _context->SaveProgress();
    }
    if (const auto adjust = _context->GetComponent<AdjustHelper>()) adjust->TryFireEventFor(_count);
}
