// SelectionManager: the current selection of a level's selectables, in selection order. One per
// level, kept in the level player's extras.
#pragma once
#include <vector>

#include "engine/core/object.h"
#include "level/runtime/level_player.h"

class BaseSelectable;

class SelectionManager {
public:
    static constexpr const char* c_key = "idlSel";

    /// The manager of `player`'s level, made and stored on first use.
    static std::shared_ptr<SelectionManager> Get(const engine::Ref<LevelPlayer>& player);

    const std::vector<engine::Ref<BaseSelectable>>& Selection() const { return _selection; }
    /// Deselects everything, then selects `selectable` (nothing more for none).
    void SetSelection(const engine::Ref<BaseSelectable>& selectable);
    /// Deselects every selected item in order and empties the selection.
    void Clear();
    /// Deselects `selectable` when it is selected.
    void Remove(const engine::Ref<BaseSelectable>& selectable);

private:
    engine::Ref<LevelPlayer> _player;
    std::vector<engine::Ref<BaseSelectable>> _selection;
};
