// ExposedQueue<T>: a first-in first-out ring buffer whose backing array is open to the caller.
// Besides Enqueue, Dequeue and Peek it hands out the array indices of the queued items, oldest
// or newest first, so that an owner can read and change queued records in place. Freed slots are
// cleared; a full ring grows to the larger of twice its size and its size + 4.
#pragma once
#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/base/errors.h"
#include "engine/core/array.h"

template <class T>
class ExposedQueue {
public:
    /// The ring; its length is the capacity.
    engine::Array<T> array;

    /// Array indices of the queued items, oldest first. The queue's count is read afresh at
    /// each step.
    class IndexEnumerator {
    public:
        explicit IndexEnumerator(const ExposedQueue* q) : _q(q) {}
        /// The array index of the current position (not checked against the count).
        int32_t Current() const { return Queue().ToArrayIndex(_index); }
        bool MoveNext() {
            if (_index == -2) return false;
            if (++_index != Queue()._size) return true;
            _index = -2;
            return false;
        }
        /// Finishes the enumerator and lets go of the queue.
        void Dispose() {
            _index = -2;
            _q = nullptr;
        }

    private:
        const ExposedQueue& Queue() const {
            if (!_q) engine::ThrowNullReference();
            return *_q;
        }
        const ExposedQueue* _q;
        int32_t _index = -1;
    };

    /// Array indices of the queued items, newest first.
    class ReversedIndexEnumerator {
    public:
        explicit ReversedIndexEnumerator(const ExposedQueue* q) : _q(q), _index(q->_size) {}
        /// The array index of the current position (not checked against the count).
        int32_t Current() const { return _q->ToArrayIndex(_index); }
        bool MoveNext() {
            if (_index == -2) return false;
            if (_index == 0) {
                _index = -2;
                return false;
            }
            --_index;
            return true;
        }

    private:
        const ExposedQueue* _q;
        int32_t _index;
    };

    /// The array index of the oldest item.
    int32_t Head() const { return _head; }
    /// The array index of the newest item.
    int32_t TailIndex() const {
        const int32_t index = _tail - 1;
        return index < 0 ? index + array.Length() : index;
    }

    ExposedQueue() : ExposedQueue(4) {}
    /// A ring of exactly `capacity` slots, empty.
    explicit ExposedQueue(int32_t capacity) : array(capacity) {}

    int32_t Count() const { return _size; }

    /// Clears the occupied slots and empties the queue; the capacity stays.
    void Clear() {
        if (_head < _tail) {
            for (int32_t i = _head; i < _head + _size; ++i) array[i] = T{};
        } else {
            for (int32_t i = _head; i < array.Length(); ++i) array[i] = T{};
            for (int32_t i = 0; i < _tail; ++i) array[i] = T{};
        }
        _head = _tail = _size = 0;
    }

    /// Appends `item` at the tail, growing a full ring first; the item may be one of this
    /// queue's own slots.
    void Enqueue(const T& item) { Append(item); }
    void Enqueue(T&& item) { Append(std::move(item)); }

    /// Removes and returns the oldest item; an empty queue raises "The queue is empty.".
    T Dequeue() {
        T& slot = Peek();
        T item = std::move(slot);
        slot = T{};
        _head = (_head + 1) % array.Length();
        --_size;
        return item;
    }

    /// The oldest item's slot, changeable in place; an empty queue raises "The queue is empty.".
    T& Peek() {
        if (_size == 0) throw engine::Exception("The queue is empty.");
        return array[_head];
    }

    IndexEnumerator GetIndexEnumerator() const { return IndexEnumerator(this); }
    ReversedIndexEnumerator GetReversedIndexEnumerator() const {
        return ReversedIndexEnumerator(this);
    }

    /// The array index of the item at position `index` counted from the oldest (0). The position
    /// is not checked against the count.
    int32_t ToArrayIndex(int32_t index) const {
        const int32_t sum = _head + index;
        return sum < array.Length() ? sum : sum - array.Length();
    }

protected:
    /// Replaces the ring with one of `capacity` slots, the oldest item in slot 0; a capacity
    /// below the count is an argument-out-of-range error.
    void SetCapacity(int32_t capacity) {
        if (capacity < _size) engine::ThrowArgumentOutOfRange("capacity");
        engine::Array<T> next(capacity);
        for (int32_t i = 0; i < _size; ++i) next[i] = std::move(array[ToArrayIndex(i)]);
        array = std::move(next);
        _head = 0;
        _tail = capacity == _size ? 0 : _size;
    }

    int32_t _head = 0;
    int32_t _tail = 0;
    int32_t _size = 0;

private:
    template <class U>
    void Append(U&& item) {
        if (_size == array.Length()) {
            T held(std::forward<U>(item));  // `item` may live in the ring about to be replaced
            SetCapacity(std::max(2 * _size, _size + 4));
            Store(std::move(held));
        } else {
            Store(std::forward<U>(item));
        }
    }
    template <class U>
    void Store(U&& item) {
        array[_tail] = std::forward<U>(item);
        _tail = (_tail + 1) % array.Length();
        ++_size;
    }
};
