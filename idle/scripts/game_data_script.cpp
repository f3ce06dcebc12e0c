/*
 * Schedules a delayed, one-time write into the level's saved progress. Start resolves the player
 * and queues the action on its routine manager; when that ends, MarkSaved looks up the progress
 * through the player's context and saves the file.
 */
#include "idle/scripts/game_data_script.h"

#include "foundation/serialization/base_game_progress.h"
#include "foundation/serialization/game_progress_data.h"
#include "level/context/base_game_context.h"
#include "shell/context/base_level_player.h"

REFLECT_DEFINE(GameDataScript)

namespace {

// Seconds between the level's start and the mark.
constexpr float kGameDataMarkDelay = 0.5f;

}  // namespace

void GameDataScript::Start(const BaseComponent::InitArgs& initData) {
    _player = initData.player.As<BaseLevelPlayer<>>();
    if (!_player) return;
    // The callback runs later, so it carries its own reference and tests it before use.
    const engine::Ref<GameDataScript> self(this);
    _player->RoutineManager().DoAction(
        [self](bool complete, engine::Any data) {
            if (self) self->MarkSaved(complete, std::move(data));
        },
        kGameDataMarkDelay);
}

void GameDataScript::MarkSaved(bool complete, engine::Any) {
    if (!complete || !_player || !_player->GameContext()) return;
    const auto progress = _player->GameContext()->BaseGameProgressValue();
    // Testing the key first means a progress that already holds a nonzero mark is neither
    // rewritten nor saved again.
    if (!progress || progress->GetInt(has_save, 0) != 0) return;
    progress->SetInt(has_save, 1);
    if (GameProgressData<>* file = _player->GameContext()->BaseGameProgress())
        file->SaveValue(file->ValueUnsafe());
}
