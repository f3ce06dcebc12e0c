/*
 * Covers what a renderer holds and reports: its material, its property block, its enabled flag and
 * its visibility to cameras. Shared objects are set on the renderer and then read back or changed,
 * to show which changes reach others and which stay on a private copy. Visibility is worked out
 * once per world step from the camera, the layer and the bounds, and changes are passed on to
 * behaviours on the same object. The last test follows skinned bounds from local space to world
 * space.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/texture2d.h"

using engine::Material;
using engine::Object;

namespace {

/// Logs the visibility changes its object hears.
class VisibilityLog : public engine::Behaviour {
public:
    std::vector<std::string> log;
    void OnBecameVisible() override { log.push_back("visible"); }
    void OnBecameInvisible() override { log.push_back("invisible"); }
};

// The declaration order matters: the world must exist before the object, and the object before the
// renderer is added to it.
class RendererTest : public ::testing::Test {
protected:
    engine::TestWorld world;
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("shape");
    engine::Ref<engine::MeshRenderer> renderer = go->AddComponent<engine::MeshRenderer>();
};

}  // namespace

TEST_F(RendererTest, OwnMaterialIsACopyMadeOnceAndLeavesTheSharedOneAlone) {
    auto shared = Object::Create<Material>();
    shared->SetName("Wood");
    shared->SetFloat("_Glossiness", 0.25f);
    renderer->SetSharedMaterial(shared);
    // A second renderer with the same material shows that copying for the first one does not
    // switch the other over.
    auto other = go->AddComponent<engine::MeshRenderer>();
    other->SetSharedMaterial(shared);

    auto own = renderer->Material();
    ASSERT_TRUE(own);
    EXPECT_FALSE(own == shared);
    EXPECT_EQ(own->Name(), "Wood (Instance)");
    EXPECT_EQ(own->GetFloat("_Glossiness"), 0.25f);
    EXPECT_TRUE(renderer->Material() == own) << "the copy is made once";
    EXPECT_TRUE(renderer->SharedMaterial() == own);

    own->SetColor(engine::Color::Red);
    EXPECT_EQ(shared->Color(), engine::Color::White);
    EXPECT_TRUE(other->SharedMaterial() == shared);
    // Without a shared material there is nothing to copy, so the result is an empty reference. A
    // mesh filter differs here, as it creates an empty mesh.
    EXPECT_FALSE(go->AddComponent<engine::MeshRenderer>()->Material()) << "none without one";
}

TEST_F(RendererTest, MaterialPropertiesByNameAndTheMainOnes) {
    auto m = Object::Create<Material>();
    auto texture = Object::Create<engine::Texture2D>(2, 2);
    m->SetMainTexture(texture);
    m->SetColor(engine::Color::Blue);
    m->SetVector("_Offset", {1, 2, 3, 4});
    // The main texture and colour are ordinary properties under fixed names, so either way of
    // access sees the same value.
    EXPECT_TRUE(m->GetTexture("_MainTex") == texture);
    EXPECT_EQ(m->GetColor("_Color"), engine::Color::Blue);
    EXPECT_EQ(m->GetVector("_Offset"), engine::Vector4(1, 2, 3, 4));
    EXPECT_TRUE(m->HasProperty("_Offset"));
    EXPECT_FALSE(m->HasProperty("_Missing"));
    // Reading a property that was never set gives zero and does not throw, so HasProperty is the
    // way to tell the two apart.
    EXPECT_EQ(m->GetFloat("_Missing"), 0.0f);
}

TEST_F(RendererTest, PropertyBlocksAreCopiedInAndOut) {
    engine::MaterialPropertyBlock block;
    block.SetColor("_Color", engine::Color::Green);
    block.SetFloat("_Fill", 0.5f);
    EXPECT_FALSE(renderer->HasPropertyBlock());
    renderer->SetPropertyBlock(block);
    // This change comes after the block was handed over, so the renderer must still hold 0.5.
    block.SetFloat("_Fill", 1.0f);

    engine::MaterialPropertyBlock read;
    // The value set here must vanish, because GetPropertyBlock replaces the contents of the target
    // and does not merge into them.
    read.SetFloat("_Stale", 1.0f);
    renderer->GetPropertyBlock(read);
    EXPECT_TRUE(renderer->HasPropertyBlock());
    EXPECT_EQ(read.GetFloat("_Fill"), 0.5f);
    EXPECT_EQ(read.GetColor("_Color"), engine::Color::Green);
    EXPECT_FALSE(read.HasFloat("_Stale"));
}

TEST_F(RendererTest, EnabledFlagAndSharedMesh) {
    EXPECT_TRUE(renderer->Enabled());
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->Enabled());
    EXPECT_FALSE(renderer->IsLive());

    auto filter = go->AddComponent<engine::MeshFilter>();
    EXPECT_FALSE(filter->SharedMesh());
    auto mesh = Object::Create<engine::Mesh>();
    filter->SetSharedMesh(mesh);
    EXPECT_TRUE(filter->SharedMesh() == mesh);
    // The filter still refers to the mesh, but a reference to a destroyed object tests false.
    Object::DestroyImmediate(mesh);
    EXPECT_FALSE(filter->SharedMesh()) << "a destroyed mesh reads as none";
}

TEST_F(RendererTest, TheVisibilityPassTellsTheObjectWhenCamerasStartOrStopSeeingItsBounds) {
    auto camera =
        engine::GameObject::Create("cam")->AddComponent<engine::Camera>();  // looks along +z
    auto mesh = Object::Create<engine::Mesh>();
    // The bounds are given as centre and size, so the box reaches 1 unit from the object to each
    // side.
    mesh->SetBounds({{0, 0, 0}, {2, 2, 2}});
    go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
    auto log = go->AddComponent<VisibilityLog>();
    go->GetTransform()->SetPosition({0, 0, 5});
    EXPECT_FALSE(renderer->IsVisible()) << "nothing is seen before the first pass";
    world.Step();
    EXPECT_TRUE(renderer->IsVisible());
    go->GetTransform()->SetPosition({0, 0, -5});
    world.Step();
    go->GetTransform()->SetPosition({0, 0, 5});
    go->SetLayer(3);
    // This clears bit 3 alone, so the camera skips the object's layer. The object was already
    // unseen behind the camera, so no second "invisible" is logged.
    camera->SetCullingMask(~(1 << 3));
    world.Step();
    EXPECT_FALSE(renderer->IsVisible()) << "a camera that does not draw the layer sees nothing";
    // A mask of -1 has every bit set, which brings layer 3 back and logs the second "visible".
    camera->SetCullingMask(-1);
    world.Step();
    // With a half size of 1 the box spans z from -1.5 to 0.5, so it must be tested as a whole and
    // not by its centre.
    go->GetTransform()->SetPosition({0, 0, -0.5f});
    world.Step();
    EXPECT_TRUE(renderer->IsVisible())
        << "the box reaches past the near plane though its centre does not";
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsVisible()) << "a renderer switched off is seen by no one at once";
    // Only changes are logged, not each pass. The final "invisible" comes from switching the
    // renderer off, with no step in between.
    const std::vector<std::string> expected{"visible", "invisible", "visible", "invisible"};
    EXPECT_EQ(log->log, expected);
}

TEST_F(RendererTest, SkinBoundsAreCarriedIntoTheWorldByTheRootBone) {
    auto skin = go->AddComponent<engine::SkinnedMeshRenderer>();
    skin->SetLocalBounds(engine::Bounds({0, 1, 0}, {2, 2, 0}));
    go->GetTransform()->SetPosition({5, 0, 0});
    // Without a root bone the local centre (0, 1, 0) is moved by the object's own position.
    EXPECT_TRUE(skin->Bounds().center == engine::Vector3(5, 1, 0)) << "its own transform";

    auto bone = engine::GameObject::Create("bone")->GetTransform();
    bone->SetPosition({0, 0, 3});
    bone->SetRotation(engine::Quaternion::Euler(0, 0, 90));
    skin->SetRootBone(bone);
    // The quarter turn about z takes the local centre (0, 1, 0) to (-1, 0, 0), and the bone's
    // position adds 3 in z. The object's own x of 5 no longer counts. This local variable hides
    // the fixture's world.
    const engine::Bounds world = skin->Bounds();
    EXPECT_NEAR(world.center.x, -1.0f, 1e-5f);
    EXPECT_NEAR(world.center.y, 0.0f, 1e-5f);
    EXPECT_NEAR(world.center.z, 3.0f, 1e-5f);
    EXPECT_NEAR(world.Size().x, 2.0f, 1e-5f);
    EXPECT_NEAR(world.Size().y, 2.0f, 1e-5f);
}
