/*
 * Polls the stack once a frame and turns its count into two results: the label text, and a switch
 * of the collider when the count rises from zero.
 */
#include "idle/transfer/item_collector_ui.h"

#include <string>

REFLECT_DEFINE(ItemCollectorUI)

void ItemCollectorUI::Awake() { _stack = GetComponent<BaseItemStack>(); }

void ItemCollectorUI::Start() {
    if (_stack) Refresh();
}

void ItemCollectorUI::LateUpdate() {
    if (!_stack) return;
    const int32_t count = _stack->ItemCount();
    // _prevItemCount starts at 0, so a stack that already holds items at the first LateUpdate
    // toggles the collider as well.
    if (count > 0 && _prevItemCount == 0 && stackCollider) {
        stackCollider->SetEnabled(false);
        stackCollider->SetEnabled(true);
    }
    _prevItemCount = count;
    Refresh();
}

void ItemCollectorUI::Refresh() {
    const int32_t count = _stack->ItemCount();
    // The text is formatted only when a figure changed, so a steady frame allocates nothing.
    if (!depotUIText || (count == _shownCount && _stack->maxCount == _shownMax)) return;
    _shownCount = count;
    _shownMax = _stack->maxCount;
    depotUIText->SetText(std::to_string(count) + " / " + std::to_string(_shownMax));
}
