// What the cargo game's debug pages reach in the level being played: each answers none when no
// level runs or the level has no such part.
#pragma once
#include <memory>

#include "engine/core/object.h"
#include "game/director/game_component_idle_shopping.h"
#include "shell/context/base_level_player.h"
#include "shell/context/game_context.h"

class CharacterController;
class DebugModePhysic;

namespace cargo_debug {

/// The level player of the context's screen flow.
engine::Ref<BaseLevelPlayer<>> CurrentPlayer(const engine::Ref<GameContext>& context);
/// The house director of that level.
std::shared_ptr<GameComponentIdleShopping::Data> Director(const engine::Ref<GameContext>& context);
/// The director's player character.
engine::Ref<CharacterController> Character(const engine::Ref<GameContext>& context);
/// The level's debug handles on the player.
engine::Ref<DebugModePhysic> Physic(const engine::Ref<GameContext>& context);

}  // namespace cargo_debug
