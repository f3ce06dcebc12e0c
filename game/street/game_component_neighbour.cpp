/*
 * Sets the street up in two stages and then runs it frame by frame. Start publishes the root in
 * the player's extras and queues DelayedStart, which resolves the linked character and camera,
 * creates the joystick, places the character and begins the frame updates. Each update lets the
 * camera follow the character and turns the joystick axis into movement relative to the view.
 * Entering a house saves its identifier, which the next set-up reads to put the character back in
 * front of that house.
 */
#include "game/street/game_component_neighbour.h"

#include <string>

#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "foundation/serialization/base_game_progress.h"
#include "game/cargo/cargo_level.h"
#include "game/context/cargo_analytics.h"
#include "game/player/character_controller.h"
#include "game/street/out_cash_point_component.h"
#include "game/street/out_cash_point_script.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"
#include "shell/economy/ui_money_extension.h"
#include "shell/flow/menu_manager.h"

LEVEL_COMPONENT_DEFINE(GameComponentNeighbour)

std::shared_ptr<GameComponentNeighbour::Data> GameComponentNeighbour::Get(
    const engine::Ref<LevelPlayer>& player) {
    // Stays empty without a player or a street root, so callers test the returned pointer.
    std::shared_ptr<Data> data;
    if (player) (void)player->TryGetExtra(engine::Any(std::string(c_key)), data);
    return data;
}

void GameComponentNeighbour::Data::Start(const InitArgs& initData) {
    _player = CargoLevel::ShellPlayer(initData.player);
    // Stored as a shared pointer to Data, the same type Get asks for; the two must change
    // together.
    _player->SetExtra(engine::Any(std::string(c_key)),
                      engine::Any(std::static_pointer_cast<Data>(shared_from_this())));
    _components = initData.components;
    // The set-up is deferred because PlaceAtLastHouse looks up houses, which register with their
    // manager in their own Start.
    _player->FixedRoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::DelayedStart));
}

void GameComponentNeighbour::Data::DelayedStart(bool complete, engine::Any) {
    if (!complete || !_player) return;
    // The link count is checked before firing; without output 0 an empty value is passed on, no
    // character is found, and the warning below is logged.
    _character =
        CargoLevel::ComponentIn<CharacterController>(LinkCount(0) > 0 ? Fire(0) : engine::Any());
    if (_character)
        UIMoneyExtension::SetMainWallet(_player, _character->wallet);
    else
        engine::Debug::LogWarning("The street's output 0 leads to no player character.");

    _camera = nullptr;
    // When the output leads to something other than a camera, _camera stays empty, and the later
    // steps test for that.
    if (LinkCount(1) > 0) (void)Fire(1).TryGet(_camera);
    if (_camera && _camera->CameraToUpdate())
        _camera->CameraToUpdate()->SetOrthographicSize(cameraOrthographicSize);

    if (controlRes) {
        _controls = engine::Instantiate(controlRes, _player->GetTransform(), false);
        if (const engine::Ref<engine::Canvas> canvas = _controls ? _controls->Canvas() : nullptr) {
            canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
            canvas->SetWorldCamera(engine::Camera::Main());
            canvas->SetPlaneDistance(kControlsPlaneDistance);
        }
    }

    if (const engine::Ref<AGameContext>& context = _player->Context())
        CargoAnalytics::Get(*context)->playerEnteredNeighborhood.FireEvent({}, -1);

    // The character is moved before the camera teleports, so the view opens on the final position,
    // not on the place the level gave the character.
    PlaceAtLastHouse();
    UpdateCamera(true);
    _player->RoutineManager().DoRoutine(
        BindComponent<RoutineManager::RoutineUpdate>(this, &Data::FrameUpdate), -1.0f);
}

void GameComponentNeighbour::Data::PlaceAtLastHouse() {
    ALevelSet::ID last;
    if (!_character || !TryGetLastOpenedId(last)) return;
    std::shared_ptr<OutCashPointComponent::Data> house;
    // A saved house the street no longer holds (edited content, another level set) leaves the
    // character where the level places it.
    if (!OutCashPointComponent::Manager::Get(_player)->TryGetPoint(last, house) || !house ||
        !house->Script()) {
        engine::Debug::LogWarning("The house entered last (" + last.ToString() +
                                  ") is not on this street; the player starts at its place.");
        return;
    }
    _character->GetTransform()->SetPosition(house->Script()->WorldSpawntPoint());
}

void GameComponentNeighbour::Data::UpdateCamera(bool teleport) {
    if (!_camera || !_character) return;
    // The camera keeps its own rotation and takes just the position from the character. The target
    // must be set before the teleport below, which jumps to it.
    _camera->SetTarget(engine::Pose(_character->GetTransform()->Position(), _camera->Rotation()),
                       true);
    if (teleport) _camera->TeleportToTarget();
}

void GameComponentNeighbour::Data::FrameUpdate(float, const engine::Any&) {
    const engine::Vector2 axis = _controls ? _controls->Axis() : engine::Vector2();
    UpdateCamera(false);
    if (!_character || !_camera) return;
    const engine::Quaternion flat = ACameraComponentData::FlattenRotation(_camera->Rotation());
    // The stick's y becomes the z direction: an axis of (0, 1) turns into (0, 0, 1), which the
    // camera's flattened rotation then converts to a world direction.
    _character->SetInput(flat * engine::Vector3(axis.x, 0.0f, axis.y));
}

void GameComponentNeighbour::Data::CharacterTriesToEnterHome(
    ALevelSet::ID levelId, const engine::Ref<CharacterController>& character) {
    if (!character || character != _character || !_player) return;
    // Saved before the level is opened, so the house remains the last one even if opening it
    // fails.
    SaveLastOpenedID(levelId);
    const engine::Ref<AGameContext>& context = _player->Context();
    const auto& flow = context ? context->MenuManager() : nullptr;
    if (!flow) return;
    // The interstitial follows only when the level was really opened.
    if (!flow->TryOpenLevel(levelId)) return;
    context->ShowInterstitial(c_enterPlacement);
}

void GameComponentNeighbour::Data::TakeCharacterToNextHouse(const engine::Vector3& target,
                                                            float stopDistance) {
    if (_character && _character->arrowModule)
        _character->arrowModule->SetTarget(target, stopDistance, true);
}

bool GameComponentNeighbour::Data::TryGetLastOpenedId(ALevelSet::ID& id) const {
    const auto progress = _player ? CargoLevel::Progress(*_player) : nullptr;
    // The presence check tells a missing entry from a saved value of 0; on false, `id` is left
    // untouched.
    if (!progress || !progress->Has32BitValue(c_lastOpenedKey)) return false;
    id = ALevelSet::ID(progress->GetInt(c_lastOpenedKey, 0));
    return true;
}

void GameComponentNeighbour::Data::SaveLastOpenedID(ALevelSet::ID id) {
    const auto progress = _player ? CargoLevel::Progress(*_player) : nullptr;
    if (!progress) return;
    // The packed value is what TryGetLastOpenedId passes to the ID constructor, so both must use
    // the same form.
    progress->SetInt(c_lastOpenedKey, id.Value());
    CargoLevel::Save(*_player);
}
