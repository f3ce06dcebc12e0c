/*
 * Pointer and selection callbacks only record flags here, and CurrentSelectionState derives the
 * state from them when asked. Button adds a click handler that applies the same interactable
 * check.
 */
#include "engine/ui/selectable.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"

REFLECT_DEFINE(engine::ColorBlock)
REFLECT_DEFINE(engine::Selectable)
REFLECT_DEFINE(engine::Button)

namespace engine {

bool Selectable::IsInteractable() const {
    const GameObject* go = Owner();
    return _interactable && go && CanvasGroup::AllowsInteraction(*go);
}

Selectable::SelectionState Selectable::CurrentSelectionState() const {
    // The order decides between flags that are set together: a selected widget under the pointer
    // reads Highlighted, not Selected.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (_pointerDown) return SelectionState::Pressed;
    if (_pointerInside) return SelectionState::Highlighted;
    if (_hasSelection) return SelectionState::Selected;
    return SelectionState::Normal;
}

void Selectable::Select() {
    auto system = EventSystem::Current();
    // Avoids starting a selection change while the event system is in the middle of one.
    if (!system || system->AlreadySelecting()) return;
    system->SetSelectedGameObject(GetGameObject());
}

void Selectable::OnPointerDown(const PointerEvent& eventData) {
    if (eventData->button != PointerEventData::InputButton::Left) return;
    if (IsInteractable()) Select();
    // Recorded even when not interactable; the state queries check interactability themselves.
    _pointerDown = true;
}

void Selectable::OnPointerUp(const PointerEvent& eventData) {
    if (eventData->button != PointerEventData::InputButton::Left) return;
    _pointerDown = false;
}

void Selectable::OnPointerEnter(const PointerEvent&) { _pointerInside = true; }

void Selectable::OnPointerExit(const PointerEvent&) { _pointerInside = false; }

// Resets the flags so that a widget enabled again does not come back pressed, highlighted or
// selected.
void Selectable::EngineDisable() {
    _pointerDown = false;
    _pointerInside = false;
    _hasSelection = false;
    UIBehaviour::EngineDisable();
}

void Button::OnPointerClick(const PointerEvent& eventData) {
    if (eventData->button != PointerEventData::InputButton::Left) return;
    if (!IsActive() || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace engine
