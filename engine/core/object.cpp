#include "engine/core/object.h"

#include <map>

namespace engine {

namespace detail {
void ThrowMissingObject() {
    throw NullReferenceException("Object reference not set to an instance of an object.");
}
}  // namespace detail

namespace {

struct Registry {
    int32_t nextId = 1;
    // Owning references of every object made by Create, in creation order; a destroyed
    // object leaves an empty slot until the table is compacted.
    std::vector<std::shared_ptr<Object>> live;
    size_t liveCount = 0;
    // Objects destroyed this frame; released when the frame's destruction is processed, so
    // that a callback that destroys its own object returns safely.
    std::vector<std::shared_ptr<Object>> released;
    // Queued destructions: game time at which they fall due.
    std::multimap<double, std::weak_ptr<Object>> pending;
    // Objects destroyed without delay since the last end of frame.
    size_t doomed = 0;
    double now = 0.0;
};

// The registry outlives every other state of the engine: it is never destroyed, so objects
// still alive when the process exits are left to the end of the process instead of being freed
// during static destruction, when the states their destructors reach (the player loop's lists,
// the physics worlds, the tick lists of the modules) may be gone already. They stay reachable
// from here, so they are no leak.
Registry& Reg() {
    static Registry& registry = *new Registry();
    return registry;
}

}  // namespace

Object::Object() : _instanceId(Reg().nextId++) {}

Object::~Object() = default;

void Object::Register(const std::shared_ptr<Object>& object) {
    auto& reg = Reg();
    if (reg.live.size() >= 64 && reg.liveCount * 2 < reg.live.size()) {
        size_t out = 0;
        for (auto& slot : reg.live) {
            if (!slot) continue;
            slot->_tableIndex = out;
            reg.live[out++] = std::move(slot);
        }
        reg.live.resize(out);
    }
    object->_registered = true;
    object->_tableIndex = reg.live.size();
    reg.live.push_back(object);
    ++reg.liveCount;
}

std::vector<std::shared_ptr<Object>> Object::LiveObjects() {
    std::vector<std::shared_ptr<Object>> out;
    out.reserve(Reg().liveCount);
    for (const auto& slot : Reg().live)
        if (slot) out.push_back(slot);
    return out;
}

size_t Object::LiveCount() { return Reg().liveCount; }

void Object::DestroyNow() {
    if (_destroyed) return;
    OnObjectDestroy();
    _destroyed = true;
    if (_registered) {
        _registered = false;
        auto& reg = Reg();
        reg.released.push_back(std::move(reg.live[_tableIndex]));
        --reg.liveCount;
    }
}

void Object::Destroy(const Ref<Object>& object, float delay) {
    Object* target = object.Get();
    if (!target || target->_destroyPending) return;
    target->_destroyPending = true;
    if (!(delay > 0.0f)) {
        target->_doomed = true;
        ++Reg().doomed;
    }
    Reg().pending.emplace(Reg().now + (delay > 0.0f ? delay : 0.0f), target->weak_from_this());
}

bool Object::AnyDoomed() { return Reg().doomed > 0; }

void Object::DestroyImmediate(const Ref<Object>& object) {
    if (Object* target = object.Get()) target->DestroyNow();
}

void Object::ProcessPendingDestroys(double now) {
    auto& reg = Reg();
    reg.now = now;
    while (!reg.pending.empty() && reg.pending.begin()->first <= now) {
        auto weak = reg.pending.begin()->second;
        reg.pending.erase(reg.pending.begin());
        if (auto object = weak.lock()) object->DestroyNow();
    }
    // Every destruction without delay fell due by now.
    reg.doomed = 0;
    reg.released.clear();
}

void Object::DestroyAll() {
    auto& reg = Reg();
    reg.pending.clear();
    reg.doomed = 0;
    // Destroy newest first so owners outlive what they made; destruction may create or
    // destroy further objects, so loop until nothing is left.
    while (reg.liveCount > 0) {
        while (!reg.live.back()) reg.live.pop_back();
        auto object = reg.live.back();
        object->DestroyNow();
    }
    reg.live.clear();
    reg.released.clear();
    reg.now = 0.0;
}

}  // namespace engine
