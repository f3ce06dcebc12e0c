// UnmanagedDictionary<K, V>: a chained hash dictionary over arrays, keyed by small plain records
// that are hashed and compared by their bytes (UnmanagedStructComparer, whose rule on K applies).
// Element slots keep their index for life; the slot and bucket arrays only grow. Add overwrites
// the value of a present key; nothing but construction reports an error.
#pragma once
#include <cstdint>

#include "engine/base/errors.h"
#include "engine/core/array.h"
#include "foundation/containers/unmanaged_struct_comparer.h"

template <class K, class V>
class UnmanagedDictionary {
public:
    struct Element {
        int32_t next = -1;
        K key{};
        V value{};
        /// Stores `key` and `value` and ends the chain here.
        void Reset(const K& newKey, const V& newValue) {
            next = -1;
            key = newKey;
            value = newValue;
        }
    };

    /// Byte equality of keys.
    struct Comparer {
        const UnmanagedDictionary* dd = nullptr;
        UnmanagedStructComparer<K> usc;
        bool Compare(const K& value1, const K& value2) const { return usc.Equals(value1, value2); }
    };

    /// The bucket of a key: the magnitude of its byte hash modulo the bucket count.
    struct Hasher {
        const UnmanagedDictionary* dd = nullptr;
        UnmanagedStructComparer<K> usc;
        int32_t Hash(const K& value) const {
            // The magnitude is taken in unsigned arithmetic, where the most negative hash has one.
            const auto h = static_cast<uint32_t>(usc.GetHashCode(value));
            const uint32_t magnitude = h > 0x7FFFFFFFu ? 0u - h : h;
            return static_cast<int32_t>(magnitude % static_cast<uint32_t>(dd->buckets.Length()));
        }
    };

    /// A view of one slot.
    class KeyValuePair {
    public:
        /// A view of no slot: reading it is a null-reference error.
        KeyValuePair() = default;
        /// A copy of the slot's key.
        K Key() const { return Slot().key; }
        /// The slot's value, changeable in place.
        V& Value() const { return Slot().value; }

    private:
        friend class UnmanagedDictionary;
        KeyValuePair(UnmanagedDictionary* d, int32_t i) : dict(d), index(i) {}
        Element& Slot() const {
            if (!dict) engine::ThrowNullReference();
            return dict->elements[index];
        }
        UnmanagedDictionary* dict = nullptr;
        int32_t index = -1;
    };

    /// The occupied slots in slot order; the slot count is read afresh at each step.
    class Enumerator {
    public:
        /// The slot of the last successful step (a view of no slot before the first one).
        const KeyValuePair& Current() const { return current; }
        bool MoveNext() {
            const int32_t length = dict->elements.Length();
            while (++index < length) {
                if (!dict->freeList[index]) {
                    current = KeyValuePair(dict, index);
                    return true;
                }
            }
            index = length;
            return false;
        }
        void Reset() { index = -1; }

    private:
        friend class UnmanagedDictionary;
        explicit Enumerator(UnmanagedDictionary* d) : dict(d) {}
        UnmanagedDictionary* dict;
        int32_t index = -1;
        KeyValuePair current;
    };

    UnmanagedDictionary() : UnmanagedDictionary(1, 1.0f) {}
    explicit UnmanagedDictionary(int32_t bucketCount) : UnmanagedDictionary(bucketCount, 1.0f) {}
    /// `bucketCount` buckets and as many free slots; the bucket array doubles once the number of
    /// elements per bucket (in whole numbers) exceeds `maxLoadFactor`. A bucket count of 0 or less
    /// raises ArgumentOutOfRangeException "Capacity must be positive".
    UnmanagedDictionary(int32_t bucketCount, float maxLoadFactor)
        : buckets(CheckedCount(bucketCount)),
          elements(bucketCount),
          freeList(bucketCount),
          freeCount(bucketCount),
          maxLoadFactor(maxLoadFactor),
          comparer{this, {}},
          hasher{this, {}} {
        for (int32_t& b : buckets) b = -1;
        for (bool& f : freeList) f = true;
    }
    // The comparer and hasher point back at their dictionary: it is neither copied nor moved.
    UnmanagedDictionary(const UnmanagedDictionary&) = delete;
    UnmanagedDictionary& operator=(const UnmanagedDictionary&) = delete;

