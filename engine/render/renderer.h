// Renderer: the base of the components that show something: an enabled flag, the materials
// drawn with, and an optional property block laid over them. Nothing is drawn, but each frame
// after LateUpdate a visibility pass tests every live renderer's bounds against the enabled
// cameras that draw its layer; when the answer changes, the behaviours on the renderer's object
// hear OnBecameVisible or OnBecameInvisible. A renderer that stops being live while visible
// turns invisible at once (its object's live behaviours hear it).
#pragma once
#include <span>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/reflect/reflect.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"

namespace engine {

class Renderer : public Component {
public:
    bool Enabled() const { return EnabledSelf(); }
    void SetEnabled(bool enabled) { SetEnabledSelf(enabled); }

    /// The materials as assigned, shared with whoever else uses them.
    std::vector<Ref<engine::Material>> SharedMaterials() const {
        return {_materials.begin(), _materials.end()};
    }
    void SetSharedMaterials(std::vector<Ref<engine::Material>> materials);
    /// The same from a view; the storage is reused when the number of materials is unchanged.
    void SetSharedMaterials(std::span<const Ref<engine::Material>> materials);
    /// The first shared material, or none.
    Ref<engine::Material> SharedMaterial() const;
    /// Makes `material` the first material (the list gets one slot when it is empty).
    void SetSharedMaterial(const Ref<engine::Material>& material);

    /// This renderer's own copy of the first material: on first use the shared material is
    /// copied (named "<name> (Instance)") and takes its slot, so changes reach no other
    /// renderer. None when there is no first material.
    Ref<engine::Material> Material();
    void SetMaterial(const Ref<engine::Material>& material) { SetSharedMaterial(material); }
    /// Every material as this renderer's own copy, made as Material() makes the first.
    std::vector<Ref<engine::Material>> Materials();

    /// Keeps a copy of `block`; it is laid over every material of this renderer.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    /// Copies the block kept by this renderer into `block` (empty when none is kept).
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = _propertyBlock; }
    bool HasPropertyBlock() const { return !_propertyBlock.IsEmpty(); }

    /// Seen by some camera at the last visibility pass.
    bool IsVisible() const { return _visible; }
    /// The box the renderer covers in world space; a point at its position unless a renderer
    /// kind knows better.
    virtual engine::Bounds Bounds() const;

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend struct RendererVisibility;
    /// Stores `visible` and tells the object's behaviours when it changed.
    void SetVisible(bool visible);

    Ref<engine::Material> OwnCopy(int32_t slot);

    Array<Ref<engine::Material>> _materials;
    std::vector<Ref<engine::Material>> _instances;  // copies this renderer made
    MaterialPropertyBlock _propertyBlock;
    bool _visible = false;

    REFLECT_DERIVED(Renderer, Component, SERIALIZED(_materials))
};

}  // namespace engine
