/*
 * Start stores the level player first, then prepares the modules that the other methods rely on.
 * Each Update runs the navigation step, turns the arrow while it is active, lets the carry manager
 * work and lastly decides whether the stored input reaches the mover. Walk-stop requests and a
 * running action both block that input, so several callers can hold the player still
 * independently. Trigger contacts go straight to the carry manager. The arrow, warning text,
 * wrong-zone effect and hint each keep their own small state and are driven through calls such as
 * SetTarget, Display and OnEnter.
 */
#include "game/player/character_controller.h"

#include "engine/core/game_object.h"
#include "engine/core/text_format.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "game/cargo/cargo_level.h"
#include "game/context/cargo_analytics.h"
#include "game/player/carry_manager.h"
#include "game/player/item_place_animator.h"
#include "game/player/prime_popup_manager.h"

REFLECT_DEFINE(CharacterController)
REFLECT_DEFINE(CharacterController::ArrowModule)
REFLECT_DEFINE(CharacterController::WarningText)
REFLECT_DEFINE(CharacterController::WarningParticleModule)
REFLECT_DEFINE(CharacterController::FindDropAreaText)

namespace {

void PlayerSetShown(const engine::Ref<engine::Transform>& transform, bool shown) {
    // Compares with the current state first, so repeated calls with the same value do not reach
    // SetActive again. An empty transform is skipped, which makes the displays optional.
    if (transform && transform->GetGameObject()->ActiveSelf() != shown)
        transform->GetGameObject()->SetActive(shown);
}

}  // namespace

// ---- the character ----------------------------------------------------------------------------

CharacterController::CharacterController()
    : carryManager(std::make_shared<CarryManager>()),
      primePopupManager(std::make_shared<PrimePopupManager>()),
      itemAnimator(std::make_shared<ItemPlaceAnimator>()) {}

CharacterController::~CharacterController() = default;

bool CharacterController::TryGet(const engine::Ref<engine::Collider>& trigger,
                                 engine::Ref<CharacterController>& character) {
    // Cleared before the checks so that a failed call cannot leave the caller with a character
    // from an earlier one.
    character = {};
    if (!trigger || !trigger->IsTrigger() || !trigger->GetGameObject()->CompareTag(PlayerTag))
        return false;
    character = trigger->GetComponent<CharacterController>();
    return static_cast<bool>(character);
}

bool CharacterController::IsWalking() const {
    if (!moveModule) return false;
    // A path counts as walking even when the input is zero.
    if (moveModule->IsNavigating()) return true;
    // The squared length is compared, so 1e-10 stands for an input length of 0.00001; anything
    // shorter is treated as standing still.
    return moveModule->Input().SqrMagnitude() >= 1e-10f;
}

// Each call needs one matching StartWalking. After two stops the count is 2, and a single start
// leaves 1, which still holds the player in Update.
void CharacterController::StopWalking() { ++_stopWalkRequestCount; }

void CharacterController::StartWalking() { --_stopWalkRequestCount; }

bool CharacterController::Owns(const engine::Ref<engine::Collider>& collider) const {
    return collider && collider->GetGameObject() == GetGameObject();
}

engine::Ref<engine::Animator> CharacterController::GetAnimator() const {
    return BaseNavigationCharacter::GetAnimator();
}

void CharacterController::Start(const BaseComponent::InitArgs& initData) {
    _player = CargoLevel::ShellPlayer(initData.player);
    GetGameObject()->SetTag(PlayerTag);
    // Without a context the move speed and the carry speed rate keep the values they already have.
    if (const engine::Ref<AGameContext> context = _player->Context()) {
        const engine::Ref<CargoAnalytics> analytics = CargoAnalytics::Get(*context);
        PrimePopupManager::CheckClaimEvent(*_player, "CharacterController", initData.componentId,
                                           analytics->primeEvent);
        if (moveModule)
            moveModule->SetSpeed(analytics->mainCharacterSpeed.GetValue(moveModule->Speed()));
        carryManager->carrySpeedRate =
            analytics->mainCharacterCarrySpeedRatio.GetValue(carryManager->carrySpeedRate);
    }
    if (visualUpdater) visualUpdater->Init(_player);
    arrowModule->Initialize(GetTransform());
    carryManager->Initialize(*this);
    primePopupManager->Initialize();
    itemAnimator->Initialize();
    // Only hides the root; with `enabled` false the text itself is left as it was.
    findDropAreaText.SetEnabled(false, {});
    if (tutorialCanvas) tutorialCanvas->SetWorldCamera(engine::Camera::Main());
}

