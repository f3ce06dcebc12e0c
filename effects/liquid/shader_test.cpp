/*
 * Registers a kernel that paints a test pattern and runs a compute shader every frame. The kernel
 * and the component meet only through the names "CSMain" and "Result", so the shader, Start and
 * the registration have to agree on them. Start comes before Update, which needs the texture and
 * kernel index made there.
 */
#include "effects/liquid/shader_test.h"

#include "engine/compute/compute_program.h"
#include "engine/core/log.h"

REFLECT_DEFINE(ShaderTest)

namespace {

constexpr int32_t kPatternGroupSide = 8;

// "CSMain" of "TexturePattern": red and green rise across the texture, blue marks a checker of
// 8-texel squares.
void TexturePattern(const engine::ComputeContext& c) {
    static const int32_t kResult = engine::ComputeShader::PropertyToID("Result");
    const engine::TextureView result = c.Texture(kResult);
    c.ForEachThread([&](engine::Vector3Int id) {
        // Threads come in whole groups, so an id may pass the edge of a texture whose size is no
        // multiple of 8.
        if (id.x >= result.Width() || id.y >= result.Height()) return;
        // Texel (9, 3) lies in square (1, 0), an odd sum, and gets 0; (9, 12) lies in (1, 1) and
        // gets 1.
        const float checker =
            ((id.x / kPatternGroupSide + id.y / kPatternGroupSide) % 2 == 0) ? 1.0f : 0.0f;
        result.At(id.x, id.y) = engine::Color(
            static_cast<float>(id.x) / static_cast<float>(result.Width()),
            static_cast<float>(id.y) / static_cast<float>(result.Height()), checker, 1.0f);
    });
}

[[maybe_unused]] const bool kPatternRegistered = engine::ComputeProgram::Register(
    "TexturePattern", {{"CSMain", {kPatternGroupSide, kPatternGroupSide, 1}, TexturePattern}});

}  // namespace

void ShaderTest::Start() {
    _renderTexture = engine::Object::Create<engine::RenderTexture>(
        textureSize.x, textureSize.y, 24, engine::RenderTextureFormat::ARGBFloat);
    _renderTexture->SetEnableRandomWrite(true);
    _renderTexture->Create();
    engine::Debug::Log(engine::ToString(_renderTexture->Format()));
    _mainFunction = shader->FindKernel("CSMain");
    shader->SetTexture(_mainFunction, "Result", _renderTexture);
    const engine::Ref<engine::Material> material = renderer->Material();
    if (!material) engine::ThrowNullReference();
    material->SetMainTexture(_renderTexture);
}

void ShaderTest::Update() {
    // Dispatch counts groups, not texels: 256 x 256 texels take 32 x 32 groups.
    shader->Dispatch(_mainFunction, _renderTexture->Width() / kPatternGroupSide,
                     _renderTexture->Height() / kPatternGroupSide, 1);
}
