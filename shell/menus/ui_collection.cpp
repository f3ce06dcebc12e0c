/*
 * Keeps a pool of UI items in which the first _count entries are shown and the rest wait hidden
 * for reuse. The list is built on first use from the predefined items, and copies are added when
 * it runs short. Each entry's resId names its source: -1 for the default template, otherwise a
 * predefined index.
 */
#include "shell/menus/ui_collection.h"

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"

void UICollectionBase::EnsureElements() {
    // A null list means not built yet; an empty one counts as built.
    if (!_items.IsNull()) return;
    _items = engine::List<ElementReference>();
    if (const engine::Ref<engine::Component> res = Template(-1)) {
        if (res->GetGameObject()->ActiveSelf()) res->GetGameObject()->SetActive(false);
    }
    for (int32_t i = 0; i < PredefinedCount(); ++i) {
        const engine::Ref<engine::Component> item = Template(i);
        item->GetGameObject()->SetActive(false);
        _items.Add({i, item});
    }
}

engine::Ref<engine::Component> UICollectionBase::MakeCopy(int32_t resId) {
    const engine::Ref<engine::Component> res = Template(resId);
    if (!res) engine::ThrowNullReference();
    return engine::Instantiate(res, CurrentParent(), false);
}

void UICollectionBase::SetCount(int32_t count) {
    if (count < 0) engine::ThrowArgumentOutOfRange("value");
    EnsureElements();
    // Without a default template the list cannot grow, so count must not exceed the items present.
    if (Template(-1)) {
        while (_items.Count() < count) _items.Add({-1, MakeCopy(-1)});
    }
    // With 3 items, _count 2 and count 5, two copies are added and indexes 2 to 4 are shown. Going
    // back to 1 hides 4 down to 1 but keeps them.
    for (; _count < count; ++_count) _items[_count].item->GetGameObject()->SetActive(true);
    for (; _count > count; --_count) _items[_count - 1].item->GetGameObject()->SetActive(false);
}

engine::Ref<engine::RectTransform> UICollectionBase::CurrentParent() {
    if (_currentParent) return _currentParent;
    engine::Ref<engine::Component> from = Template(-1);
    if (!from && PredefinedCount() > 0) from = Template(0);
    if (const engine::Ref<engine::RectTransform> custom = CustomParent()) {
        _currentParent = custom;
    } else if (from) {
        // Copies go beside their template. If no parent is found, nothing is cached and the next
        // call looks again.
        _currentParent = from->GetTransform()->Parent().As<engine::RectTransform>();
    }
    return _currentParent;
}

engine::Ref<engine::Component> UICollectionBase::AddElementOf(int32_t itemId) {
    EnsureElements();
    int32_t found = -1;
    // Searches hidden entries only, as those before _count are in use.
    for (int32_t i = _count; i < _items.Count() && found < 0; ++i) {
        if (_items[i].resId == itemId) found = i;
    }
    if (found < 0) {
        _items.Add({itemId, MakeCopy(itemId)});
        found = _items.Count() - 1;
    }
    // Copied before RemoveAt shifts the list. With resIds 0, 1, -1, _count 1 and itemId -1, index
    // 2 moves to 1, giving 0, -1, 1 and _count 2.
    const ElementReference element = _items[found];
    _items.RemoveAt(found);
    _items.Insert(_count, element);
    element.item->GetTransform()->SetSiblingIndex(_count);
    ++_count;
    element.item->GetGameObject()->SetActive(true);
    return element.item;
}

void UICollectionBase::ReverseOrder() {
    if (_items.IsNull()) return;
    // Moving each later item to the front turns A, B, C into B, A, C and then C, B, A. Only the
    // sibling order changes, not _items, so a second call gives the same result.
    for (int32_t i = 1; i < _items.Count(); ++i)
        _items[i].item->GetTransform()->SetAsFirstSibling();
}
