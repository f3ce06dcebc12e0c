/*
 * Checks a component that paints a texture from scattered samples, each a Vector3 with a texel
 * position in x and y and a grey value in z. Make sets up the component on an inactive object and
 * then activates it; after that, a world step paints if update is set. Other tests call the four
 * samplers directly, without a step, and compare single interpolated values, including those where
 * a distance is zero.
 */
#include "foundation/diagnostics/camera_group_algorithm_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/render/material.h"

using engine::Vector2;
using engine::Vector3;

namespace {

class CameraGroupStudy : public ::testing::Test {
protected:
    engine::TestWorld world;
    // Kept in the fixture so that a test can see whether a study wrote to the material it was
    // given.
    engine::Ref<engine::Material> shared = engine::Object::Create<engine::Material>();

    /// A study of `size` texels over `points`, created (and so awake) on an active object.
    engine::Ref<CameraGroupAlgorithmTest> Make(std::vector<Vector3> points,
                                               engine::Vector2Int size = {16, 8},
                                               int32_t algorithm = 0) {
        auto go = engine::GameObject::Create("study");
        // On an active object AddComponent would wake the component at once, before its renderer,
        // points and size are set.
        go->SetActive(false);
        auto renderer = go->AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterial(shared);
        auto study = go->AddComponent<CameraGroupAlgorithmTest>();
        study->renderer = renderer;
        study->points = engine::Array<Vector3>(points.begin(), points.end());
        study->simulationSize = size;
        study->algorithmIndex = algorithm;
        go->SetActive(true);
        return study;
    }
};

}  // namespace

TEST_F(CameraGroupStudy, MakesItsTextureAndShowsItOnTheRenderersOwnMaterial) {
    auto study = Make({{0, 0, 1}}, {16, 8});
    const auto& texture = study->Texture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 16);
    EXPECT_EQ(texture->Height(), 8);
    EXPECT_EQ(texture->Format(), engine::TextureFormat::RGBA32);
    EXPECT_EQ(texture->MipmapCount(), 1);
    // By now the renderer has its own copy of the material, which is why the texture shows here
    // and not on the fixture's material.
    EXPECT_TRUE(study->renderer->SharedMaterial()->MainTexture() == texture);
    EXPECT_FALSE(shared->MainTexture()) << "the shared material is left alone";
}

TEST_F(CameraGroupStudy, PaintsOnceEachTimeUpdateIsSet) {
    auto study = Make({{0, 0, 0.2f}, {15, 7, 1.0f}});
    world.Step();
    EXPECT_EQ(study->Texture()->ApplyCount(), 0);
    study->update = true;
    // Three steps give one paint, because painting resets the flag.
    world.Step(3);
    EXPECT_FALSE(study->update);
    EXPECT_EQ(study->Texture()->ApplyCount(), 1);
    // The sample at (0, 0) has the value 0.2, and 0.2 * 255 = 51 in each colour channel.
    EXPECT_EQ(study->Texture()->GetPixels32()[0], engine::Color32(51, 51, 51, 255));
    EXPECT_EQ(study->Texture()->GetPixel(15, 7), engine::Color::White);
    // With one nearest sample each texel takes the value of the sample nearest to it.
    EXPECT_EQ(study->Texture()->GetPixel(3, 2),
              engine::Color(51 / 255.0f, 51 / 255.0f, 51 / 255.0f, 1.0f));
    study->update = true;
    world.Step();
    EXPECT_EQ(study->Texture()->ApplyCount(), 2);
}

TEST_F(CameraGroupStudy, AnUnknownAlgorithmPaintsWithTheFirst) {
    const std::vector<Vector3> points = {{1, 1, 0.0f}, {12, 3, 1.0f}, {6, 7, 0.5f}};
    auto first = Make(points, {16, 8}, 0);
    auto unknown = Make(points, {16, 8}, 7);
    // The control: if this one did not paint differently, the match between the other two would
    // prove nothing.
    auto second = Make(points, {16, 8}, 1);
    for (const auto& s : {first, unknown, second}) {
        s->nearestPointCount = 2;
        s->update = true;
    }
    world.Step();
    EXPECT_EQ(unknown->Texture()->GetPixels32(), first->Texture()->GetPixels32());
    EXPECT_NE(second->Texture()->GetPixels32(), first->Texture()->GetPixels32());
}

