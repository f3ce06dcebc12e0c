/*
 * Holds the reflection definitions of marker types without code of their own.
 */
#include "idle/scripts/markers.h"

REFLECT_DEFINE(CameraUtils)
REFLECT_DEFINE(OutSpawnPointScript)
REFLECT_DEFINE(IdleGame::Character)
REFLECT_DEFINE(ComponentFix)
