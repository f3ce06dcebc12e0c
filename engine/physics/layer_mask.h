// Layer names and masks. An object's layer (0 to 31) picks its bit in a mask; names are a
// project setting ("Default" is layer 0, "Ignore Raycast" layer 2).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

namespace engine {

struct LayerMask {
    int32_t value = 0;

    /// The layer of that name, or -1.
    static int32_t NameToLayer(const std::string& name);
    /// The name of `layer`; empty for unnamed layers and for numbers outside 0 to 31.
    static std::string LayerToName(int32_t layer);
    /// The mask of the named layers; unknown names add nothing.
    static int32_t GetMask(std::initializer_list<std::string> names);
    /// Names `layer`; a layer outside 0 to 31 is an argument error.
    static void SetLayerName(int32_t layer, const std::string& name);
    /// Whether `layer` (0 to 31) has its bit in `mask`.
    static bool Contains(int32_t mask, int32_t layer) { return ((mask >> (layer & 31)) & 1) != 0; }
};

}  // namespace engine
