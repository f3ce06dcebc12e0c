/*
 * Keeps one table of 32 layer names, built on first use, which the lookups read and SetLayerName
 * writes; masks come from turning names into layers, then layers into bits.
 */
#include "engine/physics/layer_mask.h"

#include <array>

#include "engine/base/errors.h"

namespace engine {

namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[2] = "Ignore Raycast";
        return n;
    }();
    return names;
}
}  // namespace

int32_t LayerMask::NameToLayer(const std::string& name) {
    // Unnamed layers hold empty strings, so without this an empty name would match the first of
    // them.
    if (name.empty()) return -1;
    for (int32_t i = 0; i < 32; ++i)
        if (Names()[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int32_t layer) {
    if (layer < 0 || layer > 31) return {};
    return Names()[static_cast<size_t>(layer)];
}

int32_t LayerMask::GetMask(std::initializer_list<std::string> names) {
    int32_t mask = 0;
    for (const auto& name : names) {
        const int32_t layer = NameToLayer(name);
        // The unsigned shift lets layer 31 use the top bit; layers 0 and 2 give 1 | 4 = 5.
        if (layer >= 0) mask |= static_cast<int32_t>(1u << layer);
    }
    return mask;
}

void LayerMask::SetLayerName(int32_t layer, const std::string& name) {
    if (layer < 0 || layer > 31) throw ArgumentException("Layer numbers must be between 0 and 31.");
    Names()[static_cast<size_t>(layer)] = name;
}

}  // namespace engine
