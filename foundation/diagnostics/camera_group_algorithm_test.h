// A diagnostic behaviour that paints into a texture how four ways of blending values stored at
// scattered 2D points fill a plane (a study for cameras that follow a group of targets). Each
// sample is a 3D vector: x and y a position in texels, z the value there.
#pragma once
#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/list.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/math/vector_int.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture2d.h"

class CameraGroupAlgorithmTest : public engine::Behaviour {
public:
    // Where a blend would divide by zero (a texel on a sample, samples sharing a position) it
    // answers the limit: the value of the sample (or line) it sits on. Fewer samples than a
    // sampler chooses blend the ones there are; without any the value is 0.

    /// Inverse-distance weighting over the `nearestPointCount` nearest samples.
    struct Sampler0 {
        const CameraGroupAlgorithmTest* test;
        float Sample(const engine::Vector2& position) const;
    };
    /// The two nearest samples, interpolated (unclamped) by the position's projection on
    /// their line.
    struct Sampler1 {
        const CameraGroupAlgorithmTest* test;
        float Sample(const engine::Vector2& position) const;
    };
    /// Every sample, nearest first, each pulling the running point and value toward itself by
    /// the projection on the line from the running point.
    struct Sampler2 {
        const CameraGroupAlgorithmTest* test;
        float Sample(const engine::Vector2& position) const;
    };
    /// The lines from the nearest sample to every other one, each giving its interpolated
    /// value, blended by inverse distance to the line.
    struct Sampler3 {
        const CameraGroupAlgorithmTest* test;
        float Sample(const engine::Vector2& position) const;
    };

    /// Shows the texture through its material's main texture.
    engine::Ref<engine::MeshRenderer> renderer;
    engine::Array<engine::Vector3> points = nullptr;
    /// Texture width and height in texels (read when the object is created).
    engine::Vector2Int simulationSize{512, 512};
    int32_t nearestPointCount = 1;
    /// When set, the next frame repaints the texture and clears it.
    bool update = false;
    /// 1, 2 or 3 choose those samplers; any other value sampler 0.
    int32_t algorithmIndex = 0;

    /// Makes the texture (RGBA32, no mipmaps) and shows it on the renderer's own material; a
    /// missing renderer is a null-reference error after the texture is made.
    void Awake() override;
    /// When `update` is set: clears it and paints every texel (x, y) grey by the chosen
    /// sampler's value there, then applies the texture.
    void Update() override;

    /// The painted texture (none before Awake).
    const engine::Ref<engine::Texture2D>& Texture() const { return _tex; }

private:
    /// Chooses `count` samples, nearest first (lowest index on ties); -1 once all are chosen.
    void UpdateSelectedIndexes(const engine::Vector2& position, int32_t count) const;
    int32_t Nearest(const engine::Vector2& position) const;
    float Sample(const engine::Vector2& position) const;

    engine::Ref<engine::Texture2D> _tex;
    engine::Array<engine::Color> _colors = nullptr;
    mutable engine::List<int32_t> _selectedIndexes;
};
