/*
 * Fills a reusable panel with one world of the catalogue and passes cell taps on. SetLevels places
 * the panel, resizes the cell list only when the world changes, then refreshes each cell from the
 * player's progress. The level index kept in a cell's tag is what ElementClicked later reports,
 * together with the panel.
 */
#include "shell/intro/world_select_panel.h"

#include <string>

#include "shell/context/game_context.h"

REFLECT_DEFINE(WorldSelectPanel)

void WorldSelectPanel::Awake() { _tr = GetTransform().As<engine::RectTransform>(); }

void WorldSelectPanel::SetLevels(const AGameContext& gc, int32_t worldIndex,
                                 const engine::Vector3& localPosition) {
    // Looked up on demand, so SetLevels also works before Awake has run.
    if (!_tr) _tr = GetTransform().As<engine::RectTransform>();
    if (_tr) _tr->SetAnchoredPosition({localPosition.x, localPosition.y});
    const engine::Ref<ALevelSet> catalogue = gc.LevelData();
    if (!catalogue) return;
    if (worldIndex != _worldIndex) {
        if (title) title->SetText("World " + std::to_string(worldIndex + 1));
        _worldIndex = worldIndex;
        elements.SetCount(catalogue->GetLevelCount(worldIndex));
    }
    const auto progress = gc.GameProgressValue();
    const auto clicked = ListElement::Clicked::Handler::BindWeak(
        std::static_pointer_cast<WorldSelectPanel>(shared_from_this()),
        &WorldSelectPanel::ElementClicked);
    for (int32_t i = 0; i < elements.Count(); ++i) {
        const engine::Ref<LevelElement> cell = elements[i];
        if (cell->title) cell->title->SetText(std::to_string(i + 1));
        cell->tag = i;
        // Assignment replaces the handler of the previous call, so repeated refreshes do not make
        // one tap report twice.
        cell->MainButtonClicked = clicked;
        const ALevelSet::ID id = ALevelSet::ID::New(worldIndex, i);
        const bool unlocked =
            progress ? progress->IsUnlocked(*catalogue, id, gc) : gc.bypassLevelUnlocking;
        cell->SetState(unlocked ? cell->mainState : cell->disabledState);
        std::shared_ptr<LevelResult> result;
        const bool played = progress && progress->TryGetLevelResult(id, result) && result;
        // A level without a result shows no pictures, and a negative tier such as -1 is raised to
        // 0.
        cell->scoreImages.SetCount(played ? std::max(0, result->levelChallenge) : 0);
    }
}

void WorldSelectPanel::ElementClicked(engine::Ref<ListElement> element) {
    if (element) onLevelButtonClicked.Invoke(engine::RefTo(this), element->tag);
}
