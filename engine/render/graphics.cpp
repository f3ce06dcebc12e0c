/*
 * Collects mesh draw requests into one process-wide list, stamped with the frame it belongs to.
 * DrawMesh checks its arguments, restarts the list when the frame has changed and fills the next
 * slot. FrameDraws hands out a view of the filled slots, which a later DrawMesh may overwrite or
 * move.
 */
#include "engine/render/graphics.h"

#include <vector>

#include "engine/core/player_loop.h"
#include "engine/core/time.h"

namespace engine {

namespace {

/// The draws of one frame; the slots are reused from frame to frame.
struct FrameDrawList {
    std::vector<MeshDraw> slots;
    size_t count = 0;
    int32_t frame = -1;

    // The hook captures this, so the list must stay at one address; the function-local static
    // below ensures that.
    FrameDrawList() {
        PlayerLoop::AddResetHook([this] {
            slots.clear();
            count = 0;
            frame = -1;
        });
    }
};

FrameDrawList& GraphicsFrameDraws() {
    static FrameDrawList list;
    return list;
}

}  // namespace

void Graphics::DrawMesh(const Ref<engine::Mesh>& mesh, const Matrix4x4& matrix,
                        const Ref<engine::Material>& material, int32_t layer,
                        const Ref<engine::Camera>& camera, int32_t submeshIndex,
                        const MaterialPropertyBlock* properties) {
    if (!mesh) throw ArgumentNullException("A mesh to draw is none.");
    if (!material) throw ArgumentNullException("A material to draw with is none.");
    if (submeshIndex < 0 || submeshIndex >= mesh->SubMeshCount())
        ThrowArgumentOutOfRange("submeshIndex");
    FrameDrawList& list = GraphicsFrameDraws();
    if (list.frame != Time::FrameCount()) {
        list.frame = Time::FrameCount();
        list.count = 0;
    }
    // Slots grow only past the largest count so far, so every field must be rewritten, including
    // properties when none are given.
    if (list.count == list.slots.size()) list.slots.emplace_back();
    MeshDraw& draw = list.slots[list.count++];
    draw.mesh = mesh;
    draw.matrix = matrix;
    draw.material = material;
    draw.layer = layer;
    draw.camera = camera;
    draw.submeshIndex = submeshIndex;
    if (properties)
        draw.properties = *properties;
    else
        draw.properties.Clear();
}

std::span<const MeshDraw> Graphics::FrameDraws() {
    const FrameDrawList& list = GraphicsFrameDraws();
    // A list stamped with another frame is stale, though its slots still exist.
    if (list.frame != Time::FrameCount()) return {};
    return {list.slots.data(), list.count};
}

}  // namespace engine
