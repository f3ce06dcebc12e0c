// AutoIndexedMap<T>: a slot map with small integer keys that stay valid while their element
// stays. The lowest freed key goes to the next element added; slots are never removed. Its four
// fields are its stored form.
#pragma once
#include <cstdint>
#include <utility>

#include "engine/base/errors.h"
#include "engine/core/list.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/collection_extensions.h"

template <class T>
class AutoIndexedMap {
public:
    /// Visits the occupied keys in ascending order. The slot count is read afresh at each step:
    /// an element appended meanwhile is visited, one added below the position is not.
    class Enumerator {
    public:
        explicit Enumerator(const AutoIndexedMap* map) : _map(map) {}
        int32_t Current() const { return _index; }
        void Dispose() {}
        bool MoveNext() { return _map->Advance(_index); }
        void Reset() { _index = -1; }

    private:
        const AutoIndexedMap* _map;
        int32_t _index = -1;
    };

    /// Like Enumerator, yielding (key, element); the element is read when asked for.
    class PairEnumerator {
    public:
        explicit PairEnumerator(const AutoIndexedMap* map) : _map(map) {}
        std::pair<int32_t, T> Current() const { return {_index, _map->_elements[_index]}; }
        void Dispose() {}
        bool MoveNext() { return _map->Advance(_index); }
        void Reset() { _index = -1; }

    private:
        const AutoIndexedMap* _map;
        int32_t _index = -1;
    };

    AutoIndexedMap() = default;

    /// Stores `element` under the lowest free key and returns the key.
    int32_t AddElement(T element) {
        const int32_t key = _nextIndex;
        if (key == _elements.Count()) {
            _elements.Add(std::move(element));
            _existences.Add(true);
            _nextIndex = key + 1;
        } else {
            _elements[key] = std::move(element);
            _existences[key] = true;
            do {
                ++_nextIndex;
            } while (_nextIndex != _elements.Count() && _existences[_nextIndex]);
        }
        ++_count;
        return key;
    }

    /// The element under an occupied key. A key out of range is an argument-out-of-range
    /// error; a free key raises "There is no such key in map.".
    const T& operator[](int32_t key) const { return Get(key); }
    const T& Get(int32_t key) const {
        const T& element = _elements[key];
        if (!_existences[key])
            throw engine::InvalidOperationException("There is no such key in map.");
        return element;
    }
    /// The element under an occupied key, writable in place (the same checks as Get).
    T& GetMutable(int32_t key) { return const_cast<T&>(Get(key)); }
    /// Replaces the element under an occupied key; flags, count and the next key stay.
    void Set(int32_t key, T value) {
        T& element = _elements[key];
        if (!_existences[key])
            throw engine::InvalidOperationException(
                "Set only works if there is already an element at given index");
        element = std::move(value);
    }

    bool ContainsKey(int32_t key) const {
        return key >= 0 && key < _elements.Count() && _existences[key];
    }
    [[nodiscard]] bool TryGetElement(int32_t key, T& element) const {
        if (!ContainsKey(key)) {
            element = T{};
            return false;
        }
        element = _elements[key];
        return true;
    }
    /// Frees `key`; false when it is out of range or free.
    bool RemoveElement(int32_t key) {
        if (!ContainsKey(key)) return false;
        Free(key);
        return true;
    }
    /// Frees the key KeyOf(value) finds; false when there is none.
    bool RemoveByValue(const T& value) {
        const int32_t key = KeyOf(value);
        if (key < 0) return false;
        Free(key);
        return true;
    }
    /// The lowest occupied key whose element equals `element`
    /// (CollectionExtensions::ElementEquals), else -1.
    int32_t KeyOf(const T& element) const {
        for (int32_t key = 0; key < _elements.Count(); ++key)
            if (_existences[key] && CollectionExtensions::ElementEquals(_elements[key], element))
                return key;
        return -1;
    }

    int32_t Capacity() const { return _elements.Count(); }
    int32_t Count() const { return _count; }
    Enumerator GetKeyEnumerator() const { return Enumerator(this); }
    PairEnumerator GetPairEnumerator() const { return PairEnumerator(this); }

    /// Calls `f(key, element)` for every occupied key in ascending order, with the enumerator's
    /// rules for changes made meanwhile.
    template <class F>
    void ForEach(F&& f) {
        for (int32_t key = -1; Advance(key);) f(key, _elements[key]);
    }

protected:
    engine::List<T> _elements;
    engine::List<bool> _existences;
    int32_t _nextIndex = 0;
    int32_t _count = 0;

private:
    bool Advance(int32_t& index) const {
        const int32_t slots = _elements.Count();
        while (true) {
            ++index;
            if (index >= slots) return false;
            if (_existences[index]) return true;
        }
    }
    void Free(int32_t key) {
        _elements[key] = T{};
        _existences[key] = false;
        --_count;
        if (key < _nextIndex) _nextIndex = key;
    }

    REFLECT(AutoIndexedMap, SERIALIZED_PROTECTED(_elements), SERIALIZED_PROTECTED(_existences),
            SERIALIZED_PROTECTED(_nextIndex), SERIALIZED_PROTECTED(_count))
};

REFLECT_DEFINE_TEMPLATE((class T), AutoIndexedMap<T>)
