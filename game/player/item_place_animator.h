// CharacterController::ItemPlaceAnimator: moves a placed item and its parts into their places one
// after another: each entry starts `delayBetweenItems` after the one before and takes
// `animationDuration` seconds of game time from where it stood to its target pose.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/transform.h"
#include "engine/math/geometry.h"
#include "engine/reflect/reflect.h"
#include "game/dropzones/drop_zone_component.h"
#include "game/player/character_controller.h"

class CharacterController::ItemPlaceAnimator {
public:
    /// One moving transform and where it lands.
    struct Item {
        engine::Ref<engine::Transform> item;
        DropZoneComponent::ItemLocation target;
        engine::Pose startPose;
        bool isInitialized = false;
    };

    /// Seconds between the starts of two entries.
    float delayBetweenItems = 0.15f;
    /// Seconds one entry takes to land.
    float animationDuration = 0.3f;

    /// Prepares the animator with nothing to move.
    void Initialize();
    /// No entries; the time starts now.
    void Reset();
    /// Appends an entry for `item` towards `targetLocation`.
    void AddItem(const engine::Ref<engine::Transform>& item,
                 const DropZoneComponent::ItemLocation& targetLocation);
    /// Moves every entry for the current time; `itemPlaced` tells whether one landed in this
    /// call (each is reported once). True while some entry is still waiting or moving.
    [[nodiscard]] bool Update(bool& itemPlaced);
    int32_t Count() const { return static_cast<int32_t>(_items.size()); }

private:
    std::vector<Item> _items;
    float _time = 0.0f;
    int32_t _placedIndex = -1;

    REFLECT(CharacterController::ItemPlaceAnimator, delayBetweenItems, animationDuration,
            PRIVATE(_time), PRIVATE(_placedIndex))
};
