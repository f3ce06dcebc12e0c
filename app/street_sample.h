// The runner's view of the neighbourhood street: where the player starts, what each house is
// (its rank, price, whether it is finished, its idle cash) and where the guide arrow points.
#pragma once
#include "level/runtime/level_player.h"

/// Prints the street of the level on `player`; nothing when the level is no street.
void ReportStreet(LevelPlayer& player);
