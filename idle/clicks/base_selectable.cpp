/*
 * Keeps a clickable's selected state in step with the level's SelectionManager. With a manager,
 * clicks and setters only ask it for a change, and OnSelected and OnDeselected write `_selected`,
 * run the effect and raise the event. Without one, `_selected` is written directly, with no effect
 * or event.
 */
#include "idle/clicks/base_selectable.h"

REFLECT_DEFINE(BaseSelectable)

void BaseSelectable::Start() {
    AClickable::Start();
    _selectionManager = SelectionManager::Get(_player);
    // Goes to the manager directly, because SetSelected(true) would return early on a flag that is
    // already true.
    if (_selected && _selectionManager) _selectionManager->SetSelection(engine::RefTo(this));
}

void BaseSelectable::SetSelected(bool value) {
    if (_selected == value) return;
    if (!_selectionManager) {
        _selected = value;
    } else if (value) {
        _selectionManager->SetSelection(engine::RefTo(this));
    } else {
        _selectionManager->Remove(engine::RefTo(this));
    }
}

void BaseSelectable::SetEnabled(bool value) {
    AClickable::SetEnabled(value);
    // Enabled() is read back instead of trusting `value`.
    if (Enabled() || !_selected) return;
    if (_selectionManager) {
        _selectionManager->Remove(engine::RefTo(this));
    } else {
        _selected = false;
    }
}

void BaseSelectable::HandleClick() {
    switch (onClickBehaviour) {
        case OnClickBehaviour::Toggle:
            SetSelected(!_selected);
            break;
        case OnClickBehaviour::Select:
            // A click on a selected item leaves it selected; only Toggle deselects.
            if (_selected) break;
            if (_selectionManager) {
                _selectionManager->SetSelection(engine::RefTo(this));
            } else {
                _selected = true;
            }
            break;
        case OnClickBehaviour::None:
            break;
    }
}

void BaseSelectable::OnSelected() {
    _selected = true;
    if (selectedEffect) (void)selectedEffect->Play();
    onSelectionStateChanged.Invoke(engine::RefTo(this));
}

void BaseSelectable::OnDeselected() {
    _selected = false;
    if (selectedEffect) selectedEffect->Stop();
    onSelectionStateChanged.Invoke(engine::RefTo(this));
}
