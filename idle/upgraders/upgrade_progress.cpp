/*
 * Walks from the unit to its spawner, the spawner's level player and that player's game context,
 * where the saved progress hangs; a gap in that chain makes Of answer null and Save do nothing.
 */
#include "idle/upgraders/upgrade_progress.h"

#include "foundation/serialization/game_progress_data.h"
#include "level/context/base_game_context.h"
#include "level/runtime/level_player.h"

namespace {

const BaseGameContext<>* UpgradeProgressContextOf(const IUnit* unit) {
    if (!unit || !unit->Spawner()) return nullptr;
    const engine::Ref<LevelPlayer>& player = unit->Spawner()->LevelPlayerRef();
    return player && player->GameContext() ? player->GameContext().Get() : nullptr;
}

}  // namespace

std::shared_ptr<AGameProgress> UpgradeProgress::Of(const IUnit* unit) {
    const BaseGameContext<>* context = UpgradeProgressContextOf(unit);
    // A record that is not an AGameProgress also comes back as null.
    return context ? std::dynamic_pointer_cast<AGameProgress>(context->BaseGameProgressValue())
                   : nullptr;
}

void UpgradeProgress::Save(const IUnit* unit) {
    const BaseGameContext<>* context = UpgradeProgressContextOf(unit);
    if (!context) return;
    // Rewrites the value the file already holds; callers pass no record.
    if (GameProgressData<>* file = context->BaseGameProgress())
        file->SaveValue(file->ValueUnsafe());
}
