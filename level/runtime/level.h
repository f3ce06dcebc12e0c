// A level: the top piece of a game level, with its setup asset. The level player plays it.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/assets/asset_reference.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/game_setup.h"
#include "level/runtime/piece.h"

class AsyncOperationGroup;
class DecorationSet;
class LevelPlayer;

/// A reference to the decoration set of a level.
struct AssetReferenceDecorSet : engine::AssetReferenceTyped<DecorationSet> {
    REFLECT_STRUCT(AssetReferenceDecorSet, SERIALIZED_PROTECTED(_assetKey))
};

class Level : public Piece {
public:
    /// Tiles and decoration visuals of the level; loaded with the level.
    AssetReferenceDecorSet decorationSet;
    /// Free label set by the author; nothing reads it at run time.
    int32_t tag = 0;

    /// The level's setup; without one, the shared default setup, which is then kept here.
    virtual engine::Ref<::GameSetup> GameSetup();
    virtual void SetGameSetup(const engine::Ref<::GameSetup>& setup) { _gameSetup = setup; }
    virtual const engine::Type& PieceType() const;
    /// The behaviour type that plays this level.
    virtual const engine::Type& PlayerType() const;
    virtual const engine::Type& GameSetupType() const;
    /// Adds the load of the decoration set, when it names an asset, to `operations` (started
    /// by the first play; later plays share it).
    virtual void LoadReferences(const std::shared_ptr<AsyncOperationGroup>& operations);

    /// A new scene object named after this level with a behaviour of PlayerType on it, which
    /// loads this level and starts it once loaded.
    engine::Ref<LevelPlayer> PlayLevel();

private:
    engine::Ref<::GameSetup> _gameSetup;

    REFLECT_DERIVED(Level, Piece, SERIALIZED(_gameSetup), decorationSet, tag)
};
