/*
 * Applies the saved physics mode to the player when the level starts and gives the debug menu
 * access to the box-take delay. Start must run first: it finds the character, which the player
 * lookup, the saving and the delay all go through. The saved flag is read only there, while a
 * changed delay acts on the running carry manager.
 */
#include "game/player/debug_mode_physic.h"

#include <string>

#include "foundation/serialization/base_game_progress.h"
#include "game/cargo/cargo_level.h"
#include "game/player/carry_manager.h"
#include "game/player/character_controller.h"
#include "idle/stacks/grid_item_stack.h"
#include "shell/context/base_level_player.h"

REFLECT_DEFINE(DebugModePhysic)

namespace {

/// The level-player extra under which the street's root registers.
constexpr const char* kDebugStreetRootKey = "ob_gcn_lvl";

// An extra that is registered but holds none does not count as a street.
bool DebugIsStreet(const LevelPlayer& player) {
    engine::Any root;
    return player.TryGetExtra(engine::Any(std::string(kDebugStreetRootKey)), root) &&
           !root.IsNone();
}

}  // namespace

std::shared_ptr<DebugModePhysic::Manager> DebugModePhysic::Manager::Get(
    const engine::Ref<LevelPlayer>& player) {
    return CargoLevel::SharedExtra<Manager>(player, c_key,
                                            [] { return std::make_shared<Manager>(); });
}

engine::Ref<BaseLevelPlayer<void>> DebugModePhysic::Player() const {
    return _characterController ? _characterController->Player()
                                : engine::Ref<BaseLevelPlayer<void>>();
}

void DebugModePhysic::Start() {
    _characterController = GetComponent<CharacterController>();
    const engine::Ref<BaseLevelPlayer<void>> player = Player();
    if (!player) return;
    const auto progress = CargoLevel::Progress(*player);
    // Without progress the mode is off.
    _isPhysic = progress && progress->GetBool(c_saveKey, false);
    const engine::Ref<engine::BoxCollider> body = GetComponent<engine::BoxCollider>();
    if (_isPhysic && body && body->IsTrigger() && !DebugIsStreet(*player)) {
        // Areas recognise the player by its trigger: a twin keeps it while the body turns solid.
        _standInTrigger = GetGameObject()->AddComponent<engine::BoxCollider>();
        _standInTrigger->SetCenter(body->Center());
        _standInTrigger->SetSize(body->Size());
        _standInTrigger->SetIsTrigger(true);
        body->SetIsTrigger(false);
    }
    // Registers in either mode, replacing an instance registered earlier for the level.
    Manager::Get(player)->Register(engine::RefTo(this));
    // Must be read before SetCargoTakeDelay first overwrites it. If 0.5 is read here, passing
    // false writes 0.01 and passing true brings 0.5 back.
    if (const float* delay = TakeDelay()) _defaultTakeDelay = *delay;
}

void DebugModePhysic::SetData(bool value) {
    const engine::Ref<BaseLevelPlayer<void>> player = Player();
    // A setting that cannot be saved raises an exception instead of being dropped silently.
    if (!player) engine::ThrowNullReference();
    const auto progress = CargoLevel::Progress(*player);
    if (!progress) engine::ThrowNullReference();
    progress->SetBool(c_saveKey, value);
    CargoLevel::Save(*player);
}

void DebugModePhysic::SetCargoTakeDelay(bool value) {
    if (float* delay = TakeDelay()) *delay = value ? _defaultTakeDelay : kFastTakeDelay;
}

// Points at the carry manager's own field, so writing through it changes the delay in use; null
// until Start has found a character with a carry manager.
float* DebugModePhysic::TakeDelay() const {
    if (!_characterController || !_characterController->carryManager) return nullptr;
    return &_characterController->carryManager->boxTakeDelay;
}
