#include "level/runtime/level.h"

#include "engine/core/game_object.h"
#include "level/runtime/async_operation_group.h"
#include "level/runtime/level_player.h"

REFLECT_DEFINE(AssetReferenceDecorSet)
REFLECT_DEFINE(Level)

engine::Ref<GameSetup> Level::GameSetup() {
    if (!_gameSetup) _gameSetup = GameSetup::DefaultSetup();
    return _gameSetup;
}

const engine::Type& Level::PieceType() const { return engine::TypeOf<Piece>(); }
const engine::Type& Level::PlayerType() const { return engine::TypeOf<LevelPlayer>(); }
const engine::Type& Level::GameSetupType() const { return engine::TypeOf<::GameSetup>(); }

void Level::LoadReferences(const std::shared_ptr<AsyncOperationGroup>& operations) {
    if (!decorationSet.RuntimeKeyIsValid()) return;
    // The level asset outlives its players: a later play shares the set loaded by the first.
    operations->Add(decorationSet.engine::AssetReference::EnsureLoad());
}

engine::Ref<LevelPlayer> Level::PlayLevel() {
    const engine::Ref<engine::GameObject> object = engine::GameObject::Create(Name());
    engine::Ref<engine::Object> made;
    // What is not an engine object leaves `made` none, refused below.
    (void)PlayerType().CreateInstance().TryGet(made);
    const engine::Ref<LevelPlayer> player = made.As<LevelPlayer>();
    if (!player) {
        engine::Object::DestroyImmediate(made);
        throw engine::InvalidOperationException("'" + PlayerType().Name() +
                                                "' is not a level player type.");
    }
    object->AttachComponent(player);
    // A player that never loaded is not refused.
    (void)player->LoadLevel(engine::Ref<Level>(this), nullptr, true, nullptr);
    return player;
}
