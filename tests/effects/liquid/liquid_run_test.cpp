// The liquid over many frames: it stays finite and inside its walls, its picture moves, the
// result does not depend on the number of threads, and an authored level plays it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/assets/asset_database.h"
#include "level/runtime/level.h"
#include "level/runtime/level_importer.h"
#include "liquid_fixture.h"

using namespace liquid_fixtures;
using engine::Vector2;

namespace {

constexpr float kBox = 2.0f;  // the walls' half side

// Four corners, counter-clockwise, without repeating the first: the set-up closes an outline
// itself, so this gives four wall lines.
LiquidSimulationComponent::Polygon Box(float half) {
    LiquidSimulationComponent::Polygon box;
    box.points = engine::Array<Vector2>{{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    return box;
}

// Folds in the raw bytes one by one, so two runs match only if each float has the same bits; 0 and
// -0 would already differ.
uint64_t Hash(const std::vector<Particle>& particles) {
    uint64_t hash = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(particles.data());
    for (size_t i = 0; i < particles.size() * sizeof(Particle); ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// The sizes are compared first, so memcmp never reads past the shorter picture. The comparison is
// of bits, with no tolerance.
bool SameTexels(std::span<const engine::Color> a, std::span<const engine::Color> b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

}  // namespace

TEST_F(LiquidTest, ThreeHundredFramesKeepEveryParticleFiniteInsideTheWalls) {
    engine::ComputeWorkers::SetThreadCount(4);
    auto liquid = NewLiquid();
    liquid->walls = engine::Array<LiquidSimulationComponent::Polygon>{Box(kBox)};
    Start(liquid);
    // Start switched recording on; this test looks at no dispatches, and 300 frames of them would
    // only pile up.
    liquid->shaderControl.Shader()->SetRecording(false);
    world.Step();
    const auto& map = liquid->shaderControl.ColorMap();
    // A copy, because later frames draw into the same map and would change the picture it is
    // compared with.
    const std::vector<engine::Color> first(map->Texels().begin(), map->Texels().end());
    const float startHeight = [&] {
        float sum = 0;
        const auto particles = Particles(*liquid);
        // Only the first 256 of the 2048 particles in the buffer are simulated by default; the
        // others would blur the mean height.
        for (int32_t i = 0; i < 256; ++i) sum += particles[static_cast<size_t>(i)].position.y;
        return sum / 256;
    }();

    // Frame 1 has run above, so the count goes on from 2.
    for (int frame = 2; frame <= 300; ++frame) {
        world.Step();
        // Reading the particles back copies the whole buffer, so it is done on every 50th frame
        // only. A particle that goes astray in between is still caught, as long as it has not come
        // back by then.
        if (frame % 50 != 0 && frame != 300) continue;
        const auto particles = Particles(*liquid);
        for (int32_t i = 0; i < 256; ++i) {
            const Particle& p = particles[static_cast<size_t>(i)];
            // Checked before the walls, so that a NaN is reported as such and not as a particle
            // that left the box.
            ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) &&
                        std::isfinite(p.velocity.x) && std::isfinite(p.velocity.y) &&
                        std::isfinite(p.density) && std::isfinite(p.pressure))
                << "particle " << i << " in frame " << frame;
            ASSERT_TRUE(std::abs(p.position.x) < kBox && std::abs(p.position.y) < kBox)
                << "particle " << i << " left the walls in frame " << frame << " at "
                << p.position.ToString();
        }
    }
    const auto particles = Particles(*liquid);
    float endHeight = 0;
    for (int32_t i = 0; i < 256; ++i) endHeight += particles[static_cast<size_t>(i)].position.y;
    EXPECT_LT(endHeight / 256, startHeight - 0.3f);  // the liquid fell to the floor

    EXPECT_FALSE(SameTexels(first, map->Texels()));
    int32_t lit = 0;
    for (const engine::Color& texel : map->Texels()) lit += texel.a > 0 ? 1 : 0;
    // The two bounds rule out both a nearly empty map and a flooded one: some of the 128 * 128 =
    // 16384 texels must stay clear.
    EXPECT_GT(lit, 1000);
    EXPECT_LT(lit, 128 * 128);
}

TEST_F(LiquidTest, TheParticlesComeOutTheSameWhateverTheThreadCount) {
    std::vector<uint64_t> hashes;
    for (int32_t threads : {1, 4}) {
        engine::ComputeWorkers::SetThreadCount(threads);
        // Seeded again for each thread count, so both liquids start from the same random state and
        // only the threads differ.
        engine::Random::InitState(5);
        auto liquid = NewLiquid();
        liquid->initialParticleCount = 1024;  // enough for the force kernels to be shared out
        liquid->walls = engine::Array<LiquidSimulationComponent::Polygon>{Box(kBox)};
        Start(liquid);
        liquid->shaderControl.Shader()->SetRecording(false);
        world.Step(60);
        // The hash takes in the whole buffer, unsimulated particles included. Adding forces in
        // another order could change the last bit of a float and would fail here, so the kernels
        // must keep their order of summation whatever the split.
        hashes.push_back(Hash(Particles(*liquid)));
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

TEST_F(LiquidTest, AnAuthoredLevelPlaysTheLiquidFromItsStoredRecord) {
    engine::AssetDatabase::SetContentRoot(EFFECTS_FIXTURES);
    const engine::Ref<Level> level = engine::AssetDatabase::Load<Level>("levels/tank");
    const engine::Ref<LevelPlayer> tank =
        engine::GameObject::Create("tank")->AddComponent<LevelPlayer>();
    ASSERT_TRUE(tank->LoadLevel(level, nullptr, true, nullptr));
    world.Step();
    ASSERT_TRUE(tank->IsLevelStarted());
    // The cast gives null if the level's first root component is of another type; the assertion
    // below stops the test before it is used.
    const auto liquid = std::dynamic_pointer_cast<Liquid>(tank->RootComponents->At(0));
    ASSERT_TRUE(liquid);

    EXPECT_TRUE(liquid->PhysicalSize() == Vector2(3.2f, 1.6f));
    EXPECT_TRUE(liquid->shaderControl.basicMode);
    // The capacity is a power of two and may exceed the live count, here 128 against 100.
    EXPECT_EQ(liquid->shaderControl.particleManager.Capacity(), 128);
    EXPECT_EQ(liquid->shaderControl.particleManager.ParticleCount(), 100);
    EXPECT_EQ(liquid->shaderControl.ColorMap()->Width(), 64);
    EXPECT_EQ(liquid->shaderControl.ColorMap()->Height(), 32);
    EXPECT_EQ(Read<Line>(*liquid->shaderControl.Walls().buffer).size(), 4u);
    EXPECT_EQ(liquid->Renderer().Transform()->Parent(), tank->GetTransform());
    EXPECT_TRUE(liquid->Renderer().Transform()->LocalPosition() == engine::Vector3(1, 2, 0));
    // Half of the -9.81 that a liquid with default settings gets, so the level's own value has
    // reached the shader.
    EXPECT_TRUE(liquid->shaderControl.Shader()->GetValue("gravity").AsVector() ==
                engine::Vector4(0, -4.905f, 0, 0));

    world.Step(60);
    // This covers all 128 particles, the 28 unsimulated ones too. The limits lie just inside the
    // liquid's half size of 1.6 by 0.8.
    for (const Particle& p : Particles(*liquid)) {
        ASSERT_TRUE(std::abs(p.position.x) < 1.5f && std::abs(p.position.y) < 0.7f)
            << p.position.ToString();
    }
}
