// AnimationItemManager: hides a capture scene's items when it is made; animations show them.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/list.h"
#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"

class AnimationItemManager : public engine::Behaviour {
public:
    engine::List<engine::Ref<engine::Transform>> allItems = nullptr;

    /// Deactivates every listed object.
    void Awake() override;

    REFLECT_DERIVED(AnimationItemManager, engine::Behaviour, allItems)
};
