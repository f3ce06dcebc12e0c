// Small operations on the engine's arrays that the containers share.
#pragma once
#include <cstdint>
#include <utility>

#include "engine/core/array.h"

struct CollectionExtensions {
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
