// Settings assets, the other asset kinds, load-by-name and the content check.
#include <gtest/gtest.h>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/asset_database.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture2d.h"
#include "probe.h"

using namespace testing_support;
using engine::AssetDatabase;
using engine::Ref;

TEST(Content, SettingsAssetsReadEveryFieldForm) {
    AssetWorld world;
    auto s = AssetDatabase::Load<AssetTestSettings>("settings/basic");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Name(), "basic");
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    EXPECT_EQ(s->count, 7);
    // Larger than the 32-bit maximum of 2147483647, so a reader that narrowed the number on the
    // way would fail here.
    EXPECT_EQ(s->big, 9000000000LL);
    EXPECT_EQ(s->label, "crate");
    EXPECT_EQ(s->mode, ProbeMode::Fast);
    EXPECT_EQ(s->modeByValue, ProbeMode::Fast);
    EXPECT_EQ(s->offset, engine::Vector3(1, 2, 3));
    EXPECT_EQ(s->position, engine::Vector3(4, 5, 6));
    // A channel given in 255ths becomes a fraction: 128 / 255 is about 0.502.
    EXPECT_FLOAT_EQ(s->tint.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(s->tint.a, 1.0f);
    EXPECT_FLOAT_EQ(s->shade.a, 1.0f) << "three numbers make an opaque colour";
    EXPECT_TRUE(s->turn == engine::Quaternion::Euler(0, 90, 0))
        << "three numbers are Euler degrees";
    ASSERT_EQ(s->tags.Count(), 2);
    EXPECT_EQ(s->tags[1], "b");
    EXPECT_FLOAT_EQ(s->weights.At("light"), 0.5f);
    EXPECT_EQ(s->byMode.At(ProbeMode::Slow), 1);
    EXPECT_EQ(s->byMode.At(ProbeMode::Fast), 3) << "enumeration keys by name or value";
    ASSERT_TRUE(s->record);
    EXPECT_EQ(s->record->name, "inner");
    ASSERT_EQ(s->records.Length(), 2);
    EXPECT_EQ(s->records[0]->value, 1);
    // An empty entry keeps its place in the array, so the length stays 2 and the second element is
    // an empty pointer.
    EXPECT_FALSE(s->records[1]);
    EXPECT_EQ(s->Hidden(), 3) << "a stored `_hidden` is written `hidden`";
    EXPECT_EQ(s->reference.AssetKey(), "settings/other");

    // References: assets that refer to each other, a clip, a template and its root component.
    ASSERT_TRUE(s->next);
    EXPECT_EQ(s->next->label, "other");
    // basic refers to other, and other refers back to basic. The inner lookup has to yield the
    // object that is still being filled in; starting a new load there would never end.
    EXPECT_TRUE(s->next->next == s) << "a reference back to the asset being read";
    ASSERT_TRUE(s->clip);
    EXPECT_FLOAT_EQ(s->clip->Length(), 0.5f);
    ASSERT_TRUE(s->prefab);
    EXPECT_EQ(s->prefab->Name(), "Lamp");
    ASSERT_TRUE(s->probe);
    EXPECT_EQ(s->probe->id, "lamp");

    // Comparing with == checks for the same object, not equal content: a key loaded again gives
    // the instance already in memory.
    EXPECT_TRUE(AssetDatabase::Load("settings/basic") == s) << "loaded once";
    std::string key;
    // The probe is a component inside a template and has no key of its own, so the lookup gives
    // the key of the template that holds it.
    EXPECT_TRUE(AssetDatabase::TryGetKey(s->probe, key));
    EXPECT_EQ(key, "templates/lamp");
}

TEST(Content, EngineAssetKindsAndLoadByName) {
    AssetWorld world;
    auto controller = AssetDatabase::Load<engine::AnimatorController>("anim/waver");
    ASSERT_EQ(controller->AnimationClips().size(), 1u);
    EXPECT_EQ(controller->AnimationClips()[0]->Name(), "wave")
        << "the clip is named after its file";
    // The controller does not carry a private copy of the clip: loading the clip by its own key
    // gives the same object.
    EXPECT_TRUE(controller->AnimationClips()[0] == AssetDatabase::Load("anim/wave"));

    auto greeting = engine::Resources::Load<AssetTestSettings>("texts/greeting");
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->label, "hello");
    // Resources::Load answers a missing name or a wrong type with an empty Ref.
    // AssetDatabase::Load throws in both cases, with a different exception for each.
    EXPECT_FALSE(engine::Resources::Load("texts/none"));
    EXPECT_FALSE(engine::Resources::Load<engine::AudioClip>("texts/greeting")) << "another type";
    EXPECT_THROW(AssetDatabase::Load<engine::AudioClip>("settings/basic"),
                 engine::InvalidCastException);
}

