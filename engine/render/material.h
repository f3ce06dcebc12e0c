// Material: the named shader values a renderer draws with. The main texture and the main
// colour are the properties "_MainTex" and "_Color". Content may hold a material as an asset
// ({"$type": "Material"}); its values are set at run time.
#pragma once
#include <string>

#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "engine/render/shader_properties.h"

namespace engine {

class Material : public Object, public ShaderProperties {
public:
    using ShaderProperties::SetColor;

    Ref<Texture> MainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(const Ref<Texture>& texture) { SetTexture("_MainTex", texture); }
    /// The main colour; white while it has not been set.
    engine::Color Color() const {
        return HasColor("_Color") ? GetColor("_Color") : engine::Color::White;
    }
    void SetColor(const engine::Color& color) { SetColor("_Color", color); }

    /// Replaces every property with those of `source` (the name stays).
    void CopyPropertiesFromMaterial(const Material& source) {
        static_cast<ShaderProperties&>(*this) = source;
    }

    REFLECT_DERIVED(Material, Object)
};

}  // namespace engine
