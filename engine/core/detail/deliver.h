// Handing an engine notification to the behaviours of an object, as the engine does for
// contacts, controller hits, joint breaks and visibility changes.
#pragma once
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

namespace engine::detail {

/// Whether some live behaviour on `go` would hear a call.
inline bool HasListener(const GameObject* go) {
    if (!go) return false;
    for (Component* c : go->Components()) {
        if (auto* b = dynamic_cast<Behaviour*>(c); b && b->IsLive()) return true;
    }
    return false;
}

/// Calls `f` on every live behaviour of `go` in attachment order, re-reading the component list
/// after each call (a call may add, remove or destroy components, or the object itself). An
/// error escaping a call is logged and the next behaviour is called.
template <class F>
void Deliver(GameObject* go, F&& f) {
    if (!go) return;
    const std::vector<Component*>& components = go->Components();
    for (size_t i = 0; i < components.size(); ++i) {
        if (go->IsDestroyed()) return;
        auto* b = dynamic_cast<Behaviour*>(components[i]);
        if (b && b->IsLive()) b->Guarded([&] { f(*b); });
    }
}

}  // namespace engine::detail
