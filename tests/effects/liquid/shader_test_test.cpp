// The demo behaviour that runs one kernel into a texture each frame.
#include "effects/liquid/shader_test.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/render/mesh_renderer.h"

TEST(ShaderTestBehaviour, DrawsItsKernelIntoItsTextureEveryFrame) {
    engine::TestWorld world;
    engine::LogCapture log;
    auto shader = engine::Object::Create<engine::ComputeShader>();
    shader->program = "TexturePattern";
    // Recording is set on the shader itself, since the demo dispatches on the one it is given and
    // not on a copy.
    shader->SetRecording(true);
    const engine::Ref<engine::GameObject> object = engine::GameObject::Create("demo");
    auto renderer = object->AddComponent<engine::MeshRenderer>();
    renderer->SetSharedMaterial(engine::Object::Create<engine::Material>());
    auto demo = object->AddComponent<ShaderTest>();
    demo->shader = shader;
    demo->renderer = renderer;
    demo->textureSize = {32, 16};
    world.Step(2);

    const engine::Ref<engine::RenderTexture>& texture = demo->RenderTexture();
    ASSERT_TRUE(texture);
    // One message for two frames: the texture is made, and its format logged, once and then used
    // again.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"ARGBFloat"});
    EXPECT_EQ(texture->Width(), 32);
    EXPECT_EQ(texture->Depth(), 24);
    EXPECT_EQ(renderer->SharedMaterial()->MainTexture(), texture.AsObject().As<engine::Texture>());
    ASSERT_EQ(shader->Dispatches().size(), 2u);
    EXPECT_EQ(shader->Dispatches()[0].kernel, "CSMain");
    // Groups of 8 by 8 texels: 32 / 8 = 4 across and 16 / 8 = 2 down.
    EXPECT_EQ(shader->Dispatches()[0].groups, engine::Vector3Int(4, 2, 1));
    // At these texels red and green are the place as a share of the size, 16 / 32 and 8 / 16; blue
    // tells the two rows apart.
    EXPECT_EQ(texture->GetPixel(16, 8), engine::Color(0.5f, 0.5f, 0, 1));
    EXPECT_EQ(texture->GetPixel(16, 0), engine::Color(0.5f, 0, 1, 1));
}
