// Mesh trails and billboards: ghosts of a moving mesh spread over the recent past and tinted
// along a gradient, and objects turned to face the camera.
#include "effects/physics/mesh_trail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/physics/look_at_camera.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/core/time.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_filter.h"

namespace {

using engine::Vector3;

/// Moves its object along x at one unit per second of game time.
class TimeMover : public engine::Behaviour {
public:
    // The position is read from the clock rather than accumulated, so x equals the game time and a
    // ghost's x tells which moment of the past it shows.
    void Update() override { GetTransform()->SetPosition({engine::Time::TimeSeconds(), 0, 0}); }
};

class TrailTest : public ::testing::Test {
protected:
    TrailTest() {
        const auto mover = engine::GameObject::Create("mover");
        mover->AddComponent<TimeMover>();
        const auto mesh = engine::Object::Create<engine::Mesh>();
        const Vector3 vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->SetVertices(vertices);
        mover->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
        target = mover->AddComponent<engine::MeshRenderer>();
        target->SetSharedMaterial(engine::Object::Create<engine::Material>());
    }

    /// A trail of `ghosts` over `seconds` behind the mover, black to white.
    engine::Ref<MeshRendererTrail> MakeTrail(int32_t ghosts, float seconds) const {
        const auto object = engine::GameObject::Create("trail");
        // The object is inactive while the trail is filled in and is switched on last, so the
        // trail wakes with its target, length and gradient in place. The test without a material
        // relies on this, because it expects the refusal as soon as MakeTrail returns.
        object->SetActive(false);
        const auto trail = object->AddComponent<MeshRendererTrail>();
        trail->target = target;
        MeshTrail& data = trail->RenderData();
        data.time = seconds;
        data.shadowCount = ghosts;
        const engine::GradientColorKey colors[] = {{engine::Color::Black, 0},
                                                   {engine::Color::White, 1}};
        // Alpha is 1 at both ends, so only the shade varies along the trail.
        const engine::GradientAlphaKey alphas[] = {{1, 0}, {1, 1}};
        data.color.SetKeys(colors, alphas);
        object->SetActive(true);
        return trail;
    }
    // One x per mesh draw of the frame, in the order the draws are held. Callers compare the count
    // as well, so one draw too many or too few fails them.
    static std::vector<float> GhostXs() {
        std::vector<float> xs;
        for (const engine::MeshDraw& draw : engine::Graphics::FrameDraws())
            xs.push_back(draw.matrix.GetPosition().x);
        return xs;
    }
    // Red alone is enough, because the channels of a black to white gradient are equal.
    static std::vector<float> GhostShades() {
        std::vector<float> shades;
        for (const engine::MeshDraw& draw : engine::Graphics::FrameDraws())
            shades.push_back(draw.properties.GetColor("_Color").r);
        return shades;
    }

    // Each step is 0.05 s, so 20 steps make one second of trail.
    engine::TestWorld world{0.05f};
    engine::Ref<engine::MeshRenderer> target;
};

void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected,
                const char* what) {
    // The size check ends only this helper, not the calling test. It has to come first, since the
    // loop indexes both lists by the length of one.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 2e-3f) << what << i;
}

}  // namespace

TEST_F(TrailTest, GhostsSpreadOverTheTrailsLengthAlongTheGradient) {
    // Ghost i stands (i + 1) * seconds / ghosts back in time and takes the gradient at i / (ghosts
    // - 1). Three ghosts over 0.3 s stand 0.1, 0.2 and 0.3 back with shades 0, 0.5 and 1. A single
    // ghost stands at the full length and takes the gradient's start, which avoids a division by
    // zero.
    const struct {
        int32_t ghosts;
        float seconds;
        std::vector<float> back, shades;
    } cases[] = {
        {4, 1.0f, {0.25f, 0.5f, 0.75f, 1.0f}, {0.0f, 1.0f / 3, 2.0f / 3, 1.0f}},
        {1, 1.0f, {1.0f}, {0.0f}},
        {3, 0.3f, {0.1f, 0.2f, 0.3f}, {0.0f, 0.5f, 1.0f}},
        {0, 1.0f, {}, {}},
    };
    for (const auto& c : cases) {
        const auto trail = MakeTrail(c.ghosts, c.seconds);
        world.Step();
        ExpectNear(GhostXs(), std::vector<float>(c.back.size(), engine::Time::TimeSeconds()),
                   "the first frame has one moment: every ghost on it");
        // Together with the first step this makes 40 frames, or 2 s, which is longer than the
        // longest trail here. Every ghost then has a recorded moment on both sides of its time.
        world.Step(39);
        const float now = engine::Time::TimeSeconds();
        std::vector<float> xs;
        for (float back : c.back) xs.push_back(now - back);
        ExpectNear(GhostXs(), xs, "placed back in time");
        ExpectNear(GhostShades(), c.shades, "tinted");
        // The bound is the number of frames in the trail's length plus two: 22 moments for one
        // second, 8 for 0.3 s.
        EXPECT_LE(trail->RenderData().Positions().Count(),
                  static_cast<int32_t>(c.seconds / 0.05f) + 2)
            << "the moments of the trail's length are kept";
        // Destroyed at once, so that this trail's ghosts are not counted among the next case's
        // draws.
        engine::Object::DestroyImmediate(trail->GetGameObject());
    }
}

