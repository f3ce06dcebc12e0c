// Skinning weights of one vertex: up to four bones, each with its share of the vertex.
#pragma once
#include <cstdint>

namespace engine {

struct BoneWeight {
    float weight0 = 0.0f;
    float weight1 = 0.0f;
    float weight2 = 0.0f;
    float weight3 = 0.0f;
    int32_t boneIndex0 = 0;
    int32_t boneIndex1 = 0;
    int32_t boneIndex2 = 0;
    int32_t boneIndex3 = 0;

    /// Exact comparison of every weight and index.
    friend constexpr bool operator==(const BoneWeight&, const BoneWeight&) = default;
};

}  // namespace engine
