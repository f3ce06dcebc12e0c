#include "level/runtime/level.h"

#include "level/runtime/level_player.h"

engine::Ref<GameSetup> Level::GameSetup() {
    if (!_gameSetup) _gameSetup = GameSetup::DefaultSetup();
    return _gameSetup;
}

const engine::Type& Level::PieceType() const { return engine::TypeOf<Piece>(); }
const engine::Type& Level::PlayerType() const { return engine::TypeOf<LevelPlayer>(); }
const engine::Type& Level::GameSetupType() const { return engine::TypeOf<::GameSetup>(); }
