// engine::Dictionary<K, V>: the standard hash dictionary of the system. Enumeration runs over the
// entry slots in order: entries appear in insertion order, except that an entry added after a
// removal takes the most recently freed slot. That order decides stored bytes and behaviour, so
// it is part of the contract. It may be absent (null); copies are deep. Adding, removing or
// clearing entries ends every Enumerator made before; the range-for iterators are for loops that
// change nothing.
#pragma once
#include <concepts>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/base/errors.h"

namespace engine {

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class Dictionary {
public:
    struct Entry {
        K key{};
        V value{};
    };

    Dictionary() = default;
    Dictionary(std::nullptr_t) : _null(true) {}  // NOLINT(google-explicit-constructor)
    Dictionary(std::initializer_list<std::pair<K, V>> items) {
        for (const auto& [k, v] : items) Add(k, v);
    }

    bool IsNull() const { return _null; }
    int32_t Count() const { return _count - _freeCount; }

    /// Adds a new key; a key already present is an argument error.
    void Add(const K& key, V value) {
        if (Find(key) >= 0)
            throw ArgumentException("An item with the same key has already been added.");
        Insert(key, std::move(value));
    }
    /// Adds the key when absent; false (and nothing changes) when present.
    [[nodiscard]] bool TryAdd(const K& key, V value) {
        if (Find(key) >= 0) return false;
        Insert(key, std::move(value));
        return true;
    }
    /// The value under `key`, added with a default value when missing (the setter form).
    V& operator[](const K& key) {
        int32_t i = Find(key);
        if (i < 0) i = Insert(key, V{});
        return _slots[static_cast<size_t>(i)].entry.value;
    }
    /// The value under `key`; throws KeyNotFoundException when missing.
    const V& At(const K& key) const {
        const int32_t i = Find(key);
        if (i < 0) throw KeyNotFoundException("The given key was not present in the dictionary.");
        return _slots[static_cast<size_t>(i)].entry.value;
    }
    V& At(const K& key) { return const_cast<V&>(static_cast<const Dictionary*>(this)->At(key)); }
    [[nodiscard]] bool TryGetValue(const K& key, V& value) const {
        const int32_t i = Find(key);
        if (i < 0) {
            value = V{};
            return false;
        }
        value = _slots[static_cast<size_t>(i)].entry.value;
        return true;
    }
    /// Pointer to the value under `key`, or null.
    [[nodiscard]] V* TryFind(const K& key) {
        const int32_t i = Find(key);
        return i < 0 ? nullptr : &_slots[static_cast<size_t>(i)].entry.value;
    }
    bool ContainsKey(const K& key) const { return Find(key) >= 0; }
    bool Remove(const K& key) {
        const int32_t i = Find(key);
        if (i < 0) return false;
        Slot& slot = _slots[static_cast<size_t>(i)];
        Unlink(i, slot.hash);
        slot.entry = Entry{};
        slot.used = false;
        slot.next = _freeList;
        _freeList = i;
        ++_freeCount;
        ++_version;
        return true;
    }
    void Clear() {
        _slots.clear();
        std::fill(_buckets.begin(), _buckets.end(), -1);
        _count = 0;
        _freeCount = 0;
        _freeList = -1;
        ++_version;
    }

    class Iterator {
    public:
        Iterator(const Dictionary* d, int32_t i) : _d(d), _i(i) { Skip(); }
        const Entry& operator*() const { return _d->_slots[static_cast<size_t>(_i)].entry; }
        const Entry* operator->() const { return &**this; }
        Iterator& operator++() {
            ++_i;
            Skip();
            return *this;
        }
        bool operator==(const Iterator& o) const { return _i == o._i; }

    private:
        void Skip() {
            while (_i < _d->_count && !_d->_slots[static_cast<size_t>(_i)].used) ++_i;
        }
        const Dictionary* _d;
        int32_t _i;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, _count); }