// An empty key stands for an empty reference. It keeps its slot, so targets line up with keys by
// index, and KeysOf turns the empty target back into "". A key that is not empty but names no
// asset throws.
TEST(Content, StoredReferencesResolveByKey) {
    AssetWorld world;
    auto targets = AssetDatabase::ResolveKeys({"audio/beep", "", "settings/other"});
    ASSERT_EQ(targets.Length(), 3);
    EXPECT_TRUE(targets[0] == AssetDatabase::Load("audio/beep"));
    EXPECT_FALSE(targets[1]);
    EXPECT_EQ(AssetDatabase::KeysOf(targets),
              (std::vector<std::string>{"audio/beep", "", "settings/other"}));
    EXPECT_THROW(AssetDatabase::ResolveKeys({"nothing/here"}), engine::KeyNotFoundException);
}

// Refused are steps to a parent folder, even in the middle of a key, absolute paths, backslashes,
// a leading "./" and the empty key. Load throws for these, while Exists just answers false.
TEST(Content, KeysThatLeaveTheContentFolderAreRefused) {
    AssetWorld world;
    for (const char* key :
         {"../tests", "/etc/passwd", "settings/../../x", "a\\b", "./settings/basic", ""}) {
        EXPECT_THROW(AssetDatabase::Load(key), engine::ArgumentException) << key;
        EXPECT_FALSE(AssetDatabase::Exists(key)) << key;
    }
    // A well-formed key without a file is a different error, so callers can tell a bad key from a
    // missing asset.
    EXPECT_THROW(AssetDatabase::Load("settings/none"), engine::KeyNotFoundException);
}

TEST(Content, TexturesAndMaterialsReadTheirSizesAndValues) {
    AssetWorld world;
    const auto material = AssetDatabase::Load<engine::Material>("materials/tinted");
    ASSERT_TRUE(material);
    // MainTexture gives a general texture reference; As narrows it to Texture2D, which has the
    // pixel access needed below.
    const auto texture = material->MainTexture().As<engine::Texture2D>();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture, AssetDatabase::Load<engine::Texture2D>("textures/red"));
    EXPECT_EQ(texture->Width(), 4);
    EXPECT_EQ(texture->Height(), 2);
    // Coordinates count from zero, so (3, 1) is the far corner of the 4 by 2 texture. The
    // tolerance leaves room for alpha rounded to 255ths: 128 / 255 is about 0.502.
    EXPECT_NEAR(texture->GetPixel(3, 1).a, 0.5f, 0.01f);
    EXPECT_TRUE(material->Color() == engine::Color::Green);
    // An exact comparison works because 0.25 has an exact binary form.
    EXPECT_EQ(material->GetFloat("_Glossiness"), 0.25f);
}

TEST(Content, MeshesReadTheirVerticesTrianglesAndUVsAndWorkOutNormals) {
    AssetWorld world;
    const auto mesh = AssetDatabase::Load<engine::Mesh>("meshes/quad");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->Name(), "quad");
    EXPECT_EQ(mesh->VertexCount(), 4);
    // Two triangles of three indices each share the edge between vertices 1 and 2, so four
    // vertices are enough for the quad.
    EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int32_t>{0, 2, 1, 2, 3, 1}));
    EXPECT_TRUE(mesh->UV()[3] == engine::Vector2(1, 1));
    // One normal per vertex, not one per triangle.
    ASSERT_EQ(mesh->Normals().size(), 4u);
    EXPECT_TRUE(mesh->Normals()[0] == engine::Vector3(0, 0, -1)) << "worked out from the triangles";
    EXPECT_TRUE(mesh->Bounds().Max() == engine::Vector3(1, 1, 0));
}

