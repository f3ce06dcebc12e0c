// RewardedButton: a button that unlocks something for a rewarded advert. It shows its normal
// content or a loading indicator by its state, and a "watched/needed" count label; the shop
// that owns it drives the state and the counts. RewardedButtonAdapter carries one on a
// behaviour.
#pragma once
#include <cstdint>
#include <limits>

#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "foundation/timing/routine_manager.h"

namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class RewardedButton {
public:
    enum class ButtonState { Normal = 0, Loading = 1, Downloading = 2 };

    engine::Ref<engine::Button> button;
    /// The button's normal content.
    engine::Ref<engine::RectTransform> res;
    /// The loading indicator.
    engine::Ref<engine::RectTransform> loadingRes;
    /// The "current/target" label; may be none.
    engine::Ref<engine::Text> rwCountText;
    engine::Ref<VarivAdovovOzozu::UI::MenuManager> Manager;

    ButtonState State() const { return _state; }
    /// Stores a different state other than Downloading, then redraws (so Downloading only
    /// redraws).
    void SetState(ButtonState state);
    /// Normal shows the content and hides the indicator; the other states the reverse.
    void UpdateState();
    int32_t CurrentRwCount() const { return _currentRwCount; }
    /// Stores the count and redraws the label.
    void SetCurrentRwCount(int32_t count);
    int32_t TargetRwCount() const { return _targetRwCount; }
    /// The label becomes current count, "/", target count.
    void UpdateText();
    /// Normal state with both counts at the largest int.
    void Configure(const engine::Ref<VarivAdovovOzozu::UI::MenuManager>& manager);
    /// Normal state with the given counts.
    void Configure(const engine::Ref<VarivAdovovOzozu::UI::MenuManager>& manager,
                   int32_t currentRwCount, int32_t targetRwCount);
    const engine::Ref<engine::Button>& Button() const { return button; }

    REFLECT_MEMBER_ENUM(ButtonState, Normal, Loading, Downloading)

private:
    ButtonState _state = ButtonState::Normal;
    /// Set by Configure; nothing reads it.
    ButtonState _realState = ButtonState::Normal;
    int32_t _currentRwCount = 0;
    int32_t _targetRwCount = 0;
    RoutineManager::Routine _fUpdate;

    REFLECT(RewardedButton, PRIVATE(_state), PRIVATE(_realState), button, res, loadingRes,
            rwCountText, PRIVATE(_currentRwCount), PRIVATE(_targetRwCount))
};

class RewardedButtonAdapter : public engine::Behaviour {
public:
    RewardedButton& Button() { return _button; }
    const engine::Ref<engine::Button>& UIButton() const { return _button.button; }
    void Configure(const engine::Ref<VarivAdovovOzozu::UI::MenuManager>& manager) {
        _button.Configure(manager);
    }
    void Configure(const engine::Ref<VarivAdovovOzozu::UI::MenuManager>& manager,
                   int32_t currentRwCount, int32_t targetRwCount) {
        _button.Configure(manager, currentRwCount, targetRwCount);
    }
    void SetState(RewardedButton::ButtonState state) { _button.SetState(state); }

private:
    RewardedButton _button;

    REFLECT_DERIVED(RewardedButtonAdapter, engine::Behaviour, SERIALIZED(_button))
};
