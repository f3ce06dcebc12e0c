// DebugMenuCharacterScript: the debug menu's guide arrow on the player character. While on, each
// box taken points the character's arrow at the place of the next piece of that box's kind until
// the piece is placed; in the several-box mode it points again after each placement while boxes
// remain.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "shell/context/base_level_player.h"

class CharacterController;
class DebugModePhysic;

class DebugMenuCharacterScript : public engine::Behaviour {
public:
    engine::Ref<CharacterController> characterController;
    /// Holds the player's carry stack.
    engine::Ref<DebugModePhysic> debugModePhysic;

    /// Remembers `player` on first use; on follows the box takes, off stops following and hides
    /// the arrow at once.
    void SetHelperArrow(bool on, const engine::Ref<BaseLevelPlayer<>>& player);
    /// A box was taken: with at most one box on the carry stack, points at the next piece's place.
    void OnCargoTake(engine::Ref<CharacterController> character);
    /// A piece was placed: hides the arrow; points again while several boxes are still carried.
    void OnCargoDrop(engine::Ref<CharacterController> character);

private:
    void PointAtNextPlace(const engine::Ref<CharacterController>& character);

    engine::Ref<BaseLevelPlayer<>> _player;

    REFLECT_DERIVED(DebugMenuCharacterScript, engine::Behaviour, characterController,
                    debugModePhysic, PRIVATE(_player))
};
