#include "engine/core/any.h"

#include <atomic>
#include <functional>
#include <unordered_map>

namespace engine::detail {

namespace {

std::atomic<const RecordUpcast*> registryUpcast{nullptr};

// How a pair of classes was found to relate, so that each pair is worked out once. Pairs are
// keyed by the addresses of their type_info objects: a class seen under a second address is
// only worked out again.
enum class Relation : uint8_t { Registered, Thrown, Unrelated };

struct Entry {
    Relation relation = Relation::Unrelated;
    const void* way = nullptr;
};

using Key = std::pair<const std::type_info*, const std::type_info*>;

struct KeyHash {
    size_t operator()(const Key& key) const {
        const std::hash<const void*> hash;
        return hash(key.first) * 31 + hash(key.second);
    }
};

}  // namespace

void SetRecordUpcast(const RecordUpcast* upcast) { registryUpcast.store(upcast); }

bool CastRecord(const std::type_info& from, const std::type_info& to, void* pointer,
                const void* slot, RecordThrower thrower, RecordCatcher catcher, void*& out) {
    thread_local std::unordered_map<Key, Entry, KeyHash> cache;
    auto [it, added] = cache.try_emplace(Key(&from, &to));
    Entry& entry = it->second;
    if (added) {
        // Whether a class is a base of another depends on the two classes alone.
        const RecordUpcast* upcast = registryUpcast.load(std::memory_order_acquire);
        if (upcast && (entry.way = upcast->find(from, to))) {
            entry.relation = Relation::Registered;
        } else {
            entry.relation = catcher(thrower, slot, out) ? Relation::Thrown : Relation::Unrelated;
            return entry.relation == Relation::Thrown;
        }
    }
    switch (entry.relation) {
        case Relation::Registered:
            out = registryUpcast.load(std::memory_order_relaxed)->follow(entry.way, pointer);
            return true;
        case Relation::Thrown:
            return catcher(thrower, slot, out);
        case Relation::Unrelated:
            break;
    }
    return false;
}

void ThrowInvalidCast() { throw InvalidCastException("Specified cast is not valid."); }

}  // namespace engine::detail
