/*
 * Hands out playing effect instances per template and takes them back lazily: nothing reports the
 * end of a run, so a finished instance stays in the active list until a sweep finds it. SpawnItem
 * asks TakeSpare, which tries the disabled list and then a sweep; only when both fail is a new
 * instance made. A static stack names the current cache: a handle deserialized while one is on top
 * binds to it, others use the fallback. PushCache and ControlledPopCache must pair up in nested
 * order.
 */
#include "foundation/pools/reusable_cache.h"

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/player_loop.h"
#include "engine/core/time.h"

REFLECT_DEFINE(ReusableCache)
REFLECT_DEFINE(ReusableReference)

engine::Ref<ReusableCache> ReusableCache::_fallback;
std::vector<engine::Ref<ReusableCache>> ReusableCache::_stack;

namespace {

// Gone, or going at the end of this frame.
bool IsGone(const engine::Ref<AReusableItem>& item) {
    if (!item) return true;
    if (item->IsDestroyPending()) return true;
    engine::GameObject* go = item->Owner();
    return !go || go->IsDestroyPending();
}

std::string Text(const engine::Ref<ReusableCache>& cache) {
    return cache ? cache->Name() + " (ReusableCache)" : std::string("null");
}

}  // namespace

void ReusableCache::EnsureResetHook() {
    // The static's initialiser runs once, so the hook is added on the first call only. Fallback
    // and PushCache, the two that fill the statics, both come through here first.
    static const bool hooked = (engine::PlayerLoop::AddResetHook([] {
                                    _fallback = {};
                                    _stack.clear();
                                }),
                                true);
    (void)hooked;
}

ReusableCache::Cache::Items& ReusableCache::Cache::Get(
    const engine::Ref<AReusableItem>& reference) {
    if (!reference.RawObject()) engine::ThrowNullReference();
    auto& slot = _lists[reference.RawObject()->GetInstanceID()];
    if (!slot) slot = std::make_unique<Items>(2);
    return *slot;
}

ReusableCache::Cache::Items* ReusableCache::Cache::TryGet(
    const engine::Ref<AReusableItem>& reference) {
    if (!reference.RawObject()) return nullptr;
    auto it = _lists.find(reference.RawObject()->GetInstanceID());
    return it == _lists.end() ? nullptr : it->second.get();
}

engine::Ref<ReusableCache> ReusableCache::Fallback() {
    EnsureResetHook();
    if (!_fallback) {
        auto go = engine::GameObject::Create("fallback effect player");
        _fallback = go->AddComponent<ReusableCache>();
    }
    return _fallback;
}

engine::Ref<ReusableCache> ReusableCache::Current() {
    return _stack.empty() ? engine::Ref<ReusableCache>() : _stack.back();
}

engine::Ref<ReusableCache> ReusableCache::CurrentOrFallback() {
    // When the top entry tests as none, the fallback is used; the entries further down are not
    // tried.
    engine::Ref<ReusableCache> current = Current();
    return current ? current : Fallback();
}

void ReusableCache::PushCache(const engine::Ref<ReusableCache>& player) {
    EnsureResetHook();
    _stack.push_back(player);
}

void ReusableCache::ControlledPopCache(const engine::Ref<ReusableCache>& player) {
    if (_stack.empty()) throw engine::InvalidOperationException("Stack empty.");
    // Copied, since pop_back destroys the element and the message still needs it. With A below B,
    // popping A removes B, throws, and leaves A on top.
    const engine::Ref<ReusableCache> popped = _stack.back();
    _stack.pop_back();
    if (!(popped == player))
        throw engine::InvalidOperationException("Control fails while pop player from stack. (" +
                                                Text(player) + " != " + Text(popped) + ")");
}

engine::Ref<AReusableItem> ReusableCache::SpawnItem(const engine::Ref<AReusableItem>& reference,
                                                    const engine::Vector3& position,
                                                    const engine::Ref<engine::Transform>& parent) {
    engine::Ref<AReusableItem> item = TakeSpare(reference);
    if (!item) item = engine::Instantiate(reference);
    item->GetTransform()->SetParent(parent ? parent : GetTransform(), false);
    item->GetTransform()->SetLocalPosition(position);
    _activeList.Get(reference).Add(item);
    // Activated before Play: an item that first wakes here, such as BasicReusableItem, hides its
    // object in Awake, which would undo an earlier Play.
    item->GetGameObject()->SetActive(true);
    item->Play();
    return item;
}

