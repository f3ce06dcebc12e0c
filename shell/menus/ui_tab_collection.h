// UITabCollection: tabs paired with content panels. Exactly the selected tab's panel is shown
// and that tab shows state 1, the others state 0; a click on a tab selects it.
#pragma once
#include <cstdint>
#include <limits>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "shell/menus/ui_collection.h"
#include "shell/menus/ui_item.h"

class UITabCollection : public engine::Behaviour {
public:
    using TabCollection = UICollection<UIItem>;
    using ContentCollection = UICollection<engine::RectTransform>;
    using SelectionChange = engine::Action<engine::Ref<UITabCollection>, int32_t>;

    /// A read-only view of one of the two collections.
    template <class T>
    class Collection {
    public:
        explicit Collection(const UICollection<T>& collection) : _collection(&collection) {}
        int32_t Count() const { return _collection->Count(); }
        engine::Ref<T> operator[](int32_t index) const { return (*_collection)[index]; }
        int32_t GetResourceId(int32_t index) const { return _collection->GetResourceId(index); }

    private:
        const UICollection<T>* _collection;
    };

    static constexpr int32_t kNoTab = std::numeric_limits<int32_t>::max();

    /// Raised with the collection and the new index each time a tab is selected.
    SelectionChange OnSelectionChange;

    int32_t Count() const { return _tabs.Count(); }
    /// Shows `count` tabs and panels, every panel hidden and every tab unselected, scrolls the
    /// tab strip back to its start and selects tab 0.
    void SetCount(int32_t count);
    int32_t SelectedTab() const { return _selectedTab; }
    /// The property's setter: SetSelectedTab when `tab` is not the selected one.
    void SelectTab(int32_t tab);
    /// Hides the selected panel and unselects its tab, then shows panel `value` and selects
    /// its tab (when they exist), and raises OnSelectionChange.
    void SetSelectedTab(int32_t value);
    /// A tab's click: selects that tab when it is not the selected one.
    void TabClicked(engine::Ref<UIItem> item, int32_t button);

    /// Panel `index`'s component T.
    template <class T>
    engine::Ref<T> GetPage(int32_t index) const {
        return _contents[index]->template GetComponent<T>();
    }
    Collection<UIItem> Tabs() const { return Collection<UIItem>(_tabs); }
    Collection<engine::RectTransform> Contents() const {
        return Collection<engine::RectTransform>(_contents);
    }

private:
    TabCollection _tabs;
    ContentCollection _contents;
    int32_t _selectedTab = kNoTab;
    engine::Ref<engine::ScrollRect> _tabScroll;

    REFLECT_DERIVED(UITabCollection, engine::Behaviour, SERIALIZED(_tabs), SERIALIZED(_contents),
                    SERIALIZED(_tabScroll))
};
