/*
 * Turns a character's stay in a trigger area into one delayed action. An accepted entry starts a
 * loading routine, whose UpdateLoading step claims the character from the level's shared Manager,
 * advances the loader and finally runs the action. Overlapping delayers compete through that
 * Manager: the first to claim the character fills, while the others keep restarting their own
 * clock. The claim lasts until the character leaves, the delayer is deactivated or it is
 * destroyed. Activate must come first, since entries are ignored without a player.
 */
#include "game/player/character_trigger_action_delayer.h"

#include <algorithm>

#include "engine/core/time.h"
#include "game/cargo/cargo_level.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"

REFLECT_DEFINE(CharacterTriggerActionDelayer)

// ---- the manager ------------------------------------------------------------------------------

std::shared_ptr<CharacterTriggerActionDelayer::Manager> CharacterTriggerActionDelayer::Manager::Get(
    const engine::Ref<LevelPlayer>& player) {
    return CargoLevel::SharedExtra<Manager>(player, c_key,
                                            [] { return std::make_shared<Manager>(); });
}

bool CharacterTriggerActionDelayer::Manager::TryOwnCharacter(
    const CharacterTriggerActionDelayer* delayer,
    const engine::Ref<CharacterController>& character) {
    // A known character is answered from its existing pair, so a second delayer cannot displace
    // the owner, and a repeated claim by the owner adds no duplicate.
    for (const auto& pair : _pairs)
        if (pair.first == character) return pair.second == delayer;
    _pairs.emplace_back(character, delayer);
    return true;
}

void CharacterTriggerActionDelayer::Manager::ReleaseCharacter(
    const CharacterTriggerActionDelayer* delayer,
    const engine::Ref<CharacterController>& character) {
    const auto it = std::find_if(_pairs.begin(), _pairs.end(),
                                 [&](const auto& pair) { return pair.first == character; });
    // The owner check matters when a delayer that was only waiting is left: it must not free a
    // character that another one is serving.
    if (it != _pairs.end() && it->second == delayer) _pairs.erase(it);
}

const CharacterTriggerActionDelayer* CharacterTriggerActionDelayer::Manager::OwnerOf(
    const engine::Ref<CharacterController>& character) const {
    for (const auto& pair : _pairs)
        if (pair.first == character) return pair.second;
    return nullptr;
}

// ---- the delayer ------------------------------------------------------------------------------

CharacterTriggerActionDelayer::~CharacterTriggerActionDelayer() {
    // A delayer that goes away frees its character, so that another one can serve it.
    if (_manager && _character) _manager->ReleaseCharacter(this, _character);
    // The routine's callbacks are bound to `this`, so it must not outlive the delayer.
    _updateRoutine.Stop();
}

void CharacterTriggerActionDelayer::Activate(const engine::Ref<LevelPlayer>& player,
                                             Callback doAction) {
    _ignoreUntil = -1.0f;
    _player = player;
    _doAction = std::move(doAction);
    _manager = Manager::Get(player);
    MakeLoadingRest();
}

void CharacterTriggerActionDelayer::Deactivate() {
    // Runs while the collider and manager are still set, so the claim is released and
    // onCharacterExit fires if a character is inside.
    OnTriggerExit(_collider);
    StopLoading();
    MakeLoadingRest();
    _player = {};
    _doAction = nullptr;
}

void CharacterTriggerActionDelayer::MakeLoadingRest() {
    if (!loadingImage) return;
    if (filledAtRest) {
        loadingImage->SetEnabled(true);
        loadingImage->SetFillAmount(1.0f);
    } else {
        loadingImage->SetEnabled(false);
    }
}

void CharacterTriggerActionDelayer::OnTriggerEnter(const engine::Ref<TriggerCallbacks>&,
                                                   const engine::Ref<engine::Collider>& collider) {
    if (!_player || _character) return;
    engine::Ref<CharacterController> character;
    if (!CharacterController::TryGet(collider, character)) return;
    _collider = collider;
    _character = character;
    // The character is recorded before these checks, so its exit is still reported when no loading
    // starts. Dropping the cargo inside the area does not start loading; that takes a new entry.
    if (character->carryManager->IsCarryingAnything() || character->IsBusy() ||
        engine::Time::TimeSeconds() < _ignoreUntil)
        return;
    StopLoading();
    if (loadingImage) {
        loadingImage->SetEnabled(true);
        loadingImage->SetFillAmount(0.0f);
    }
    if (loadingEffect) (void)loadingEffect->Play();
    _startTime = 0.0f;
    _updateRoutine = _player->RoutineManager().DoRoutine(
        RoutineManager::RoutineUpdate::Bind(this, &CharacterTriggerActionDelayer::UpdateLoading),
        -1.0f,
        RoutineManager::RoutineFinish::Bind(this, &CharacterTriggerActionDelayer::LoadingFinished));
}

void CharacterTriggerActionDelayer::OnTriggerExit(const engine::Ref<TriggerCallbacks>&,
                                                  const engine::Ref<engine::Collider>& collider) {
    OnTriggerExit(collider);
}

void CharacterTriggerActionDelayer::OnTriggerExit(const engine::Ref<engine::Collider>& collider) {
    if (!collider || collider != _collider) return;
    if (_character) {
        if (_manager) _manager->ReleaseCharacter(this, _character);
        if (onCharacterExit) onCharacterExit();
    }
    _character = {};
    // Deactivate passes `_collider` itself, so the parameter may refer to this very member and
    // must not be read after this line.
    _collider = {};
    StopLoading();
}

void CharacterTriggerActionDelayer::UpdateLoading(float time, const engine::Any&) {
    if (!_character) {
        StopLoading();
        return;
    }
    // While another delayer owns the character, the start moves along with the time and the fill
    // stays at 0. If the last refused step is at 2.0 s and the delay is 1.5 s, the loader is half
    // full at 2.75 s and full at 3.5 s.
    if (_manager && !_manager->TryOwnCharacter(this, _character)) _startTime = time;
    // A delay of 0 or less fills at once rather than dividing by it.
    const float t = openDelay > 0.0f ? (time - _startTime) / openDelay : 1.0f;
    if (loadingImage) loadingImage->SetFillAmount(filledAtRest ? 1.0f - t : t);
    // A full loader waits here, step after step, until the character stands still.
    if (t < 1.0f || _character->IsWalking()) return;
    // Loading ends before the action runs, so the action happens once per entry and finds no
    // routine in progress. The claim is kept, so an overlapping delayer goes on waiting until the
    // character leaves this area.
    StopLoading();
    if (_doAction) _doAction();
}

void CharacterTriggerActionDelayer::LoadingFinished(bool, engine::Any) {
    if (loadingEffect) loadingEffect->Stop();
    MakeLoadingRest();
}

void CharacterTriggerActionDelayer::StopLoading() {
    RoutineManager::Routine routine = _updateRoutine;
    // The member is cleared before Stop, so a callback that runs during the stop sees no loading
    // routine, and a nested StopLoading has nothing left to end.
    _updateRoutine = {};
    routine.Stop();
}
