// ElementReference: names another element of the same level piece by its key in the piece's
// component map. -1 names no element.
#pragma once
#include <cstdint>

#include "engine/reflect/reflect.h"

struct ElementReference {
    int32_t id = -1;

    /// A reference to no element.
    constexpr ElementReference() = default;
    /// A reference to the element under `key`.
    constexpr ElementReference(int32_t key) : id(key) {}  // NOLINT(google-explicit-constructor)
    /// The key; two references compare equal through it.
    constexpr operator int32_t() const { return id; }  // NOLINT(google-explicit-constructor)

    REFLECT_STRUCT(ElementReference, id)
};
