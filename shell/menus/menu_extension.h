// MenuExtension: the base behaviour of add-on components placed beside a menu.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"

class MenuExtension : public engine::Behaviour {
    REFLECT_DERIVED(MenuExtension, engine::Behaviour)
};
