/*
 * Keeps a stored state and two counts, and redraws the button's parts from them after each change.
 * Configure resets everything at once, while SetState and SetCurrentRwCount change one value and
 * redraw just what depends on it.
 */
#include "shell/market/rewarded_button.h"

#include <string>

#include "engine/core/game_object.h"

REFLECT_DEFINE(RewardedButton)
REFLECT_DEFINE(RewardedButtonAdapter)

namespace {

void RewardedShow(const engine::Ref<engine::RectTransform>& part, bool shown) {
    if (part) part->GetGameObject()->SetActive(shown);
}

}  // namespace

void RewardedButton::SetState(ButtonState state) {
    // Downloading is never stored: a button in Loading keeps its indicator, and one in Normal
    // keeps its content.
    if (state != _state && state != ButtonState::Downloading) _state = state;
    UpdateState();
}

void RewardedButton::UpdateState() {
    const bool normal = _state == ButtonState::Normal;
    RewardedShow(res, normal);
    RewardedShow(loadingRes, !normal);
}

void RewardedButton::SetCurrentRwCount(int32_t count) {
    _currentRwCount = count;
    UpdateText();
}

void RewardedButton::UpdateText() {
    if (rwCountText)
        rwCountText->SetText(std::to_string(_currentRwCount) + "/" +
                             std::to_string(_targetRwCount));
}

void RewardedButton::Configure(const engine::Ref<VarivAdovovOzozu::UI::MenuManager>& manager) {
    // Without real counts both are set to the largest int, so a label, if present, shows
    // 2147483647/2147483647.
    Configure(manager, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max());
}

void RewardedButton::Configure(const engine::Ref<VarivAdovovOzozu::UI::MenuManager>& manager,
                               int32_t currentRwCount, int32_t targetRwCount) {
    Manager = manager;
    _state = ButtonState::Normal;
    _realState = ButtonState::Normal;
    _currentRwCount = currentRwCount;
    _targetRwCount = targetRwCount;
    UpdateState();
    UpdateText();
}