    /// The standard enumerator, before the first entry: MoveNext, then Current. Once an entry is
    /// added or removed (or the dictionary cleared), every step raises InvalidOperationException.
    class Enumerator {
    public:
        explicit Enumerator(const Dictionary* d) : _d(d), _version(d->_version) {}
        /// Steps to the next entry; false at the end.
        bool MoveNext() {
            CheckVersion();
            while (++_index < _d->_count)
                if (_d->_slots[static_cast<size_t>(_index)].used) return true;
            _index = _d->_count;
            return false;
        }
        /// The entry stepped to; InvalidOperationException before the first step or after the end.
        const Entry& Current() const {
            CheckVersion();
            if (_index < 0 || _index >= _d->_count)
                throw InvalidOperationException(
                    "Enumeration has either not started or has already finished.");
            return _d->_slots[static_cast<size_t>(_index)].entry;
        }
        /// Back before the first entry.
        void Reset() {
            CheckVersion();
            _index = -1;
        }

    private:
        void CheckVersion() const {
            if (_version != _d->_version)
                throw InvalidOperationException(
                    "Collection was modified; enumeration operation may not execute.");
        }
        const Dictionary* _d;
        uint32_t _version;
        int32_t _index = -1;
    };
    Enumerator GetEnumerator() const { return Enumerator(this); }

    /// Visits every entry in enumeration order with a writable value.
    template <class F>
    void ForEach(F&& f) {
        for (int32_t i = 0; i < _count; ++i) {
            Slot& slot = _slots[static_cast<size_t>(i)];
            if (slot.used) f(static_cast<const K&>(slot.entry.key), slot.entry.value);
        }
    }

    bool operator==(const Dictionary& other) const requires std::equality_comparable<V> {
        if (_null || other._null) return _null == other._null;
        if (Count() != other.Count()) return false;
        for (const auto& e : *this) {
            const int32_t j = other.Find(e.key);
            if (j < 0 || !(other._slots[static_cast<size_t>(j)].entry.value == e.value))
                return false;
        }
        return true;
    }

private:
    struct Slot {
        Entry entry;
        size_t hash = 0;
        int32_t next = -1;
        bool used = false;
    };

    int32_t Find(const K& key) const {
        if (_buckets.empty()) return -1;
        const size_t h = Hash{}(key);
        for (int32_t i = _buckets[h % _buckets.size()]; i >= 0;
             i = _slots[static_cast<size_t>(i)].next) {
            const Slot& slot = _slots[static_cast<size_t>(i)];
            if (slot.hash == h && Eq{}(slot.entry.key, key)) return i;
        }
        return -1;
    }

    int32_t Insert(const K& key, V value) {
        int32_t i;
        if (_freeCount > 0) {
            i = _freeList;
            _freeList = _slots[static_cast<size_t>(i)].next;
            --_freeCount;
        } else {
            if (_count >= static_cast<int32_t>(_buckets.size()))
                Rehash(_buckets.empty() ? 3 : _buckets.size() * 2 + 1);
            i = _count++;
            _slots.emplace_back();
        }
        Slot& slot = _slots[static_cast<size_t>(i)];
        slot.entry.key = key;
        slot.entry.value = std::move(value);
        slot.hash = Hash{}(key);
        slot.used = true;
        const size_t b = slot.hash % _buckets.size();
        slot.next = _buckets[b];
        _buckets[b] = i;
        ++_version;
        return i;
    }

    void Unlink(int32_t index, size_t hash) {
        int32_t* link = &_buckets[hash % _buckets.size()];
        while (*link != index) link = &_slots[static_cast<size_t>(*link)].next;
        *link = _slots[static_cast<size_t>(index)].next;
    }

    void Rehash(size_t buckets) {
        _buckets.assign(buckets, -1);
        for (int32_t i = 0; i < _count; ++i) {
            Slot& slot = _slots[static_cast<size_t>(i)];
            if (!slot.used) continue;
            const size_t b = slot.hash % buckets;
            slot.next = _buckets[b];
            _buckets[b] = i;
        }
    }

    std::vector<Slot> _slots;
    std::vector<int32_t> _buckets;
    int32_t _count = 0;  // slots in use or freed
    int32_t _freeCount = 0;
    int32_t _freeList = -1;
    uint32_t _version = 0;  // changes with every added or removed entry
    bool _null = false;
};

}  // namespace engine
