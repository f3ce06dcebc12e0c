// What every relay does with its listener: a listener that is unset, or an engine object that
// has been destroyed, hears nothing.
#pragma once
#include <memory>

#include "engine/core/object.h"

namespace relays_detail {

/// The listener when it can hear a call, else null.
template <class L>
L* Live(const std::shared_ptr<L>& listener) {
    L* l = listener.get();
    if (!l) return nullptr;
    if (const auto* object = dynamic_cast<const engine::Object*>(l);
        object && object->IsDestroyed())
        return nullptr;
    return l;
}

/// `first` while it exists, else `fallback`.
template <class T>
engine::Ref<T> FirstAlive(const engine::Ref<T>& first, const engine::Ref<T>& fallback) {
    return first ? first : fallback;
}

/// The relay's own handle, the sender of its calls.
template <class R>
engine::Ref<R> Self(R* relay) {
    return engine::Ref<R>(relay);
}

}  // namespace relays_detail
