// TickList<T>: the members of one engine module that a player-loop system ticks, in the order
// they were added. Members add themselves when made and remove themselves when freed; a removal
// during a pass leaves a hole that the pass skips, and the list closes its holes afterwards.
#pragma once
#include <algorithm>
#include <vector>

namespace engine {

template <class T>
class TickList {
public:
    void Add(T* item) { _items.push_back(item); }

    /// Forgets `item` (nothing when it is not a member).
    void Remove(T* item) {
        auto it = std::find(_items.rbegin(), _items.rend(), item);
        if (it == _items.rend()) return;
        if (_passes > 0) {
            *it = nullptr;
            _holes = true;
        } else {
            _items.erase(std::next(it).base());
        }
    }

    /// Calls `f` on each member present when the pass began and still a member; members added
    /// meanwhile wait for the next pass. An error from `f` ends the pass and passes out.
    template <class F>
    void ForEach(F&& f) {
        Pass pass(*this);
        const size_t n = _items.size();
        for (size_t i = 0; i < n; ++i)
            if (T* item = _items[i]) f(*item);
    }

    size_t Count() const {
        return static_cast<size_t>(std::count_if(_items.begin(), _items.end(),
                                                 [](T* item) { return item != nullptr; }));
    }

private:
    struct Pass {
        explicit Pass(TickList& list) : list(list) { ++list._passes; }
        ~Pass() {
            if (--list._passes == 0 && list._holes) {
                list._items.erase(std::remove(list._items.begin(), list._items.end(), nullptr),
                                  list._items.end());
                list._holes = false;
            }
        }
        TickList& list;
    };

    std::vector<T*> _items;
    int _passes = 0;
    bool _holes = false;
};

}  // namespace engine
