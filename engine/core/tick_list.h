// TickList<T>: the members of one engine module that a player-loop system ticks, in the order
// they were added. Members add themselves when made and remove themselves when freed; a removal
// during a pass leaves a hole that the pass skips, and the list closes its holes afterwards.
#pragma once
#include <algorithm>
#include <vector>

#include "engine/core/player_loop.h"

namespace engine {

template <class T>
class TickList {
public:
    void Add(T* item) { _items.push_back(item); }

    /// Adds `item`; the first item added this way also adds `system` to `phase` of the player
    /// loop (with `order`), where it stays for the life of the process.
    void Add(T* item, LoopPhase phase, void (*system)(), int order = 0) {
        if (!_systemAdded) {
            _systemAdded = true;
            PlayerLoop::AddSystem(phase, system, order);
        }
        Add(item);
    }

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
        return static_cast<size_t>(
            std::count_if(_items.begin(), _items.end(), [](T* item) { return item != nullptr; }));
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
    bool _systemAdded = false;
};

/// The one tick list of T for the process. It is never destroyed, so that members freed while
/// the program exits can still leave it.
template <class T>
TickList<T>& TickListOf() {
    static auto* list = new TickList<T>();
    return *list;
}

}  // namespace engine
