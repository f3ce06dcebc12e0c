// Marker types of idle levels' templates and assets: they carry no state and do nothing; level
// designers place them so that other tools can find the objects they mark.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"

class CameraUtils : public engine::Behaviour {
    REFLECT_DERIVED(CameraUtils, engine::Behaviour)
};

class OutSpawnPointScript : public engine::Behaviour {
    REFLECT_DERIVED(OutSpawnPointScript, engine::Behaviour)
};

namespace IdleGame {
class Character : public engine::Behaviour {
    REFLECT_DERIVED(IdleGame::Character, engine::Behaviour)
};
}  // namespace IdleGame

class ComponentFix : public engine::Object {
    REFLECT_DERIVED(ComponentFix, engine::Object)
};
