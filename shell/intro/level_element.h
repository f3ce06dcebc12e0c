// LevelElement: a level's cell on the level-select screen: a list cell that also shows one
// picture per challenge tier the player has reached on the level.
#pragma once
#include "engine/reflect/reflect.h"
#include "engine/ui/image.h"
#include "shell/flow/list_element.h"
#include "shell/menus/ui_collection.h"

class LevelElement : public ListElement {
public:
    using ScoreCollection = UICollection<engine::Image>;

    /// One picture per tier reached.
    ScoreCollection scoreImages;

    LevelElement() { extraAnimLayer = 1; }

    REFLECT_DERIVED(LevelElement, ListElement, scoreImages)
};
