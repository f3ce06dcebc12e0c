/*
 * Keeps one selection per level player and tells items when they enter or leave it. The list is
 * changed before an item's handler runs, so handlers that read the selection see the new state.
 */
#include "idle/clicks/selection_manager.h"

#include <string>

#include "idle/clicks/base_selectable.h"

std::shared_ptr<SelectionManager> SelectionManager::Get(const engine::Ref<LevelPlayer>& player) {
    if (!player) return nullptr;
    std::shared_ptr<SelectionManager> manager;
    if (player->TryGetExtra(std::string(c_key), manager) && manager) return manager;
    manager = std::make_shared<SelectionManager>();
    manager->_player = player;
    player->SetExtra(std::string(c_key), manager);
    return manager;
}

void SelectionManager::SetSelection(const engine::Ref<BaseSelectable>& selectable) {
    Clear();
    if (!selectable) return;
    _selection.push_back(selectable);
    selectable->OnSelected();
}

void SelectionManager::Clear() {
    // Deselection handlers may change the selection; they see it as it was.
    const std::vector<engine::Ref<BaseSelectable>> selected = std::move(_selection);
    _selection.clear();
    // The loop walks a local list, so a handler that calls Remove or SetSelection cannot disturb
    // it.
    for (const auto& s : selected)
        if (s) s->OnDeselected();
}

void SelectionManager::Remove(const engine::Ref<BaseSelectable>& selectable) {
    for (size_t i = 0; i < _selection.size(); ++i) {
        // Items match by object identity; one that is not selected gets no OnDeselected.
        if (_selection[i].RawObject() != selectable.RawObject()) continue;
        _selection.erase(_selection.begin() + static_cast<std::ptrdiff_t>(i));
        if (selectable) selectable->OnDeselected();
        return;
    }
}