TEST(Content, InvalidFilesFailNamingTheFileAndThePlace) {
    AssetWorld world;
    const struct {
        const char* key;
        const char* message;
    } cases[] = {
        {"bad/not_json", "bad/not_json.json: not valid JSON: parse error at line 1, column 41"},
        {"bad/unknown_type", "bad/unknown_type.json: $type: no type is registered as \"Nope\""},
        {"bad/no_type", "bad/no_type.json: missing \"$type\""},
        {"bad/unknown_field",
         "bad/unknown_field.json: AssetTestSettings.sped: unknown field of AssetTestSettings"},
        {"bad/wrong_value", "bad/wrong_value.json: AssetTestSettings.count: expected an integer"},
        {"bad/wrong_nested_value",
         "bad/wrong_nested_value.json: AssetTestSettings.records[1].value: expected an integer"},
        {"bad/out_of_range",
         "bad/out_of_range.json: AssetTestSettings.count: the integer is out of range"},
        {"bad/unknown_enum",
         "AssetTestSettings.mode: unknown value \"Sideways\" of ProbeMode (expected one of Slow, "
         "Fast)"},
        {"bad/missing_reference",
         "bad/missing_reference.json: AssetTestSettings.next: there is no asset "
         "\"settings/missing\""},
        {"bad/wrong_asset_type",
         "AssetTestSettings.next: the asset \"audio/beep\" is not of type AssetTestSettings"},
        {"bad/invalid_reference",
         "bad/invalid_reference.json: AssetTestSettings.next: the asset \"bad/wrong_value\" is not "
         "valid: "
         "bad/wrong_value.json: AssetTestSettings.count: expected an integer"},
        {"bad/missing_asset_reference",
         "AssetTestSettings.reference: there is no asset \"nowhere/at/all\""},
        {"bad/leaving_reference",
         "AssetTestSettings.next: The asset key \"../outside\" would leave the content folder."},
        {"bad/unknown_component",
         "bad/unknown_component.json: Template.components[0].$type: no type is registered as "
         "\"Nope\""},
        {"bad/missing_object",
         "Template.components[0].target: there is no object \"Nowhere\" in this template"},
        {"bad/unknown_key", "bad/unknown_key.json: Template.colour: unknown key of an object"},
        {"bad/not_a_template",
         "Template.children[0].$template: the asset \"settings/other\" is not a template"},
        {"bad/unknown_component_field",
         "Template.components[0].speed: unknown field of AssetProbe"},
        {"bad/capsule_direction",
         "bad/capsule_direction.json: Template.components[0]: The capsule direction must be 0, 1 "
         "or 2."},
        {"bad/component_without_type", "Template.components[0]: missing \"$type\""},
        {"bad/mesh_triangles",
         "Template.components[0]: A triangle names a vertex outside the vertex list."},
        {"bad/mesh_asset_index",
         "bad/mesh_asset_index.json: Mesh \"mesh_asset_index\".triangles: "},
        {"bad/mesh_asset_uv", "bad/mesh_asset_uv.json: Mesh \"mesh_asset_uv\".uv: "},
        {"bad/texture_too_wide",
         "bad/texture_too_wide.json: Texture2D \"texture_too_wide\".width: must be 1 to 2048"},
        {"bad/material_texture",
         "bad/material_texture.json: Material \"material_texture\".mainTexture: the asset is not a "
         "texture"},
    };
    // A load that succeeds is noted without stopping the loop, so one run reports every row that
    // fails. An exception of another type is not caught here and ends the test.
    for (const auto& c : cases) {
        try {
            AssetDatabase::Load(c.key);
            ADD_FAILURE() << c.key << " was accepted";
        } catch (const engine::FormatException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.key << ": " << e.what();
        }
    }
    // Counted after the loop, when the good assets these files refer to have had their chance to
    // load. The repeated failure should then leave the count as it was; a higher one would mean
    // that objects of the half-built template survived.
    const size_t live = engine::Object::LiveCount();
    EXPECT_THROW(AssetDatabase::Load("bad/missing_object"), engine::FormatException);
    EXPECT_EQ(engine::Object::LiveCount(), live) << "nothing half-made stays";

    // The content check reports exactly the bad files.
    const auto problems = AssetDatabase::CheckContent();
    // One problem is expected per row, so a new broken file under bad/ needs a row in the table as
    // well, or the counts differ.
    EXPECT_EQ(problems.size(), std::size(cases));
    // rfind with position 0 can only match at the very start, which makes it a test for the prefix
    // "bad/".
    for (const auto& p : problems) EXPECT_EQ(p.rfind("bad/", 0), 0u) << p;
}