TEST_F(TrailTest, StoppedOrCrawlingTimeNeitherPilesUpMomentsNorBreaksTheGhosts) {
    const auto trail = MakeTrail(4, 1.0f);
    world.Step(40);
    const int32_t kept = trail->RenderData().Positions().Count();
    const std::vector<float> before = GhostXs();

    // Frames go on while the game time stands still. A moment recorded per frame would pile up at
    // one and the same time.
    engine::Time::SetTimeScale(0.0f);
    world.Step(200);
    EXPECT_EQ(trail->RenderData().Positions().Count(), kept);
    ExpectNear(GhostXs(), before, "the ghosts stand still with time");
    // ExpectNear sees only x, so the whole matrix is checked here. Moments that share a time are
    // zero seconds apart, and dividing by that would give NaN or infinity.
    for (const engine::MeshDraw& draw : engine::Graphics::FrameDraws())
        for (int i = 0; i < 16; ++i) ASSERT_TRUE(std::isfinite(draw.matrix[i]));

    // Each frame now advances 0.05 * 0.0001 = 0.000005 s, so a second of trail would span 200,000
    // frames. Dropping moments by age can't keep the list short at that rate; the cap on samples
    // has to.
    engine::Time::SetTimeScale(0.0001f);
    world.Step(MeshTrail::kMaxSamples + 100);
    EXPECT_EQ(trail->RenderData().Positions().Count(), MeshTrail::kMaxSamples);
    for (const engine::MeshDraw& draw : engine::Graphics::FrameDraws())
        for (int i = 0; i < 16; ++i) ASSERT_TRUE(std::isfinite(draw.matrix[i]));
}

TEST_F(TrailTest, ATrailWithNothingToDrawSaysSo) {
    engine::LogCapture log;
    // The material is taken away before the trail is made, because the check happens as the trail
    // is switched on.
    target->SetSharedMaterial({});
    const auto trail = MakeTrail(4, 1.0f);
    EXPECT_TRUE(log.Contains("MeshRendererTrail \"trail\" has no material to draw with"));
    EXPECT_FALSE(trail->Enabled());
    world.Step(3);
    EXPECT_TRUE(engine::Graphics::FrameDraws().empty());
    EXPECT_EQ(log.Count(engine::LogType::Exception), 0u);
}

TEST(LookAtCamera, FacesAwayAlongTheMainCamerasView) {
    engine::TestWorld world;
    const auto eye = engine::GameObject::Create("eye");
    eye->SetTag("MainCamera");
    eye->AddComponent<engine::Camera>();
    const auto board = engine::GameObject::Create("board")->AddComponent<LookAtCamera>();
    // At yaw 0 the camera looks along +z and at yaw 90 along +x; the board's forward is the
    // opposite direction. Neither object is moved, so the facing comes from the camera's rotation.
    const struct {
        float yaw;
        Vector3 facing;
    } cases[] = {{0, {0, 0, -1}}, {90, {-1, 0, 0}}};
    for (const auto& c : cases) {
        eye->GetTransform()->SetEulerAngles({0, c.yaw, 0});
        world.Step();
        EXPECT_TRUE(board->GetTransform()->Forward() == c.facing) << c.yaw;
    }
}
