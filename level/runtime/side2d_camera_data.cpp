/*
 * Defines the reflection data for the camera settings and their nested centre record.
 */
#include "level/runtime/side2d_camera_data.h"

REFLECT_DEFINE(Side2DCameraData::CenterData)
REFLECT_DEFINE(Side2DCameraData)
