// ReusableCache: plays effect items made from templates and reuses the instances whose run has
// finished. For each template it keeps the instances handed out (the active list) and those
// ready for reuse (the disabled list). The active list of a template is swept into its disabled
// list only when a spare is needed or Sweep is called, at most once every c_minSweepDelay
// seconds of unscaled time, so a burst of spawns makes new instances. The cache destroys no
// instance; an instance destroyed by someone else (for example with the level it was left
// under) is dropped from either list and never handed out.
//
// ReusableReference is the stored handle by which data names an effect template; it spawns
// through the cache that registered it, or through the process-wide fallback cache.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/exposed_list.h"
#include "foundation/pools/reusable_item.h"

class ReusableCache : public engine::Behaviour {
public:
    /// Per template (compared by identity): a list of instances, made with capacity 2 on first
    /// use. The list's lastSweepTime is when that template's active list was last swept.
    class Cache {
    public:
        using Items = ExposedList<engine::Ref<AReusableItem>>;
        /// The list of `reference`, made on first use.
        Items& Get(const engine::Ref<AReusableItem>& reference);
        /// The list of `reference`, or null when the template is not known.
        [[nodiscard]] Items* TryGet(const engine::Ref<AReusableItem>& reference);

    private:
        std::unordered_map<int32_t, std::unique_ptr<Items>> _lists;
    };

    static constexpr float c_minSweepDelay = 0.15f;

    /// The fallback cache; when there is none or it was destroyed, a new object named
    /// "fallback effect player" with a cache on it is made, and that cache becomes it.
    static engine::Ref<ReusableCache> Fallback();
    /// The cache on top of the stack of current caches, or none.
    static engine::Ref<ReusableCache> Current();
    /// Current, else Fallback.
    static engine::Ref<ReusableCache> CurrentOrFallback();
    static void PushCache(const engine::Ref<ReusableCache>& player);
    /// Pops the top; when it is not `player`, an InvalidOperationException "Control fails while
    /// pop player from stack. (<player> != <popped>)" (the top is popped all the same). An empty
    /// stack is an InvalidOperationException "Stack empty.".
    static void ControlledPopCache(const engine::Ref<ReusableCache>& player);

    /// An instance of `reference` (a spare when there is one), placed under `parent` (this
    /// cache's transform when none) at local `position`, activated and playing. The cache
    /// serves from its creation on, before its object has woken; a none template is a
    /// NullReferenceException.
    engine::Ref<AReusableItem> SpawnItem(const engine::Ref<AReusableItem>& reference,
                                         const engine::Vector3& position,
                                         const engine::Ref<engine::Transform>& parent);
    /// Makes instances under this cache until at least 2 wait for reuse.
    void Register(const engine::Ref<AReusableItem>& reference);
    /// Sweeps the active list of a known template into its disabled list (see the gate above).
    void Sweep(const engine::Ref<AReusableItem>& reference);

    /// The instances of `reference` handed out and not yet taken back, and those ready for
    /// reuse (empty lists for an unknown template).
    int32_t ActiveCount(const engine::Ref<AReusableItem>& reference);
    int32_t DisabledCount(const engine::Ref<AReusableItem>& reference);

private:
    /// Forgets the fallback and the stack when the engine is reset.
    static void EnsureResetHook();
    engine::Ref<AReusableItem> TakeSpare(const engine::Ref<AReusableItem>& reference);
    /// Moves the finished instances of `list` into `target`; true when it moved one.
    bool SweepInto(Cache::Items& list, Cache::Items& target);

    static engine::Ref<ReusableCache> _fallback;
    static std::vector<engine::Ref<ReusableCache>> _stack;
    // Made with the cache, so that it serves before its object has woken.
    Cache _activeList;
    Cache _disabledList;

    REFLECT_DERIVED(ReusableCache, engine::Behaviour)
};

/// A stored reference to an effect template, with the instance it spawned last.
struct ReusableReference {
public:
    ReusableReference() = default;
    explicit ReusableReference(engine::Ref<AReusableItem> reference)
        : _reference(std::move(reference)) {}

    /// Spawns an instance through the serving cache (the one that registered this handle while
    /// it lives, else the fallback, which is then remembered) and remembers it with its run
    /// number; none and no change without a template.
    engine::Ref<AReusableItem> SpawnItem(const engine::Vector3& position,
                                         const engine::Ref<engine::Transform>& parent = {});
    /// The template.
    const engine::Ref<AReusableItem>& ReferenceItem() const { return _reference; }
    /// Stops the instance this handle spawned, unless it is gone or has been replayed since.
    void Stop();
    void StopImmediately();

    /// After the handle was read from stored data: with a template and a current cache, that
    /// cache registers the template and serves this handle.
    void OnAfterDeserialize();

private:
    engine::Ref<AReusableItem> _reference;
    engine::Ref<ReusableCache> _cache;
    engine::Ref<AReusableItem> _item;
    int32_t _runId = 0;

    REFLECT_STRUCT(ReusableReference, SERIALIZED(_reference))
};
