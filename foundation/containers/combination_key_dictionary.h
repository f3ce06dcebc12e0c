// CombinationKeyDictionary<TKey, TValue>: maps an unordered combination of keys (a set) to a
// value, whatever the order in which the keys were gathered. A combination is built with a Key
// builder, looked up, then either stored or handed back; handed-back sets are reused by NewKey,
// so that building and dropping many combinations allocates no new sets.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/errors.h"
#include "engine/core/dictionary.h"

template <class TKey, class TValue>
class CombinationKeyDictionary {
public:
    /// A combination: shared by the builder, the dictionary and the cache of spare sets.
    using KeySet = std::unordered_set<TKey>;

    /// What the dictionary stores for each combination; the stored set is read-only.
    struct Pair {
        std::shared_ptr<const KeySet> key;
        TValue value{};
    };

private:
    // The stored sets are compared and hashed with Equals and GetHashCode below.
    struct SetComparer {
        size_t operator()(const std::shared_ptr<KeySet>& set) const {
            return static_cast<uint32_t>(GetHashCode(*set));
        }
        bool operator()(const std::shared_ptr<KeySet>& x, const std::shared_ptr<KeySet>& y) const {
            return Equals(*x, *y);
        }
    };
    using Map = engine::Dictionary<std::shared_ptr<KeySet>, Pair, SetComparer, SetComparer>;

public:
    /// The builder of one combination. Once its set is handed back (Dispose, TryGet with
    /// disposeKey) or stored (Add), every further use of the builder raises
    /// ObjectDisposedException. Copies share the set: hand back or store through one of them.
    class Key {
    public:
        /// Adds `key` to the combination (a key already present is ignored); returns a copy of
        /// this builder, so that calls chain.
        Key AddKey(const TKey& key) {
            Keys().insert(key);
            return *this;
        }
        /// Stores the combination under `value`; from then on the set belongs to the dictionary.
        /// A combination already stored raises the dictionary's duplicate-key error and stores
        /// nothing.
        void Add(TValue value) {
            Keys();
            _dic->_dictionary.Add(_keys, Pair{_keys, std::move(value)});
            _keys = nullptr;
        }
        /// True and the stored value when an equal combination is stored, else false and a
        /// default value. With `disposeKey` the set is handed back first (the look-up still
        /// reads it).
        [[nodiscard]] bool TryGet(TValue& value, bool disposeKey) {
            Keys();
            const std::shared_ptr<KeySet> keys = _keys;
            if (disposeKey) Dispose();
            const Pair* found = _dic->_dictionary.TryFind(keys);
            value = found ? found->value : TValue{};
            return found != nullptr;
        }
        /// Hands the set back for reuse by NewKey.
        void Dispose() {
            Keys();
            _dic->_keyCache.push_back(std::move(_keys));
            _keys = nullptr;
        }

    private:
        friend class CombinationKeyDictionary;
        Key(std::shared_ptr<KeySet> keys, CombinationKeyDictionary* dic)
            : _keys(std::move(keys)), _dic(dic) {}
        KeySet& Keys() const {
            if (!_keys)
                throw engine::ObjectDisposedException(
                    "The key set of this builder has been handed back or stored.");
            return *_keys;
        }

        std::shared_ptr<KeySet> _keys;
        CombinationKeyDictionary* _dic;
    };

    /// The stored (key set, value) pairs, in the dictionary's own order.
    class Enumerator {
    public:
        const Pair& Current() const { return _enum.Current().value; }
        void Dispose() {}
        bool MoveNext() { return _enum.MoveNext(); }
        void Reset() { _enum.Reset(); }

    private:
        friend class CombinationKeyDictionary;
        explicit Enumerator(typename Map::Enumerator e) : _enum(e) {}
        typename Map::Enumerator _enum;
    };

    CombinationKeyDictionary() = default;
    CombinationKeyDictionary(const CombinationKeyDictionary&) = delete;
    CombinationKeyDictionary& operator=(const CombinationKeyDictionary&) = delete;

    /// A builder over an empty set: a handed-back set when there is one, else a new set.
    Key NewKey() {
        if (_keyCache.empty()) return Key(std::make_shared<KeySet>(), this);
        std::shared_ptr<KeySet> keys = std::move(_keyCache.back());
        _keyCache.pop_back();
        keys->clear();
        return Key(std::move(keys), this);
    }
    /// The number of stored combinations.
    int32_t Count() const { return _dictionary.Count(); }
    Enumerator GetEnumerator() const { return Enumerator(_dictionary.GetEnumerator()); }
    /// Forgets every stored combination; with `recycleKeys` their sets are kept for NewKey.
    void Clear(bool recycleKeys) {
        if (recycleKeys)
            for (const auto& entry : _dictionary) _keyCache.push_back(entry.key);
        _dictionary.Clear();
    }

    /// Set equality: the same number of keys, each key of `x` also in `y`.
    static bool Equals(const KeySet& x, const KeySet& y) {
        if (x.size() != y.size()) return false;
        for (const TKey& key : x)
            if (!y.contains(key)) return false;
        return true;
    }
    /// Set hash: the sum of the squares of the keys' own hashes, wrapping in 32 bits (an
    /// integer key hashes to itself).
    static int32_t GetHashCode(const KeySet& obj) {
        uint32_t sum = 0;
        for (const TKey& key : obj) {
            const uint32_t h = KeyHash(key);
            sum += h * h;
        }
        return static_cast<int32_t>(sum);
    }

private:
    static uint32_t KeyHash(const TKey& key) {
        if constexpr (std::is_integral_v<TKey> && sizeof(TKey) <= sizeof(uint32_t)) {
            return static_cast<uint32_t>(key);
        } else {
            return static_cast<uint32_t>(std::hash<TKey>{}(key));
        }
    }

    std::vector<std::shared_ptr<KeySet>> _keyCache;  // a stack: the last set handed back on top
    Map _dictionary;
};
