/*
 * Treats interaction classes as equal when their names match, and hashes that same name.
 */
#include "game/interactions/interaction_class.h"

#include <functional>
#include <string>

REFLECT_DEFINE(InteractionClass)

bool InteractionClass::Same(const engine::Ref<InteractionClass>& a,
                            const engine::Ref<InteractionClass>& b) {
    // Two missing classes count as the same.
    if (!a || !b) return !a && !b;
    return a->Name() == b->Name();
}

size_t InteractionClass::HashCode() const { return std::hash<std::string>{}(Name()); }