void CharacterController::Update() {
    BaseNavigationCharacter::Update();
    if (arrowModule->Active()) arrowModule->UpdateRotation();
    carryManager->Update(*this);
    if (!moveModule) return;
    // While stopped or busy, a zero input is written instead of skipping the call, so the mover is
    // not left with the direction of an earlier frame.
    if (_stopWalkRequestCount <= 0 && !IsBusy())
        moveModule->SetWorldInput(_input);
    else
        moveModule->SetInput(engine::Vector2());
}

void CharacterController::OnTriggerEnter(const engine::Ref<engine::Collider>& other) {
    (void)carryManager->OnTriggerEnter(*this, other);
}

void CharacterController::OnTriggerExit(const engine::Ref<engine::Collider>& other) {
    (void)carryManager->OnTriggerExit(*this, other);
}

// ---- the guide arrow --------------------------------------------------------------------------

void CharacterController::ArrowModule::Initialize(
    const engine::Ref<engine::Transform>& playerTransform) {
    _playerTransform = playerTransform;
    _active = false;
}

void CharacterController::ArrowModule::SetTarget(const engine::Vector3& target, float stopDistance,
                                                 bool showHouseText) {
    _stopDistance = stopDistance;
    if (showHouseText) PlayerSetShown(textTransform, true);
    _targetPos = target;
    if (arrow) (void)arrow->Play();
    // Must be set before UpdateRotation, which may call Stop at once if the player already stands
    // within range. In the reverse order the arrow would stay active after being stopped, so
    // Active() can be false right after SetTarget.
    _active = true;
    UpdateRotation();
}

void CharacterController::ArrowModule::UpdateRotation() {
    if (!_playerTransform) return;
    const engine::Vector3 delta = _targetPos - _playerTransform->Position();
    // Both sides are squared to avoid a root: with a stop distance of 2 and a delta of (1.5, 0,
    // 1), 3.25 <= 4 stops the arrow. With a distance of 0 only an exact match stops it, which also
    // keeps a zero vector out of LookRotation.
    if (delta.SqrMagnitude() <= _stopDistance * _stopDistance) {
        Stop();
        return;
    }
    if (arrow)
        arrow->GetTransform()->SetRotation(
            engine::Quaternion::LookRotation(delta, engine::Vector3::Up));
}

void CharacterController::ArrowModule::Stop() {
    _active = false;
    PlayerSetShown(textTransform, false);
    if (arrow) arrow->StopImmediately();
}

// ---- the warning text -------------------------------------------------------------------------

void CharacterController::WarningText::Display(CharacterController& chr, float duration) {
    // Ends the earlier timer before the text is shown; otherwise its close step could hide the new
    // warning too early.
    _action.Stop();
    PlayerSetShown(textRoot, true);
    if (!chr.Player()) engine::ThrowNullReference();
    const engine::Ref<CharacterController> owner(&chr);
    _action = chr.Player()->RoutineManager().DoAction(
        [owner, this](bool complete, engine::Any data) {
            // The character is checked before `this` is used, because the warning text is held by
            // the character.
            if (owner) CloseText(complete, std::move(data));
        },
        duration);
}

void CharacterController::WarningText::CloseText(bool, engine::Any) {
    PlayerSetShown(textRoot, false);
}

bool CharacterController::WarningText::IsShown() const {
    return textRoot && textRoot->GetGameObject()->ActiveSelf();
}

// ---- the wrong-drop-area effect ---------------------------------------------------------------

void CharacterController::WarningParticleModule::OnEnter() {
    _tempTime = 0.0f;
    _isReady = true;
}

void CharacterController::WarningParticleModule::OnExit() {
    if (_isReady) _isReady = false;
}

void CharacterController::WarningParticleModule::ParticleUpdate(float time, bool isBusy) {
    if (!_isReady) return;
    // The reset comes before the addition, so a busy frame of 0.25 s leaves 0.25, not 0. Without
    // busy frames, three such steps reach 0.75 and play the effect.
    if (isBusy) _tempTime = 0.0f;
    _tempTime += time;
    if (_tempTime < kDelay) return;
    // Disarming here limits the effect to one play per OnEnter, however long the player stays.
    _isReady = false;
    if (wrongZoneEffect) (void)wrongZoneEffect->Play();
}

// ---- the drop-area hint -----------------------------------------------------------------------

void CharacterController::FindDropAreaText::SetEnabled(bool enabled, const std::string& itemName) {
    // When enabled with an empty name, the root is still shown with the text it had before.
    if (enabled && !itemName.empty() && text) text->SetText(engine::Format(format, itemName));
    PlayerSetShown(root, enabled);
}
