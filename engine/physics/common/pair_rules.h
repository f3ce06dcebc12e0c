// Shared by the 3D and 2D physics modules (header only, no physics library): the lists of live
// components, which layers meet, which collider pairs are kept apart, and how the touching pairs of
// two steps compare.
#pragma once
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/errors.h"

namespace engine::detail {

/// Marks a component's state live and stale and appends it to its world's list.
template <class T>
void EnterList(std::vector<T*>& list, T& item) {
    item.live = true;
    item.dirty = true;
    list.push_back(&item);
}

/// Marks a component's state no longer live and takes it out of its world's list.
template <class T>
void LeaveList(std::vector<T*>& list, T& item) {
    item.live = false;
    list.erase(std::find(list.begin(), list.end(), &item));
}

/// Takes a collider's state into its world's list: live, last in entering order, keyed by its
/// instance id and its object's layer as they are now. The world marks what it must build.
template <class T>
void EnterColliderList(std::vector<T*>& list, T& collider) {
    collider.live = true;
    collider.id = collider.collider->GetInstanceID();
    collider.layer = collider.LiveLayer();
    list.push_back(&collider);
}

/// Takes a collider's state out of its world's list and out of the `lists` (members of the body
/// state) of the body it moves with; returns that body, or null. It moves with none after.
template <class T, class... Lists>
auto LeaveColliderList(std::vector<T*>& list, T& collider, Lists... lists) {
    LeaveList(list, collider);
    auto* body = std::exchange(collider.body, nullptr);
    const auto drop = [&](auto& held) {
        if (auto it = std::find(held.begin(), held.end(), &collider); it != held.end())
            held.erase(it);
    };
    if (body) (drop(body->*lists), ...);
    return body;
}

/// Throws the argument error for a layer outside 0 to 31.
inline void CheckLayer(int32_t layer) {
    if (layer < 0 || layer > 31) throw ArgumentException("Layer numbers must be between 0 and 31.");
}

/// The 32 x 32 collision matrix; every layer meets every layer at start.
class LayerMatrix {
public:
    LayerMatrix() { Reset(); }
    void Reset() { std::fill(std::begin(_rows), std::end(_rows), ~0u); }
    bool Meet(int32_t a, int32_t b) const { return (_rows[a & 31] >> (b & 31)) & 1u; }
    /// Sets both directions; the layers must be within 0 to 31.
    void Set(int32_t a, int32_t b, bool meet) {
        for (auto [row, column] : {std::pair{a, b}, std::pair{b, a}}) {
            if (meet) {
                _rows[row] |= 1u << column;
            } else {
                _rows[row] &= ~(1u << column);
            }
        }
    }

private:
    uint32_t _rows[32];
};

/// Unordered pairs of instance ids, kept sorted.
class IdPairSet {
public:
    static uint64_t Key(int32_t a, int32_t b) {
        const auto lo = static_cast<uint32_t>(std::min(a, b));
        const auto hi = static_cast<uint32_t>(std::max(a, b));
        return (static_cast<uint64_t>(lo) << 32) | hi;
    }
    bool Empty() const { return _keys.empty(); }
    bool Contains(int32_t a, int32_t b) const {
        return !_keys.empty() && std::binary_search(_keys.begin(), _keys.end(), Key(a, b));
    }
    /// Adds or removes the pair; true when that changed the set.
    bool Set(int32_t a, int32_t b, bool present) {
        const uint64_t key = Key(a, b);
        const auto at = std::lower_bound(_keys.begin(), _keys.end(), key);
        const bool there = at != _keys.end() && *at == key;
        if (there == present) return false;
        if (present) {
            _keys.insert(at, key);
        } else {
            _keys.erase(at);
        }
        return true;
    }
    /// Drops every pair that names `id`.
    void Forget(int32_t id) {
        const auto named = [id](uint64_t key) {
            return static_cast<int32_t>(key >> 32) == id ||
                   static_cast<int32_t>(key & 0xffffffffu) == id;
        };
        _keys.erase(std::remove_if(_keys.begin(), _keys.end(), named), _keys.end());
    }
    void Clear() { _keys.clear(); }

private:
    std::vector<uint64_t> _keys;
};

/// Compares the pairs touching before and after a step, both sorted by `key`, and reports each
/// pair once in key order: `exit` for one only before, `enter` for one only after (or whose
/// `trigger` kind changed, after the exit of the old kind), `stay` for one in both.
template <class Pair, class Exit, class Enter, class Stay>
void DiffPairs(const std::vector<Pair>& before, const std::vector<Pair>& after, Exit&& exit,
               Enter&& enter, Stay&& stay) {
    size_t i = 0, j = 0;
    while (i < before.size() || j < after.size()) {
        if (j == after.size() || (i < before.size() && before[i].key < after[j].key)) {
            exit(before[i++]);
        } else if (i == before.size() || after[j].key < before[i].key) {
            enter(after[j++]);
        } else if (before[i].trigger == after[j].trigger) {
            ++i;
            stay(after[j++]);
        } else {
            exit(before[i++]);
            enter(after[j++]);
        }
    }
}

}  // namespace engine::detail
