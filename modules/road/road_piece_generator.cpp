/*
 * Registers two plain record types for reflection; it holds no logic.
 */
#include "modules/road/road_piece_generator.h"

REFLECT_DEFINE(RoadPieceGenerator::RotatedPieceDefinition)
REFLECT_DEFINE(RoadPieceGenerator)
