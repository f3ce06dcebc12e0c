// ShaderTest: a demo of the compute dispatch pattern. At start it makes a float render texture
// of `textureSize` texels, binds it as "Result" to kernel "CSMain" of `shader` and shows it as
// the main texture of `renderer`'s own material; each frame it runs "CSMain" over the texture in
// groups of 8 x 8 texels. The "TexturePattern" program offers such a kernel.
#pragma once
#include <cstdint>

#include "engine/compute/compute_shader.h"
#include "engine/core/behaviour.h"
#include "engine/math/vector_int.h"
#include "engine/reflect/reflect.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"

class ShaderTest : public engine::Behaviour {
public:
    engine::Ref<engine::ComputeShader> shader;
    engine::Vector2Int textureSize{256, 256};
    engine::Ref<engine::Renderer> renderer;

    /// Makes and binds the texture; logs its format.
    void Start() override;
    void Update() override;

    const engine::Ref<engine::RenderTexture>& RenderTexture() const { return _renderTexture; }

private:
    engine::Ref<engine::RenderTexture> _renderTexture;
    int32_t _mainFunction = 0;

    REFLECT_DERIVED(ShaderTest, engine::Behaviour, shader, textureSize, renderer,
                    PRIVATE(_renderTexture), PRIVATE(_mainFunction))
};