TEST_F(CameraGroupStudy, SamplersBlendAsDescribed) {
    auto study = Make({{0, 0, 0.0f}, {10, 0, 1.0f}});
    const CameraGroupAlgorithmTest::Sampler1 line{study.Get()};
    // The value follows the line through the two samples. (5, 3) lies halfway along it whatever
    // its y, and x = 15 runs on past the second sample to 1.5.
    EXPECT_FLOAT_EQ(line.Sample({5, 3}), 0.5f);
    EXPECT_FLOAT_EQ(line.Sample({15, 0}), 1.5f) << "unclamped";

    study->nearestPointCount = 2;
    const CameraGroupAlgorithmTest::Sampler0 weights{study.Get()};
    // Each sample counts by the inverse of its distance. The texel is 2 away from the value 0 and
    // 8 away from the value 1, so the result is 0.125 / 0.625 = 0.2.
    EXPECT_FLOAT_EQ(weights.Sample({2, 0}), (1.0f / 8.0f) / (1.0f / 2.0f + 1.0f / 8.0f));

    const CameraGroupAlgorithmTest::Sampler2 chain{study.Get()};
    // With two samples on the x axis, this sampler and the next also depend on x alone: 4 / 10
    // here and 7 / 10 below.
    EXPECT_FLOAT_EQ(chain.Sample({4, 2}), 0.4f);
    const CameraGroupAlgorithmTest::Sampler3 lines{study.Get()};
    EXPECT_FLOAT_EQ(lines.Sample({7, 5}), 0.7f);
}

TEST_F(CameraGroupStudy, DivisionsByZeroAnswerTheValueTheTexelSitsOn) {
    // A texel on a sample, two samples at one position, more samples chosen than there are.
    auto study = Make({{2, 2, 0.5f}, {2, 2, 0.9f}, {6, 2, 0.1f}});
    study->nearestPointCount = 5;
    // At (2, 2) Sampler0 averages the two samples lying there, (0.5 + 0.9) / 2 = 0.7, and the
    // distant one has no say. The other three samplers answer with the first of the pair, 0.5.
    const struct {
        Vector2 at;
        float sampler0, sampler1, sampler2, sampler3;
    } cases[] = {
        {{2, 2}, 0.7f, 0.5f, 0.5f, 0.5f},
        {{6, 2}, 0.1f, 0.1f, 0.1f, 0.1f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(CameraGroupAlgorithmTest::Sampler0{study.Get()}.Sample(c.at), c.sampler0)
            << c.at.x;
        EXPECT_FLOAT_EQ(CameraGroupAlgorithmTest::Sampler1{study.Get()}.Sample(c.at), c.sampler1)
            << c.at.x;
        EXPECT_FLOAT_EQ(CameraGroupAlgorithmTest::Sampler2{study.Get()}.Sample(c.at), c.sampler2)
            << c.at.x;
        EXPECT_FLOAT_EQ(CameraGroupAlgorithmTest::Sampler3{study.Get()}.Sample(c.at), c.sampler3)
            << c.at.x;
    }
    // A division by a zero distance would show up as infinity or NaN, so a whole block of texels
    // is scanned, including both sample positions.
    for (int x = 0; x < 8; ++x) {
        for (int y = 0; y < 4; ++y) {
            const Vector2 at(static_cast<float>(x), static_cast<float>(y));
            ASSERT_TRUE(std::isfinite(CameraGroupAlgorithmTest::Sampler0{study.Get()}.Sample(at)));
            ASSERT_TRUE(std::isfinite(CameraGroupAlgorithmTest::Sampler1{study.Get()}.Sample(at)));
            ASSERT_TRUE(std::isfinite(CameraGroupAlgorithmTest::Sampler2{study.Get()}.Sample(at)));
            ASSERT_TRUE(std::isfinite(CameraGroupAlgorithmTest::Sampler3{study.Get()}.Sample(at)));
        }
    }
    // Without samples there is nothing to weigh, and the answer has to be 0 rather than 0 / 0.
    auto none = Make({});
    EXPECT_EQ(CameraGroupAlgorithmTest::Sampler0{none.Get()}.Sample({1, 1}), 0.0f);
    EXPECT_EQ(CameraGroupAlgorithmTest::Sampler3{none.Get()}.Sample({1, 1}), 0.0f);
}

TEST_F(CameraGroupStudy, AMissingRendererIsLoggedAndPaintingStillWorks) {
    engine::LogCapture log;
    // Built by hand because Make always adds a renderer.
    auto go = engine::GameObject::Create("study");
    go->SetActive(false);
    auto study = go->AddComponent<CameraGroupAlgorithmTest>();
    study->points = engine::Array<Vector3>{{0, 0, 1}};
    study->simulationSize = {4, 4};
    go->SetActive(true);
    // Counting both types together accepts the report as an error or as an exception, but requires
    // exactly one.
    EXPECT_EQ(log.Count(engine::LogType::Exception) + log.Count(engine::LogType::Error), 1u);
    study->update = true;
    world.Step();
    // The only sample is white and sits at (0, 0), so even the opposite corner takes its colour.
    EXPECT_EQ(study->Texture()->GetPixel(3, 3), engine::Color::White);
}
