#include "debug/pages/debug_menu_level_operation.h"

#include <algorithm>
#include <string>

#include "debug/pages/debug_text_number.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(DebugMenuLevelOperation)

namespace {

using DebugLevelFlow = VarivAdovovOzozu::UI::MenuManager;

engine::Ref<DebugLevelFlow> DebugLevelFlowOf(const engine::Ref<AGameContext>& context) {
    return context ? context->MenuManager() : nullptr;
}

void DebugLevelWire(const engine::Ref<engine::Button>& button, engine::Action<>::Handler handler) {
    if (!button) return;
    button->onClick.Clear();
    button->onClick += std::move(handler);
}

}  // namespace

void DebugMenuLevelOperation::Init(const engine::Ref<DebugMenu>& menu) {
    _menu = menu;
    using H = engine::Action<>::Handler;
    using Self = DebugMenuLevelOperation;
    DebugLevelWire(levelUpButton, H::Bind(this, &Self::LevelUp));
    DebugLevelWire(finishLevelButton, H::Bind(this, &Self::EndCurrentLevel));
    DebugLevelWire(previousLevelButton, H::Bind(this, &Self::GoToPreviousLevel));
    DebugLevelWire(goToLevelButton, H::Bind(this, &Self::GoToLevel));
    DebugLevelWire(increaseButton, H::Bind(this, &Self::IncreaseLevelInput));
    DebugLevelWire(increase5xButton, H::Bind(this, &Self::IncreaseLevel5xInput));
    DebugLevelWire(decreaseButton, H::Bind(this, &Self::DecreaseLevelInput));
    DebugLevelWire(decrease5xButton, H::Bind(this, &Self::DecreaseLevel5xInput));
}

void DebugMenuLevelOperation::SafePlayLevel(const engine::Ref<AGameContext>& context,
                                            ALevelSet::ID id) {
    const engine::Ref<DebugLevelFlow> flow = DebugLevelFlowOf(context);
    if (!flow || flow->extraMenus.IsNull() || flow->extraMenus.Count() == 0 ||
        !flow->extraMenus[0].Instance())
        return;
    // A flow busy with another step refuses; the tester presses again.
    (void)flow->TryOpenLevel(id);
}

void DebugMenuLevelOperation::LevelUp() {
    const engine::Ref<AGameContext> context = _menu ? _menu->Context() : nullptr;
    const engine::Ref<DebugLevelFlow> flow = DebugLevelFlowOf(context);
    if (!flow || !context->LevelData()) return;
    ALevelSet::ID id = flow->LastOpenedId();
    if (!context->LevelData()->TryIncreaseLevel(id)) return;
    if (const auto progress = context->GameProgressValue()) progress->SetNextLevelToPlay(id);
    context->SaveProgress();
    SafePlayLevel(context, id);
}

void DebugMenuLevelOperation::GoToPreviousLevel() {
    const engine::Ref<AGameContext> context = _menu ? _menu->Context() : nullptr;
    const engine::Ref<DebugLevelFlow> flow = DebugLevelFlowOf(context);
    if (!flow || !context->LevelData()) return;
    ALevelSet::ID id = flow->LastOpenedId();
    (void)context->LevelData()->TryDecreaseLevel(id);  // the first level stays
    if (const auto progress = context->GameProgressValue()) progress->SetNextLevelToPlay(id);
    SafePlayLevel(context, id);
    context->SaveProgress();
}

void DebugMenuLevelOperation::GoToLevel() {
    const engine::Ref<AGameContext> context = _menu ? _menu->Context() : nullptr;
    const engine::Ref<DebugLevelFlow> flow = DebugLevelFlowOf(context);
    int32_t number = 0;
    if (!flow || !context->LevelData() || !increaseLevelInput ||
        !TryParseDebugInt(increaseLevelInput->GetText(), number))
        return;
    const int64_t target = int64_t{number} - 1;
    ALevelSet::ID id = flow->LastOpenedId();
    int32_t current = 0;
    if (!context->LevelData()->TryGetLinearIndex(id, current)) current = 0;
    if (target == current) return;
    for (int64_t at = current; at != target; at += target > at ? 1 : -1) {
        const bool stepped = target > at ? context->LevelData()->TryIncreaseLevel(id)
                                         : context->LevelData()->TryDecreaseLevel(id);
        if (!stepped) return;
    }
    SafePlayLevel(context, id);
}

void DebugMenuLevelOperation::EndCurrentLevel() {
    const engine::Ref<DebugLevelFlow> flow = DebugLevelFlowOf(_menu ? _menu->Context() : nullptr);
    const engine::Ref<BaseLevelPlayer<>> player = flow ? flow->CurrentPlayer() : nullptr;
    if (player) (void)player->FinishGame(true, 0.5f);  // a level that has ended stays ended
}

void DebugMenuLevelOperation::StepInput(int delta) {
    int32_t value = 0;
    if (!increaseLevelInput || !TryParseDebugInt(increaseLevelInput->GetText(), value)) return;
    const int64_t stepped = std::clamp<int64_t>(int64_t{value} + delta, 1, INT32_MAX);
    increaseLevelInput->SetText(std::to_string(stepped));
}

void DebugMenuLevelOperation::IncreaseLevelInput() { StepInput(1); }
void DebugMenuLevelOperation::DecreaseLevelInput() { StepInput(-1); }
void DebugMenuLevelOperation::IncreaseLevel5xInput() {
    for (int i = 0; i < 5; ++i) StepInput(1);
}
void DebugMenuLevelOperation::DecreaseLevel5xInput() {
    for (int i = 0; i < 5; ++i) StepInput(-1);
}