    /// The number of keys stored.
    int32_t Count() const { return elements.Length() - freeCount; }

    /// Stores `value` under `key`, replacing the value of a key already present.
    void Add(const K& key, const V& value) {
        const int32_t found = Find(key);
        if (found >= 0) {
            elements[found].value = value;
            return;
        }
        const int32_t slot = TakeFreeSlot();
        elements[slot].Reset(key, value);
        const int32_t bucket = hasher.Hash(key);
        if (buckets[bucket] < 0) {
            buckets[bucket] = slot;
            return;
        }
        Append(buckets[bucket], slot);
        if (maxLoadFactor < static_cast<float>(Count() / buckets.Length())) Rehash();
    }

    bool Contains(const K& key) const { return Find(key) >= 0; }

    /// Removes `key` when present.
    void Remove(const K& key) {
        const int32_t slot = Find(key);
        if (slot < 0) return;
        const int32_t bucket = hasher.Hash(key);
        const int32_t successor = elements[slot].next;
        if (buckets[bucket] == slot) {
            buckets[bucket] = successor;
        } else {
            elements[Predecessor(buckets[bucket], slot)].next = successor;
        }
        elements[slot] = Element{};
        freeList[slot] = true;
        ++freeCount;
    }

    /// Empties every slot and bucket; neither array shrinks.
    void Clear() {
        for (Element& e : elements) e = Element{};
        for (bool& f : freeList) f = true;
        for (int32_t& b : buckets) b = -1;
        freeCount = elements.Length();
    }

    Enumerator GetEnumerator() { return Enumerator(this); }

    /// The length of the bucket array.
    int32_t BucketCount() const { return buckets.Length(); }
    /// The length of the slot array, free slots included.
    int32_t SlotCount() const { return elements.Length(); }

private:
    static int32_t CheckedCount(int32_t bucketCount) {
        if (bucketCount <= 0)
            throw engine::ArgumentOutOfRangeException("Capacity must be positive");
        return bucketCount;
    }

    /// The slot holding `key`, or -1.
    int32_t Find(const K& key) const {
        for (int32_t i = buckets[hasher.Hash(key)]; i >= 0; i = elements[i].next)
            if (!freeList[i] && comparer.Compare(elements[i].key, key)) return i;
        return -1;
    }

    /// The slot whose `next` is `slot`, walking the chain from `first`.
    int32_t Predecessor(int32_t first, int32_t slot) const {
        int32_t i = first;
        while (elements[i].next != slot) i = elements[i].next;
        return i;
    }

    /// Links `slot` behind the last element of the chain that starts at `first`.
    void Append(int32_t first, int32_t slot) {
        int32_t last = first;
        while (elements[last].next >= 0) last = elements[last].next;
        elements[last].next = slot;
    }

    /// Marks the lowest free slot occupied and returns it; doubles the slots when none is free.
    int32_t TakeFreeSlot() {
        if (freeCount == 0) {
            const int32_t length = elements.Length();
            elements = elements.Resized(2 * length);
            freeList = freeList.Resized(2 * length);
            for (int32_t i = length; i < 2 * length; ++i) freeList[i] = true;
            freeCount = length;
        }
        int32_t slot = 0;
        while (!freeList[slot]) ++slot;
        freeList[slot] = false;
        --freeCount;
        return slot;
    }

    /// Doubles the buckets and rebuilds every chain, appending the occupied slots in slot order.
    void Rehash() {
        buckets = engine::Array<int32_t>(2 * buckets.Length());
        for (int32_t& b : buckets) b = -1;
        for (Element& e : elements) e.next = -1;
        for (int32_t i = 0; i < elements.Length(); ++i) {
            if (freeList[i]) continue;
            const int32_t bucket = hasher.Hash(elements[i].key);
            if (buckets[bucket] < 0) {
                buckets[bucket] = i;
            } else {
                Append(buckets[bucket], i);
            }
        }
    }

    engine::Array<int32_t> buckets;
    engine::Array<Element> elements;
    engine::Array<bool> freeList;
    int32_t freeCount;
    float maxLoadFactor;
    Comparer comparer;
    Hasher hasher;
};
