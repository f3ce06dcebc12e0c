// engine::List<T>: the standard growable list of stored data (distinct from Array<T>, because
// the storage format tells the two apart). It may be absent (null); copies are deep. Indices
// are checked against the count. Capacity grows 4, 8, 16, ... and never shrinks by itself.
#pragma once
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

#include "engine/base/errors.h"
#include "engine/core/array.h"

namespace engine {

// Owns one array of _capacity constructed elements, of which the first _count are in use. T must
// therefore be default-constructible and assignable. Removal resets the freed slots to T{}, so
// they don't hold on to resources. A null list has a count of 0: Count and indexing throw on it,
// while iteration and searches treat it as empty.
template <class T>
class List {
public:
    using value_type = T;

    List() = default;
    List(std::nullptr_t) : _null(true) {}  // NOLINT(google-explicit-constructor)
    // Reserves room but adds nothing: List<int>(10) is empty, whereas List<int>{10} picks the
    // initializer list and holds one element.
    explicit List(int32_t capacity) { Reserve(capacity); }
    List(std::initializer_list<T> items) {
        Reserve(static_cast<int32_t>(items.size()));
        for (const auto& item : items) Add(item);
    }

    // The copy reserves just the source's count, not its capacity, and carries over the null
    // state.
    List(const List& other) : _null(other._null) {
        Reserve(other._count);
        for (int32_t i = 0; i < other._count; ++i) _items[i] = other._items[i];
        _count = other._count;
    }
    // The source ends up empty, not null, with no storage, and can be filled again.
    List(List&& other) noexcept
        : _items(std::move(other._items)),
          _count(other._count),
          _capacity(other._capacity),
          _null(other._null) {
        other._count = other._capacity = 0;
        other._null = false;
    }
    List& operator=(const List& other) {
        if (this != &other) {
            // Copying into a temporary first leaves this list unchanged if copying an element
            // throws.
            List copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    List& operator=(List&& other) noexcept {
        _items = std::move(other._items);
        _count = other._count;
        _capacity = other._capacity;
        _null = other._null;
        other._count = other._capacity = 0;
        other._null = false;
        return *this;
    }

    bool IsNull() const { return _null; }
    int32_t Count() const {
        if (_null) detail::ThrowNullArray();
        return _count;
    }
    int32_t Capacity() const { return _capacity; }

    T& operator[](int32_t index) {
        Check(index);
        return _items[index];
    }
    const T& operator[](int32_t index) const {
        Check(index);
        return _items[index];
    }

    // The item is taken by value, so list.Add(list[0]) still works when Grow replaces the storage.
    void Add(T item) {
        if (_count == _capacity) Grow(_count + 1);
        _items[_count++] = std::move(item);
    }
    template <class C>
    void AddRange(const C& items) {
        for (const auto& item : items) Add(item);
    }
    void Insert(int32_t index, T item) {
        // An index equal to the count is allowed and appends.
        if (index < 0 || index > _count) ThrowArgumentOutOfRange("index");
        if (_count == _capacity) Grow(_count + 1);
        // The ranges overlap, so elements move from the back. With 3 elements and index 1, slot 2
        // goes to 3, then 1 to 2, which frees slot 1.
        std::move_backward(_items.get() + index, _items.get() + _count, _items.get() + _count + 1);
        _items[index] = std::move(item);
        ++_count;
    }
    void RemoveAt(int32_t index) {
        Check(index);
        std::move(_items.get() + index + 1, _items.get() + _count, _items.get() + index);
        // After the shift the last slot is left over; it is reset and the count drops by one.
        _items[--_count] = T{};
    }
    /// Removes the first element equal to `item`; false when there is none.
    bool Remove(const T& item) {
        const int32_t index = IndexOf(item);
        if (index < 0) return false;
        RemoveAt(index);
        return true;
    }
    void RemoveRange(int32_t index, int32_t count) {
        if (index < 0 || count < 0 || index + count > _count) ThrowArgumentOutOfRange("index");
        std::move(_items.get() + index + count, _items.get() + _count, _items.get() + index);
        for (int32_t i = _count - count; i < _count; ++i) _items[i] = T{};
        _count -= count;
    }
    /// Removes every element for which `match` holds; returns how many went.
    template <class P>
    int32_t RemoveAll(P match) {
        // Compacts in one pass, keeping the order: `out` is the next slot to fill. Removing even
        // numbers from 1, 2, 3, 4 moves 3 into slot 1, ends with out at 2, resets slots 2 and 3
        // and returns 2.
        int32_t out = 0;
        for (int32_t i = 0; i < _count; ++i) {
            if (!match(_items[i])) {
                // The test avoids moving an element onto itself while nothing has been removed
                // yet.
                if (out != i) _items[out] = std::move(_items[i]);
                ++out;
            }
        }
        const int32_t removed = _count - out;
        for (int32_t i = out; i < _count; ++i) _items[i] = T{};
        _count = out;
        return removed;
    }
    // Keeps the capacity, so refilling to the same size allocates nothing.
    void Clear() {
        for (int32_t i = 0; i < _count; ++i) _items[i] = T{};
        _count = 0;
    }
    int32_t IndexOf(const T& item) const {
        for (int32_t i = 0; i < _count; ++i)
            if (_items[i] == item) return i;
        return -1;
    }
    bool Contains(const T& item) const { return IndexOf(item) >= 0; }
    template <class P>
    int32_t FindIndex(P match) const {
        for (int32_t i = 0; i < _count; ++i)
            if (match(_items[i])) return i;
        return -1;
    }
    void Reverse() { std::reverse(begin(), end()); }
    /// Stable sort by `less` (defaults to operator<).
    template <class L = std::less<T>>
    void Sort(L less = L{}) {
        std::stable_sort(begin(), end(), less);
    }
    // Allocates exactly the capacity asked for; a smaller or negative value is ignored.
    void Reserve(int32_t capacity) {
        if (capacity > _capacity) SetCapacity(capacity);
    }
    Array<T> ToArray() const { return Array<T>(begin(), end()); }

    T* begin() { return _items.get(); }
    T* end() { return _items.get() + _count; }
    const T* begin() const { return _items.get(); }
    const T* end() const { return _items.get() + _count; }

    // Null equals only null, so a null list differs from an empty one. Otherwise length and
    // elements decide, and capacity plays no part.
    bool operator==(const List& other) const requires std::equality_comparable<T> {
        if (_null || other._null) return _null == other._null;
        return std::equal(begin(), end(), other.begin(), other.end());
    }

private:
    // The null test comes first, so indexing a null list reports the null and not a bad index.
    void Check(int32_t index) const {
        if (_null) detail::ThrowNullArray();
        if (index < 0 || index >= _count) ThrowArgumentOutOfRange("index");
    }
    // Doubles from whatever the capacity is: a list copied from 5 elements has capacity 5 and
    // grows to 10 on the next Add.
    void Grow(int32_t min) {
        int32_t next = _capacity == 0 ? 4 : _capacity * 2;
        SetCapacity(std::max(next, min));
    }
    // Callers pass at least _count, since that many elements are moved into the new array.
    // Pointers, references and iterators into the old one become invalid.
    void SetCapacity(int32_t capacity) {
        auto items = std::make_unique<T[]>(static_cast<size_t>(capacity));
        std::move(_items.get(), _items.get() + _count, items.get());
        _items = std::move(items);
        _capacity = capacity;
    }

    std::unique_ptr<T[]> _items;
    int32_t _count = 0;
    int32_t _capacity = 0;
    bool _null = false;
};

}  // namespace engine
