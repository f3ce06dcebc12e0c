// A list of elements with priorities that keeps one of them selected: the first, in list order,
// of the greatest priority. The side camera keeps its settings records in one.
#pragma once
#include <cstdint>
#include <limits>

#include "foundation/containers/exposed_list.h"

template <class T>
class PriorityList {
public:
    struct Pair {
        int32_t priority = 0;
        T element{};
    };

    /// Appends `element` with `priority`, taking it out first when already listed; it becomes
    /// the selected element when nothing is selected or its priority is above the selected
    /// one's, so that among equal priorities the earlier stays selected.
    void Add(const T& element, int32_t priority) {
        Remove(element);
        _elements.Add(Pair{priority, element});
        if (_selected < 0 || priority > _elements.array[_selected].priority)
            _selected = _elements.Count() - 1;
    }
    /// Takes `element` out (the last pair fills its place), then selects the first pair of the
    /// greatest priority; nothing is taken out when it is not listed.
    void Remove(const T& element) {
        for (int32_t i = 0; i < _elements.Count(); ++i) {
            if (!(_elements.array[i].element == element)) continue;
            (void)_elements.RemoveFast(i);
            break;
        }
        Reselect();
    }
    /// The selected element; T's default (none) when the list is empty.
    T Selected() const { return _selected >= 0 ? _elements.array[_selected].element : T{}; }
    /// The selected element's priority; the smallest int when the list is empty.
    int32_t SelectedPriority() const {
        return _selected >= 0 ? _elements.array[_selected].priority
                              : std::numeric_limits<int32_t>::min();
    }
    int32_t Count() const { return _elements.Count(); }
    const ExposedList<Pair>& Elements() const { return _elements; }
    void Clear() {
        _elements.Clear();
        _selected = -1;
    }

private:
    void Reselect() {
        _selected = -1;
        for (int32_t i = 0; i < _elements.Count(); ++i)
            if (_selected < 0 || _elements.array[i].priority > _elements.array[_selected].priority)
                _selected = i;
    }

    ExposedList<Pair> _elements;
    int32_t _selected = -1;
};
