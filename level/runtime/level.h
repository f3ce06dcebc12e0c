// A level: the top piece of a game level, with its setup asset. The level player plays it.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/game_setup.h"
#include "level/runtime/piece.h"

class LevelPlayer;

class Level : public Piece {
public:
    /// Free label set by the author; nothing reads it at run time.
    int32_t tag = 0;

    /// The level's setup; without one, the shared default setup, which is then kept here.
    virtual engine::Ref<::GameSetup> GameSetup();
    virtual void SetGameSetup(const engine::Ref<::GameSetup>& setup) { _gameSetup = setup; }
    virtual const engine::Type& PieceType() const;
    /// The behaviour type that plays this level.
    virtual const engine::Type& PlayerType() const;
    virtual const engine::Type& GameSetupType() const;

private:
    engine::Ref<::GameSetup> _gameSetup;

    REFLECT_DERIVED(Level, Piece, SERIALIZED(_gameSetup), tag)
};
