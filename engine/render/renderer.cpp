#include "engine/render/renderer.h"

#include <algorithm>
#include <utility>

namespace engine {

void Renderer::SetSharedMaterials(std::vector<Ref<engine::Material>> materials) {
    _materials = std::move(materials);
}

Ref<engine::Material> Renderer::SharedMaterial() const {
    return _materials.empty() ? Ref<engine::Material>() : _materials.front();
}

void Renderer::SetSharedMaterial(const Ref<engine::Material>& material) {
    if (_materials.empty())
        _materials.push_back(material);
    else
        _materials.front() = material;
}

Ref<engine::Material> Renderer::OwnCopy(size_t slot) {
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
    return _materials.empty() ? Ref<engine::Material>() : OwnCopy(0);
}

std::vector<Ref<engine::Material>> Renderer::Materials() {
    for (size_t i = 0; i < _materials.size(); ++i) OwnCopy(i);
    return _materials;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) { _propertyBlock = block; }

}  // namespace engine