void ReusableCache::Register(const engine::Ref<AReusableItem>& reference) {
    Cache::Items& spares = _disabledList.Get(reference);
    while (spares.Count() < 2) spares.Add(engine::Instantiate(reference, GetTransform(), false));
}

void ReusableCache::Sweep(const engine::Ref<AReusableItem>& reference) {
    Cache::Items* spares = _disabledList.TryGet(reference);
    if (!spares) return;
    SweepInto(_activeList.Get(reference), *spares);
}

int32_t ReusableCache::ActiveCount(const engine::Ref<AReusableItem>& reference) {
    Cache::Items* list = _activeList.TryGet(reference);
    return list ? list->Count() : 0;
}

int32_t ReusableCache::DisabledCount(const engine::Ref<AReusableItem>& reference) {
    Cache::Items* list = _disabledList.TryGet(reference);
    return list ? list->Count() : 0;
}

engine::Ref<AReusableItem> ReusableCache::TakeSpare(const engine::Ref<AReusableItem>& reference) {
    Cache::Items& spares = _disabledList.Get(reference);
    while (spares.Count() > 0) {
        engine::Ref<AReusableItem> spare = spares.RemoveLast();
        if (!IsGone(spare)) return spare;
    }
    // True means at least one live instance was just added, so RemoveLast has something to take.
    if (SweepInto(_activeList.Get(reference), spares)) return spares.RemoveLast();
    return {};
}

bool ReusableCache::SweepInto(Cache::Items& list, Cache::Items& target) {
    const float now = engine::Time::UnscaledTime();
    // The gate is per template and closes even after a sweep that moved nothing. Swept at 10.0 s,
    // a list is left alone at 10.1 (0.1 < 0.15), so a spawn that finds no spare makes a new
    // instance; at 10.2 it is swept again.
    if (now - list.lastSweepTime < c_minSweepDelay) return false;
    list.lastSweepTime = now;
    bool moved = false;
    for (int32_t i = 0; i < list.Count();) {
        const engine::Ref<AReusableItem> entry = list.array[i];
        if (IsGone(entry)) {
            // The index stays put after a removal, so whatever now sits at i is examined too.
            list.RemoveFast(i);
            continue;
        }
        // An instance switched off by itself or through a parent counts as finished, even if its
        // effect says it still runs.
        if (!entry->IsActive() || !entry->GetGameObject()->ActiveInHierarchy()) {
            entry->GetGameObject()->SetActive(false);
            target.Add(entry);
            entry->StopImmediately();
            entry->GetTransform()->SetParent(GetTransform(), false);
            list.RemoveFast(i);
            moved = true;
            continue;
        }
        ++i;
    }
    return moved;
}

engine::Ref<AReusableItem> ReusableReference::SpawnItem(
    const engine::Vector3& position, const engine::Ref<engine::Transform>& parent) {
    if (!_reference) return {};
    if (!_cache) _cache = ReusableCache::Fallback();
    _item = _cache->SpawnItem(_reference, position, parent);
    // Read after the spawn, because Play has raised it. If this is run 4 and the instance is later
    // reused as run 5, both stops see 5 != 4 and leave the new user's effect alone.
    _runId = _item->RunId();
    return _item;
}

void ReusableReference::Stop() {
    if (!_item || _item->RunId() != _runId) return;
    _item->Stop();
    // Forgotten once stopped, so a later StopImmediately through this handle does nothing.
    _item = nullptr;
}

void ReusableReference::StopImmediately() {
    if (!_item || _item->RunId() != _runId) return;
    _item->StopImmediately();
    _item = nullptr;
}

void ReusableReference::OnAfterDeserialize() {
    const engine::Ref<ReusableCache> current = ReusableCache::Current();
    if (_reference && current) {
        current->Register(_reference);
        _cache = current;
    } else {
        _cache = nullptr;
    }
}
