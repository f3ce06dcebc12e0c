// InteractionClass: an authored asset naming one kind of interaction (a guest, a pet, the
// player). Interactables present a class and map the classes of others to what they play.
#pragma once
#include <cstddef>

#include "engine/core/object.h"
#include "engine/reflect/reflect.h"

class InteractionClass : public engine::Object {
public:
    /// True when both are interaction classes with the same asset name; two nones are equal,
    /// a none and a class are not.
    static bool Same(const engine::Ref<InteractionClass>& a,
                     const engine::Ref<InteractionClass>& b);
    /// The hash of the asset name.
    size_t HashCode() const;

    REFLECT_DERIVED(InteractionClass, engine::Object)
};
