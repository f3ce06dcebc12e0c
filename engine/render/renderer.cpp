/*
 * Tracks whether a camera sees each enabled renderer and manages its material slots. Enabling puts
 * a renderer on a tick list, whose pass late in PostLateUpdate tests its bounds against the listed
 * cameras and hands the result to SetVisible. Slots hold shared materials until Material or
 * Materials swaps in copies, which _instances remembers so that later calls return the same ones.
 */
#include "engine/render/renderer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/detail/deliver.h"
#include "engine/core/game_object.h"
#include "engine/core/tick_list.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

REFLECT_DEFINE(engine::Renderer)

namespace engine {

/// The visibility pass after LateUpdate.
struct RendererVisibility {
    static void Run() {
        // The buffer is kept between frames to reuse its memory. Its pointers are refilled on each
        // run and must not be used after the pass.
        static std::vector<const Camera*> cameras;
        cameras.clear();
        TickListOf<Camera>().ForEach([](const Camera& camera) { cameras.push_back(&camera); });
        TickListOf<Renderer>().ForEach([](Renderer& renderer) {
            const GameObject* go = renderer.Owner();
            // The layer is masked to 0 to 31 to keep the shift in range; layer 5 gives 32. Without
            // an owner the bit is 0, which matches no culling mask.
            const int32_t layerBit = go ? 1 << (go->Layer() & 31) : 0;
            const engine::Bounds bounds = renderer.Bounds();
            bool visible = false;
            for (const Camera* camera : cameras) {
                if ((camera->CullingMask() & layerBit) != 0 && camera->InView(bounds)) {
                    visible = true;
                    break;
                }
            }
            renderer.SetVisible(visible);
        });
    }
};

// Late in the phase, after the systems that move things there.
constexpr int kVisibilityOrder = 1000;

void Renderer::EngineEnable() {
    TickListOf<Renderer>().Add(this, LoopPhase::PostLateUpdate, &RendererVisibility::Run,
                               kVisibilityOrder);
    Component::EngineEnable();
}

void Renderer::EngineDisable() {
    TickListOf<Renderer>().Remove(this);
    // Once off the list the pass no longer updates this renderer, so a visible one must be told
    // here that it became invisible.
    SetVisible(false);
    Component::EngineDisable();
}

void Renderer::SetVisible(bool visible) {
    if (visible == _visible) return;
    // Stored before the callbacks run, so one that leads back here with the same value returns at
    // once.
    _visible = visible;
    detail::Deliver(Owner(), [visible](Behaviour& b) {
        if (visible) {
            b.OnBecameVisible();
        } else {
            b.OnBecameInvisible();
        }
    });
}

// A box of zero size at the object's position, or at the origin without an owner; derived
// renderers override it with real extents.
engine::Bounds Renderer::Bounds() const {
    const Transform* t = Owner() ? Owner()->TransformRaw() : nullptr;
    return engine::Bounds(t ? t->Position() : Vector3::Zero, Vector3::Zero);
}

void Renderer::SetSharedMaterials(std::vector<Ref<engine::Material>> materials) {
    SetSharedMaterials(std::span<const Ref<engine::Material>>(materials));
}

void Renderer::SetSharedMaterials(std::span<const Ref<engine::Material>> materials) {
    // An array of the right length is reused and overwritten; otherwise a new one takes its place.
    if (_materials.IsNull() || _materials.LengthOrZero() != static_cast<int32_t>(materials.size()))
        _materials = Array<Ref<engine::Material>>(static_cast<int32_t>(materials.size()));
    std::copy(materials.begin(), materials.end(), _materials.begin());
}

Ref<engine::Material> Renderer::SharedMaterial() const {
    return _materials.LengthOrZero() == 0 ? Ref<engine::Material>() : _materials[0];
}

void Renderer::SetSharedMaterial(const Ref<engine::Material>& material) {
    // Only an empty list gains a slot here; in a longer one the slots after the first stay as they
    // are.
    if (_materials.LengthOrZero() == 0) _materials = Array<Ref<engine::Material>>(1);
    _materials[0] = material;
}

Ref<engine::Material> Renderer::OwnCopy(int32_t slot) {
    // A reference into the slot, so assigning to it below puts the copy in place of the shared
    // material.
    Ref<engine::Material>& current = _materials[slot];
    if (!current) return {};
    // A material this renderer copied earlier is returned as it is, even when it has been moved to
    // another slot.
    if (std::find(_instances.begin(), _instances.end(), current) != _instances.end())
        return current;
    Ref<engine::Material> copy = Object::Create<engine::Material>();
    copy->CopyPropertiesFromMaterial(*current);
    copy->SetName(current->Name() + " (Instance)");
    // Entries that have become null are dropped before the new copy is recorded, so they do not
    // pile up.
    std::erase_if(_instances, [](const Ref<engine::Material>& m) { return !m; });
    _instances.push_back(copy);
    current = copy;
    return copy;
}

Ref<engine::Material> Renderer::Material() {
    return _materials.LengthOrZero() == 0 ? Ref<engine::Material>() : OwnCopy(0);
}

std::vector<Ref<engine::Material>> Renderer::Materials() {
    // After this loop each non-null slot holds a copy owned by this renderer, so the list returned
    // holds no material still shared through the original slot.
    for (int32_t i = 0; i < _materials.LengthOrZero(); ++i) OwnCopy(i);
    return SharedMaterials();
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) { _propertyBlock = block; }

}  // namespace engine
