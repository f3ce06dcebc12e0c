// WorldSelectPanel: one world's page of the level-select screen: a title and one cell per level
// of the world, marked open or locked and showing the tiers reached. The screen reuses two
// panels for whichever worlds are in view.
#pragma once
#include <cstdint>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "shell/intro/level_element.h"
#include "shell/menus/ui_collection.h"

class AGameContext;

class WorldSelectPanel : public engine::Behaviour {
public:
    using Elements = UICollection<LevelElement>;
    using LevelClicked = engine::Action<engine::Ref<WorldSelectPanel>, int32_t>;

    engine::Ref<engine::Text> title;
    Elements elements;
    /// Hears the panel and the level index of a tapped cell.
    LevelClicked onLevelButtonClicked;

    /// The world shown; -1 before the first SetLevels.
    int32_t WorldIndex() const { return _worldIndex; }
    void SetWorldIndex(int32_t index) { _worldIndex = index; }

    /// Places the panel at (x, y) of `localPosition` and shows world `worldIndex` of `gc`'s
    /// catalogue: the title and the cell count change only with the world, the cells' states
    /// and tier pictures every time.
    void SetLevels(const AGameContext& gc, int32_t worldIndex,
                   const engine::Vector3& localPosition);
    /// Tells onLevelButtonClicked of the cell's level (its tag).
    void ElementClicked(engine::Ref<ListElement> element);

    void Awake() override;

private:
    engine::Ref<engine::RectTransform> _tr;
    int32_t _worldIndex = -1;

    REFLECT_DERIVED(WorldSelectPanel, engine::Behaviour, title, elements)
};
