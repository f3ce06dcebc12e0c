// The settings of the side-scrolling 2D camera: a stored record that level setups carry and hand
// on. Its fields belong to the action-game modules.
#pragma once
#include "engine/reflect/reflect.h"

class Side2DCameraData {
public:
    virtual ~Side2DCameraData() = default;

    REFLECT(Side2DCameraData)
};
