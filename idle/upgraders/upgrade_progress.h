// Where the idle upgraders find the saved progress of a unit's level and how they save it.
#pragma once
#include <memory>

#include "idle/units/unit_spawner_component.h"
#include "shell/context/game_progress.h"

namespace UpgradeProgress {
/// The progress record of the unit's level; none without a unit, a level or a saved game.
std::shared_ptr<AGameProgress> Of(const IUnit* unit);
/// Writes the progress record of the unit's level to its save file; nothing without one.
void Save(const IUnit* unit);
}  // namespace UpgradeProgress
