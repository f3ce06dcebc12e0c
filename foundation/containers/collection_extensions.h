// Small operations on the engine's arrays that the containers share.
#pragma once
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/core/array.h"

struct CollectionExtensions {
    /// The equality by which the containers search for an element: exact. A type with an
    /// Equals of its own (the math types: field by field, exactly) uses it, never the
    /// approximate `==` of the math types; floating-point numbers are equal when they are the
    /// same number, NaN matching NaN; every other type uses its `==` (identity for references).
    template <class T>
    static bool ElementEquals(const T& a, const T& b) {
        if constexpr (requires { static_cast<bool (T::*)(const T&) const>(&T::Equals); }) {
            return a.Equals(b);
        } else if constexpr (std::is_floating_point_v<T>) {
            return a == b || (a != a && b != b);
        } else {
            return a == b;
        }
    }

    /// Reverses elements index .. index + length - 1 of `arr` in place. A stretch that leaves
    /// the array is a range error raised before any element moves; a length below 2 changes
    /// nothing.
    template <class T>
    static void Reverse(engine::Array<T>& arr, int32_t index, int32_t length) {
        for (int32_t i = 0; i < length / 2; ++i) {
            using std::swap;
            swap(arr[index + i], arr[index + length - 1 - i]);
        }
    }
};
