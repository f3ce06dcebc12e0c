/*
 * Three extensions that refresh themselves when their menu is prepared. The level text and the
 * progress bar read the flow's last opened level once and write the result out, while the fade
 * runs on through the menu's action manager: a delay, then a routine that raises the alpha, then
 * the return of input. Each stage of the fade is started by the one before it.
 */
#include "shell/flow/level_extensions.h"

#include <string>

#include "engine/base/errors.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(LevelTextExtension)
REFLECT_DEFINE(LevelProgressBar)
REFLECT_DEFINE(DelayedFadeInExtension)

void LevelTextExtension::Prepare(const engine::Ref<BaseMenu>& menu) {
    const auto flow = menu ? menu->MenuManager().As<VarivAdovovOzozu::UI::MenuManager>() : nullptr;
    if (!flow) return;
    int32_t index = 0;
    if (!flow->TryGetLastOpenedLinearIndex(index)) {
        text.SetText("");
        return;
    }
    // The index counts from zero, hence the added one: index 4 with an offset of -2 shows 3.
    text.SetText(levelTextPrefix + std::to_string(index + indexOffset + 1) + levelTextPostFix);
}

void LevelProgressBar::Prepare(const engine::Ref<BaseMenu>& menu) {
    if (!menu) engine::ThrowNullReference();
    const auto flow = menu->MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
    if (!flow) engine::detail::ThrowInvalidCast();
    const engine::Ref<AGameContext>& context = flow->Context();
    const engine::Ref<ALevelSet> catalogue = context ? context->LevelData() : nullptr;
    if (!catalogue) engine::ThrowNullReference();
    const auto progress = context->GameProgressValue();

    ALevelSet::ID base = flow->LastOpenedId();
    // Starts one before the first sub-level, so the walk below counts the whole level and not just
    // what follows the last opened one.
    base.SetItem(2, -1);
    ALevelSet::ID walker = base;
    int32_t cells = 0;
    int32_t done = 0;
    // The walk ends with the catalogue or as soon as a step leaves this world and level, before
    // that step is counted.
    while (catalogue->TryIncreaseLevel(walker) && walker.World() == base.World() &&
           walker.Level() == base.Level()) {
        ++cells;
        std::shared_ptr<LevelResult> result;
        if (progress && progress->TryGetLevelResult(walker, result) && result->completed) ++done;
    }
    bar.SetCount(cells);
    for (int32_t i = 0; i < cells; ++i) {
        const engine::Ref<ListElement> cell = bar[i];
        // Cells fill by number, not by position: with four sub-levels of which the first and third
        // are completed, the first two cells change state.
        cell->SetState(i < done ? cell->secondaryState : cell->mainState);
    }
    leftProgress.SetText(std::to_string(base.Level() + 1));
    rightProgress.SetText(std::to_string(base.Level() + 2));
}

void DelayedFadeInExtension::Prepare(const engine::Ref<BaseMenu>& menu) {
    if (!menu) engine::ThrowNullReference();
    // Kept because StartFade needs this menu's action manager once the delay is over.
    _menu = menu;
    if (group) group->SetAlpha(0.0f);
    SetInput(false);
    // The weak binding lets a waiting timer outlive the extension without keeping it alive.
    menu->ActionManager().DoAction(
        RoutineManager::RoutineFinish::BindWeak(
            std::static_pointer_cast<DelayedFadeInExtension>(shared_from_this()),
            &DelayedFadeInExtension::StartFade),
        delay);
}

void DelayedFadeInExtension::StartFade(bool completed, engine::Any) {
    if (!completed || !_menu) return;
    const auto self = std::static_pointer_cast<DelayedFadeInExtension>(shared_from_this());
    _menu->ActionManager().DoRoutine(
        RoutineManager::RoutineUpdate::BindWeak(self, &DelayedFadeInExtension::Fade), fadeDuration,
        RoutineManager::RoutineFinish::BindWeak(self, &DelayedFadeInExtension::Shown));
}

void DelayedFadeInExtension::Fade(float progress, const engine::Any&) {
    if (group) group->SetAlpha(progress);
}

void DelayedFadeInExtension::Shown(bool completed, engine::Any) {
    if (completed) SetInput(true);
}

void DelayedFadeInExtension::SetInput(bool enabled) {
    if (!group) return;
    group->SetInteractable(enabled);
    group->SetBlocksRaycasts(enabled);
}
