#include "engine/render/renderer.h"

#include <algorithm>
#include <utility>

REFLECT_DEFINE(engine::Renderer)

namespace engine {

void Renderer::SetSharedMaterials(std::vector<Ref<engine::Material>> materials) {
    _materials = Array<Ref<engine::Material>>(materials.begin(), materials.end());
}

Ref<engine::Material> Renderer::SharedMaterial() const {
    return _materials.LengthOrZero() == 0 ? Ref<engine::Material>() : _materials[0];
}

void Renderer::SetSharedMaterial(const Ref<engine::Material>& material) {
    if (_materials.LengthOrZero() == 0) _materials = Array<Ref<engine::Material>>(1);
    _materials[0] = material;
}

Ref<engine::Material> Renderer::OwnCopy(int32_t slot) {
    Ref<engine::Material>& current = _materials[slot];
    if (!current) return {};
    if (std::find(_instances.begin(), _instances.end(), current) != _instances.end())
        return current;
    Ref<engine::Material> copy = Object::Create<engine::Material>();
    copy->CopyPropertiesFromMaterial(*current);
    copy->SetName(current->Name() + " (Instance)");
    std::erase_if(_instances, [](const Ref<engine::Material>& m) { return !m; });
    _instances.push_back(copy);
    current = copy;
    return copy;
}

Ref<engine::Material> Renderer::Material() {
    return _materials.LengthOrZero() == 0 ? Ref<engine::Material>() : OwnCopy(0);
}

std::vector<Ref<engine::Material>> Renderer::Materials() {
    for (int32_t i = 0; i < _materials.LengthOrZero(); ++i) OwnCopy(i);
    return SharedMaterials();
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) { _propertyBlock = block; }

}  // namespace engine
