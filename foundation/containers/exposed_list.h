// ExposedList<T>: the growable array list of the hot paths. Its backing array and count are open
// to the caller, who loops over array[0 .. Count()-1] and changes elements in place. The "Fast"
// operations skip clearing the slots that fall out of use. Growth doubles; nothing shrinks.
#pragma once
#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/base/errors.h"
#include "engine/core/array.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/collection_extensions.h"

template <class T>
class ExposedList {
public:
    /// The backing array; its length is the capacity. Slots at and beyond the count may hold
    /// stale items after the Fast operations.
    engine::Array<T> array;

protected:
    int32_t _count = 0;

public:
    /// Free for the owner's use; no list operation touches it.
    float lastSweepTime = 0.0f;

    class Enumerator {
    public:
        explicit Enumerator(ExposedList* list) : _list(list) {}
        bool MoveNext() { return ++_index < _list->_count; }
        T& Current() const { return _list->array[_index]; }

    private:
        ExposedList* _list;
        int32_t _index = -1;
    };

    /// A backing array of exactly `capacity` slots, count 0.
    explicit ExposedList(int32_t capacity) : array(capacity) {}
    ExposedList() : ExposedList(4) {}

    int32_t Count() const { return _count; }

    // Removals on an empty list, and indices outside the backing array, are range errors
    // (IndexOutOfRangeException) raised before anything changes.

    /// Swap-removal: returns the item at `index`; the last live item takes its slot.
    T RemoveFast(int32_t index) {
        T item = array[index];
        T& last = array[_count - 1];
        --_count;
        if (index != _count) array[index] = std::move(last);
        last = T{};
        return item;
    }
    /// Order-keeping removal of the item at `index`.
    void RemoveAt(int32_t index) {
        (void)array[index];
        (void)array[_count - 1];
        --_count;
        for (int32_t i = index; i < _count; ++i) array[i] = std::move(array[i + 1]);
        array[_count] = T{};
    }
    /// Removes and returns the last live item, clearing its slot.
    T RemoveLast() {
        T item = std::move(array[_count - 1]);
        --_count;
        array[_count] = T{};
        return item;
    }
    /// Removes and returns the last live item, leaving it in its slot.
    T RemoveLastFast() {
        const T& item = array[_count - 1];
        --_count;
        return item;
    }
    T& Last() { return array[_count - 1]; }
    const T& Last() const { return array[_count - 1]; }

    /// Sets the count, growing first when `count` exceeds the capacity; clears nothing. A
    /// negative count is an argument-out-of-range error.
    void SetCountFast(int32_t count) {
        if (count < 0) engine::ThrowArgumentOutOfRange("count");
        if (count > array.Length()) IncreaseCount(count);
        _count = count;
    }
    /// Sets the count, growing first when `count` is at least the capacity; slots that fall out
    /// of use are cleared. A negative count is an argument-out-of-range error.
    void SetCount(int32_t count) {
        if (count < 0) engine::ThrowArgumentOutOfRange("count");
        if (count >= array.Length()) IncreaseCount(count);
        while (_count > count) {
            --_count;
            array[_count] = T{};
        }
        _count = count;
    }
    /// Appends `item`, growing when full; the item may be one of this list's own slots.
    void Add(const T& item) { Append(item); }
    void Add(T&& item) { Append(std::move(item)); }
    /// Reserves the next slot without writing it and returns its index.
    int32_t AddFast() {
        if (_count == array.Length()) IncreaseCount(_count + 1);
        return _count++;
    }
    void Clear() {
        for (int32_t i = 0; i < _count; ++i) array[i] = T{};
        _count = 0;
    }
    void Reverse() { CollectionExtensions::Reverse(array, 0, _count); }
    void ClearFast() { _count = 0; }
    Enumerator GetEnumerator() { return Enumerator(this); }
    void Swap(int32_t i, int32_t j) {
        using std::swap;
        swap(array[i], array[j]);
    }
    /// Index of the first live item equal to `item` (CollectionExtensions::ElementEquals), or
    /// -1.
    int32_t IndexOf(const T& item) const {
        for (int32_t i = 0; i < _count; ++i)
            if (CollectionExtensions::ElementEquals(array[i], item)) return i;
        return -1;
    }

    T* begin() { return array.Data(); }
    T* end() { return array.Data() + _count; }
    const T* begin() const { return array.Data(); }
    const T* end() const { return array.Data() + _count; }

protected:
    /// Replaces the backing array with one of `capacity` slots, keeping the first count items;
    /// a capacity below the count is an argument-out-of-range error.
    void SetCapacity(int32_t capacity) {
        if (capacity < _count) engine::ThrowArgumentOutOfRange("capacity");
        engine::Array<T> next(capacity);
        for (int32_t i = 0; i < _count; ++i) next[i] = std::move(array[i]);
        array = std::move(next);
    }
    /// Grows the backing array to hold at least `count` items (doubling, 4 from empty).
    void IncreaseCount(int32_t count) {
        const int32_t length = array.Length();
        const int32_t candidate = length == 0 ? 4 : 2 * length;
        SetCapacity(std::max(candidate, count));
    }

private:
    template <class U>
    void Append(U&& item) {
        if (_count == array.Length()) {
            T held(std::forward<U>(item));  // `item` may live in the array about to be replaced
            IncreaseCount(_count + 1);
            array[_count] = std::move(held);
        } else {
            array[_count] = std::forward<U>(item);
        }
        ++_count;
    }

    REFLECT_UNMARKED(ExposedList, array, lastSweepTime, SERIALIZED_PROTECTED(_count))
};

REFLECT_DEFINE_TEMPLATE((class T), ExposedList<T>)
