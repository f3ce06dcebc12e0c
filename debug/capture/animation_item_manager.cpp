/*
 * Deactivates the object of each listed item in Awake, skipping empty references.
 */
#include "debug/capture/animation_item_manager.h"

#include "engine/core/game_object.h"

REFLECT_DEFINE(AnimationItemManager)

void AnimationItemManager::Awake() {
    for (const auto& item : allItems)
        if (item) item->GetGameObject()->SetActive(false);
}
