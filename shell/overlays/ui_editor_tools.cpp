/*
 * Routes pointer events to the tools in the order they were added, the first match winning.
 * `_activeTool` carries the choice between events: a press or the start of a drag sets it,
 * DragStep lets the tool continue or ends it, and Release clears it after the tool's callback.
 * IsActiveFor ties each later event to the pointer that started the tool.
 */
#include "shell/overlays/ui_editor_tools.h"

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"

REFLECT_DEFINE(UIEditorTools)

namespace {

bool Either(engine::KeyCode a, engine::KeyCode b) {
    return engine::Input::GetKey(a) || engine::Input::GetKey(b);
}

}  // namespace

bool UIEditorTools::ModifierHeld(int32_t modifiers) {
    using engine::KeyCode;
    // Compares the whole value instead of testing bits: Shift with Control is 3, matches no case
    // and returns true without reading a key.
    switch (modifiers) {
        case Shift:
            return Either(KeyCode::LeftShift, KeyCode::RightShift);
        case Control:
            return Either(KeyCode::LeftControl, KeyCode::RightControl);
        case Alt:
            return Either(KeyCode::LeftAlt, KeyCode::RightAlt);
        case Command:
            return Either(KeyCode::LeftCommand, KeyCode::RightCommand);
        case Numeric:
            return engine::Input::GetKey(KeyCode::Numlock);
        case CapsLock:
            return engine::Input::GetKey(KeyCode::CapsLock);
        case FunctionKey:
            throw engine::NotSupportedException("FunctionKey is not supported.");
        default:
            return true;
    }
}

bool UIEditorTools::Holds(const ActivationRule& rule, Mode mode,
                          const engine::PointerEvent& eventData) {
    // The mode is compared first, so a FunctionKey rule throws only for events of its own mode.
    // The modifier comes before the pointer, so it then throws whichever pointer is used.
    return rule.mode == mode && ModifierHeld(rule.eventModifiers) &&
           (rule.mouseButton < 0 || rule.mouseButton == eventData->pointerId);
}

bool UIEditorTools::IsActiveFor(const engine::PointerEvent& eventData) const {
    // Both tests are needed: Release resets only Id, so PointerId keeps its old value, and its
    // default of 0 could match a real pointer.
    return _activeTool.Id >= 0 && _activeTool.PointerId == eventData->pointerId;
}

bool UIEditorTools::TryGetActiveTool(const engine::PointerEvent& eventData, Tool& tool) const {
    // Cleared first, so a caller that reuses a variable does not keep an earlier tool after a
    // false result.
    tool = Tool{};
    if (!IsActiveFor(eventData)) return false;
    tool = tools[_activeTool.Id];
    return true;
}

void UIEditorTools::OnPointerDown(const engine::PointerEvent& eventData) {
    if (IsActiveFor(eventData)) return;
    for (size_t i = 0; i < tools.size(); ++i) {
        const Tool& tool = tools[i];
        if (Holds(tool.rule, Mode::Press, eventData) &&
            (!tool.onPress || tool.onPress(eventData))) {
            _activeTool = {static_cast<int32_t>(i), eventData->pointerId};
            return;
        }
    }
}

void UIEditorTools::OnBeginDrag(const engine::PointerEvent& eventData) {
    // Must precede the search: a press tool that refuses the drag is released here, which lets a
    // drag tool take over within the same event.
    if (IsActiveFor(eventData)) DragStep(eventData);
    if (_activeTool.Id >= 0) return;
    for (size_t i = 0; i < tools.size(); ++i) {
        const Tool& tool = tools[i];
        // Unlike an empty onPress, an empty onDrag never starts a tool. The predicate call here is
        // also the tool's first drag step.
        if (Holds(tool.rule, Mode::Drag, eventData) && tool.onDrag && tool.onDrag(eventData)) {
            _activeTool = {static_cast<int32_t>(i), eventData->pointerId};
            return;
        }
    }
}

void UIEditorTools::OnDrag(const engine::PointerEvent& eventData) {
    if (IsActiveFor(eventData)) DragStep(eventData);
    // Asked again because DragStep may have just released the tool. A press tool without onDrag
    // stays active for its release, yet the drag itself is still passed on.
    if (IsActiveFor(eventData) && tools[_activeTool.Id].onDrag) return;
    // The search starts at the parent because this component is itself a drag handler and would
    // otherwise be found first. Without a parent the drag stays here.
    const engine::Ref<engine::Transform> parent = GetTransform()->Parent();
    if (!parent) return;
    eventData->pointerDrag =
        engine::ExecuteEvents::GetEventHandler<engine::IDragHandler>(parent->GetGameObject());
    // Marks the drag as not yet begun for the new target.
    eventData->dragging = false;
}

void UIEditorTools::OnPointerUp(const engine::PointerEvent& eventData) {
    if (IsActiveFor(eventData)) Release(eventData);
}

void UIEditorTools::DragStep(const engine::PointerEvent& eventData) {
    const Tool& tool = tools[_activeTool.Id];
    // A tool without onDrag is never ended by a drag.
    if (!tool.onDrag || tool.onDrag(eventData)) return;
    Release(eventData);
}

void UIEditorTools::Release(const engine::PointerEvent& eventData) {
    // A copy: the callback may add tools.
    const Callback onRelease = tools[_activeTool.Id].onRelease;
    if (onRelease) onRelease(eventData);
    // Reset after the callback, so TryGetActiveTool still reports the tool while onRelease runs.
    _activeTool.Id = -1;
}
