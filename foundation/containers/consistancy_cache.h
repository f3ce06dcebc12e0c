// ConsistancyCache<Resource, Requirement>: hands a fixed set of reusable resources to a changing
// set of requirements named by integer ids, pass after pass, so that an id required in every pass
// keeps its resource. A pass: AddRequirement for each id, ConsumePairs, the enumeration run to its
// end (reading every Current), then any IsResourceUsed queries. The cache is a small value whose
// copies share one state.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "foundation/containers/exposed_list.h"

template <class Resource, class Requirement>
class ConsistancyCache {
public:
    struct Pair {
        int32_t id = 0;
        Requirement requirement{};
        Resource resource{};
    };

    /// The pairs of a pass, in the order their requirements were added.
    class Enumerator;

    /// A cache without resources: any requirement it is asked to serve is a range error.
    ConsistancyCache() : ConsistancyCache(engine::Array<Resource>()) {}
    /// A cache over `resources`; a resource is named by its index in this array.
    explicit ConsistancyCache(engine::Array<Resource> resources)
        : _resources(std::make_shared<const engine::Array<Resource>>(std::move(resources))),
          _requirements(std::make_shared<engine::Dictionary<int32_t, Requirement>>()),
          _indexesToRemove(std::make_shared<ExposedList<int32_t>>()),
          _map(std::make_shared<engine::Dictionary<int32_t, int32_t>>()),
          _usedResources(std::make_shared<std::vector<bool>>(_resources->Length())),
          _passConsumed(std::make_shared<bool>(false)) {}

    /// States a requirement of the pass. An id stated twice in one pass raises the dictionary's
    /// duplicate-key error. The first requirement after ConsumePairs starts a new pass, also when
    /// the last enumeration was left before its end.
    void AddRequirement(int32_t id, Requirement req) {
        if (*_passConsumed) {
            _requirements->Clear();
            *_passConsumed = false;
        }
        _requirements->Add(id, std::move(req));
    }

    /// Closes the pass: ids not required in it give up their resources; returns the enumerator
    /// of its pairs. Without a requirement since the last ConsumePairs the pass is empty.
    Enumerator ConsumePairs();

    /// Whether resource `index` was handed out in the current pass (false for any other index).
    bool IsResourceUsed(int32_t index) const {
        return index >= 0 && index < static_cast<int32_t>(_usedResources->size()) &&
               (*_usedResources)[static_cast<size_t>(index)];
    }

private:
    /// The lowest index neither handed out in this pass nor held by an id; the resource count
    /// when there is none.
    int32_t FreeIndex() const {
        const int32_t length = _resources->Length();
        for (int32_t index = 0; index < length; ++index) {
            if ((*_usedResources)[static_cast<size_t>(index)]) continue;
            bool held = false;
            for (const auto& entry : *_map) {
                if (entry.value == index) {
                    held = true;
                    break;
                }
            }
            if (!held) return index;
        }
        return length;
    }

    std::shared_ptr<const engine::Array<Resource>> _resources;
    std::shared_ptr<engine::Dictionary<int32_t, Requirement>> _requirements;
    std::shared_ptr<ExposedList<int32_t>> _indexesToRemove;      // scratch of ConsumePairs
    std::shared_ptr<engine::Dictionary<int32_t, int32_t>> _map;  // id -> resource index
    std::shared_ptr<std::vector<bool>> _usedResources;           // per resource index
    std::shared_ptr<bool> _passConsumed;  // ConsumePairs ran since the last AddRequirement
};

template <class Resource, class Requirement>
class ConsistancyCache<Resource, Requirement>::Enumerator {
public:
    /// Steps to the next requirement of the pass; at the end the pass's requirements are
    /// emptied and every further step answers false. A step after the requirements changed
    /// raises InvalidOperationException.
    bool MoveNext() {
        if (_enum.MoveNext()) return true;
        _cache._requirements->Clear();
        _enum = _cache._requirements->GetEnumerator();
        return false;
    }

    /// (id, requirement, resource) of the current requirement. An id without a resource takes
    /// the lowest free index; when every resource is taken this is a range error
    /// (IndexOutOfRangeException) and nothing changes.
    Pair Current() const {
        const auto& entry = _enum.Current();
        engine::Dictionary<int32_t, int32_t>& map = *_cache._map;
        const int32_t* held = map.TryFind(entry.key);
        int32_t index = held ? *held : _cache.FreeIndex();
        Pair pair{entry.key, entry.value, (*_cache._resources)[index]};
        if (!held) map.Add(entry.key, index);
        (*_cache._usedResources)[static_cast<size_t>(index)] = true;
        return pair;
    }

private:
    friend class ConsistancyCache;
    explicit Enumerator(const ConsistancyCache& cache)
        : _enum(cache._requirements->GetEnumerator()), _cache(cache) {}

    typename engine::Dictionary<int32_t, Requirement>::Enumerator _enum;
    ConsistancyCache _cache;
};

template <class Resource, class Requirement>
typename ConsistancyCache<Resource, Requirement>::Enumerator
ConsistancyCache<Resource, Requirement>::ConsumePairs() {
    if (*_passConsumed) _requirements->Clear();  // no requirement since the last pass
    ExposedList<int32_t>& unmapped = *_indexesToRemove;
    unmapped.ClearFast();
    _usedResources->assign(_usedResources->size(), false);
    for (const auto& entry : *_map)
        if (!_requirements->ContainsKey(entry.key)) unmapped.Add(entry.key);
    for (int32_t i = 0; i < unmapped.Count(); ++i) _map->Remove(unmapped.array[i]);
    *_passConsumed = true;
    return Enumerator(*this);
}
