// UICollection<T>: a pooled, ordered list of cells made from templates. Setting Count shows that
// many elements, making copies of the cell template when there are too few; elements are never
// destroyed, a lower count only deactivates them. Cells placed beforehand (the predefined
// items) come first and also serve as templates of AddElement.
#pragma once
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/component.h"
#include "engine/core/list.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/rect_transform.h"

/// What every collection does, on its cells as components.
class UICollectionBase {
public:
    /// One element: the template it was made from (-1 the cell template, else the index of a
    /// predefined item) and the cell.
    struct ElementReference {
        int32_t resId = -1;
        engine::Ref<engine::Component> item;

        engine::Ref<engine::Transform> transform() const { return item->GetTransform(); }
        engine::Ref<engine::GameObject> gameObject() const { return item->GetGameObject(); }
    };

    virtual ~UICollectionBase() = default;

    /// The number of active elements.
    int32_t Count() const { return _count; }
    /// Shows the first `count` elements and hides the others, copying the cell template until
    /// there are enough. ArgumentOutOfRangeException when more are asked for than can exist
    /// (no cell template), or for a negative count.
    void SetCount(int32_t count);
    /// The template index of element `index`. ArgumentOutOfRangeException outside the list.
    int32_t GetResourceId(int32_t index) const { return _items[index].resId; }
    /// Where new copies go: the custom parent, else the parent of the cell template, else of
    /// predefined item 0; none without a template.
    engine::Ref<engine::RectTransform> CurrentParent();
    /// Reverses the sibling order of all elements.
    void ReverseOrder();
    /// Every element ever made, in list order.
    int32_t ElementCount() const { return _items.IsNull() ? 0 : _items.Count(); }

protected:
    UICollectionBase() = default;
    UICollectionBase(const UICollectionBase&) {}
    UICollectionBase& operator=(const UICollectionBase&) { return *this; }

    engine::Ref<engine::Component> ItemAt(int32_t index) const { return _items[index].item; }
    /// Shows an inactive element made from template `itemId` (-1 the cell template, else a
    /// predefined item), or a new copy of it, as the next active element.
    engine::Ref<engine::Component> AddElementOf(int32_t itemId);

    /// Template `resId`: -1 the cell template, else predefined item `resId`.
    virtual engine::Ref<engine::Component> Template(int32_t resId) const = 0;
    virtual int32_t PredefinedCount() const = 0;
    virtual engine::Ref<engine::RectTransform> CustomParent() const = 0;

private:
    /// On first use: hides the templates and takes the predefined items as the first elements.
    void EnsureElements();
    engine::Ref<engine::Component> MakeCopy(int32_t resId);

    int32_t _count = 0;
    engine::List<ElementReference> _items = nullptr;
    engine::Ref<engine::RectTransform> _currentParent;
};

template <class T>
class UICollection : public UICollectionBase {
public:
    /// The cell template; may be none.
    engine::Ref<T> itemRes;
    /// Cells already placed, each also a template.
    engine::Array<engine::Ref<T>> predefinedItems = nullptr;
    engine::Ref<engine::RectTransform> customParent;

    /// Element `index` (active or not). ArgumentOutOfRangeException outside the list.
    engine::Ref<T> operator[](int32_t index) const { return ItemAt(index).template As<T>(); }
    engine::Ref<T> Item(int32_t index) const { return (*this)[index]; }
    /// The next active element made from `itemId` (-1 the cell template, else a predefined
    /// item): an inactive one is reused, else a copy is made.
    engine::Ref<T> AddElement(int32_t itemId) { return AddElementOf(itemId).template As<T>(); }

protected:
    engine::Ref<engine::Component> Template(int32_t resId) const override {
        return resId < 0 ? engine::Ref<engine::Component>(itemRes)
                         : engine::Ref<engine::Component>(predefinedItems[resId]);
    }
    int32_t PredefinedCount() const override { return predefinedItems.LengthOrZero(); }
    engine::Ref<engine::RectTransform> CustomParent() const override { return customParent; }

    REFLECT_STRUCT(UICollection, itemRes, predefinedItems, customParent)
};

REFLECT_DEFINE_TEMPLATE((class T), UICollection<T>)
