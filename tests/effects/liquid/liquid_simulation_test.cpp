// The liquid's set-up, its frame of kernels, its walls, its error line and its motion tracking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/physics2d/physics2d.h"
#include "liquid_fixture.h"

using namespace liquid_fixtures;
using engine::Vector2;
using engine::Vector3;
using engine::Vector3Int;

namespace {

// Kernels find their buffers by number, not by name; this gives the number for a name.
int32_t Id(const char* name) { return engine::ComputeShader::PropertyToID(name); }

// The body for probe kernels that only have to exist, so that a frame can dispatch them without
// effect.
void Nothing(const engine::ComputeContext&) {}

// Sets counters 1 and 9 to 3 and 7, as a kernel that met trouble would.
void ReportTrouble(const engine::ComputeContext& c) {
    const auto errors = c.Buffer<int32_t>(Id("Errors"));
    c.ForEachThread([&](Vector3Int id) {
        // The kernel runs once per texel, on 128 * 128 threads. Letting only the thread at (0, 0)
        // write keeps the workers from storing to the same counters at once.
        if (id.x != 0 || id.y != 0) return;
        errors[1] = 3;
        errors[9] = 7;
    });
}

// Registration happens while the program's statics are set up, before any test runs; the constant
// exists only to trigger it. The table holds each kernel the liquid dispatches in these tests,
// under exactly the spelling it asks for. Thread group sizes match the group counts the frame test
// expects: 64 particles or 8 by 8 texels a group.
[[maybe_unused]] const bool kProbeRegistered = engine::ComputeProgram::Register(
    "LiquidTroubleProbe", {{"ClearMaps", {8, 8, 1}, Nothing},
                           {"ClearBuffers", {64, 1, 1}, Nothing},
                           {"MoveParticles", {64, 1, 1}, Nothing},
                           {"BitonicSortMerge", {64, 1, 1}, Nothing},
                           {"HashKeys", {64, 1, 1}, Nothing},
                           {"CalculateForces", {64, 1, 1}, Nothing},
                           {"CalculateForcesBasic", {64, 1, 1}, Nothing},
                           {"CalculateDensities", {64, 1, 1}, Nothing},
                           {"ApplyTransformatoinVelocity", {64, 1, 1}, Nothing},
                           {"DrawParticles", {8, 8, 1}, ReportTrouble}});

int32_t CountOf(const std::vector<engine::ComputeDispatch>& dispatches, const std::string& kernel) {
    return static_cast<int32_t>(std::count_if(dispatches.begin(), dispatches.end(),
                                              [&](const auto& d) { return d.kernel == kernel; }));
}

}  // namespace

TEST(LiquidCapacity, IsTheNextPowerOfTwoAndAtLeastSixtyFour) {
    // Counts below 64, negative ones included, get the floor of 64. A power of two stays as it is
    // and anything between goes up, 65 to 128 for example. 1 << 30 is the largest power of two an
    // int32_t can hold.
    const std::pair<int32_t, int32_t> cases[] = {{-5, 64},     {0, 64},           {1, 64},
                                                 {64, 64},     {65, 128},         {2048, 2048},
                                                 {2049, 4096}, {1 << 30, 1 << 30}};
    for (const auto& [count, capacity] : cases)
        EXPECT_EQ(LiquidSimulationComponent::GetMinCapacityForCount(count), capacity) << count;
    // One more would have to round up to 2^31, which does not fit, so the call must throw instead
    // of overflowing.
    EXPECT_THROW(LiquidSimulationComponent::GetMinCapacityForCount((1 << 30) + 1),
                 engine::ArgumentOutOfRangeException);
    EXPECT_EQ(LiquidSimulationComponent::ToVector(engine::Color(0.1f, 0.2f, 0.3f, 0.4f)),
              engine::Vector4(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST_F(LiquidTest, TheStepIsTheTimeScaleOverTheRefreshRateWithSixtyForAnUnknownRate) {
    auto liquid = NewLiquid();
    // At 120 Hz with scale 2 the step is 2 / 120 = 1 / 60. A rate of 0 counts as 60, so scale 0.5
    // gives 0.5 / 60.
    const struct {
        int32_t rate;
        float timeScale;
        float step;
    } cases[] = {{60, 1, 1.0f / 60},
                 {120, 1, 1.0f / 120},
                 {120, 2, 1.0f / 60},
                 {0, 1, 1.0f / 60},
                 {0, 0.5f, 0.5f / 60}};
    for (const auto& c : cases) {
        // The rate belongs to the whole program, not to this liquid; the fixture's destructor
        // resets it for the next test.
        engine::Screen::SetRefreshRate(c.rate);
        liquid->timeScale = c.timeScale;
        EXPECT_FLOAT_EQ(liquid->DeltaTime(), c.step) << c.rate << " Hz, scale " << c.timeScale;
    }
}

TEST_F(LiquidTest, StartFillsTheCapacityAndShowsTheColourMapOnAQuad) {
    auto liquid = NewLiquid();
    // The parent is moved away from the origin so that local and world places differ: the quad
    // stays at 0.5 locally while the pose is at 3 + 0.5 = 3.5.
    player->GetTransform()->SetPosition({3, 0, 0});
    liquid->position = {0.5f, 1, 0};
    Start(liquid);
    EXPECT_TRUE(liquid->PhysicalSize() == Vector2(5.12f, 5.12f));

    // 2048 particles are made and 256 simulated.
    const auto& particles = liquid->shaderControl.particleManager;
    EXPECT_EQ(particles.Capacity(), 2048);
    EXPECT_EQ(particles.ParticleCount(), 256);
    // The hash map has twice as many slots as there are particles, 2 * 2048; the sorted list has
    // one entry for each.
    EXPECT_EQ(particles.HashMap().buffer->Count(), 4096);
    EXPECT_EQ(particles.Sorted().buffer->Count(), 2048);
    const std::vector<Particle> all = Particles(*liquid);
    ASSERT_EQ(all.size(), 2048u);
    for (const Particle& p : all) {
        // Particles start in the middle of the liquid, up to 0.3 of its size from the centre: 0.3
        // * 5.12 = 1.536 each way.
        ASSERT_LE(std::abs(p.position.x), 0.3f * 5.12f);
        ASSERT_LE(std::abs(p.position.y), 0.3f * 5.12f);
        // The colour follows from the starting x alone, so it can be worked out again from the
        // position read back.
        ASSERT_TRUE(p.color == particles.InitialColor(p.position.x));
        ASSERT_TRUE(p.nextColor == p.color && p.velocity == Vector2::Zero);
    }
    // The colours split at x = 0, and 0 itself belongs to the right half.
    EXPECT_TRUE(particles.InitialColor(0.0f) == Vector3(-0.9f, 0.3f, 1.0f));
    EXPECT_TRUE(particles.InitialColor(-0.001f) == Vector3(0.9f, 0.9f, 0.0f));

    // The colour map and the first values.
    const auto& map = liquid->shaderControl.ColorMap();
    EXPECT_EQ(map->Width(), 128);
    EXPECT_EQ(map->Height(), 128);
    EXPECT_EQ(map->Depth(), 24);
    EXPECT_TRUE(map->EnableRandomWrite());
    const auto& copy = *liquid->shaderControl.Shader();
    // The liquid works on its own copy of the shader, so the values it sets do not reach the one
    // handed in, which other liquids may use.
    EXPECT_NE(&copy, shader.Get());
    // World units per texel: 5.12 / 128 = 0.04.
    EXPECT_FLOAT_EQ(copy.GetValue("textureScale").AsFloat(), 0.04f);
    EXPECT_FLOAT_EQ(copy.GetValue("deltaTime").AsFloat(), 1.0f / 60);
    EXPECT_TRUE(copy.GetValue("gravity").AsVector() == engine::Vector4(0, -9.81f, 0, 0));
    const std::pair<const char*, float> constants[] = {{"particleRadius", 0.2f},
                                                       {"c_pressureConstant", 20},
                                                       {"c_fluidReferenceDensity", 20},
                                                       {"c_viscosityConstant", 0.018f},
                                                       {"c_wallCollisionEnergyLoss", 0.5f},
                                                       {"c_safeWallRadius", 0.005f},
                                                       {"c_colorExchangeConstant", 1},
                                                       {"c_drag", 0.99f},
                                                       {"c_metaballAlphaCutoff", 2}};
    for (const auto& [name, value] : constants)
        EXPECT_FLOAT_EQ(copy.GetValue(name).AsFloat(), value) << name;

    // The quad: under the parent at the component's place, as large as the liquid.
    const auto& renderer = liquid->Renderer();
    const engine::Ref<engine::Transform> quad = renderer.Transform();
    EXPECT_EQ(quad->GetGameObject()->Name(), "liquid renderer");
    EXPECT_EQ(quad->Parent(), player->GetTransform());
    EXPECT_TRUE(quad->LocalPosition() == Vector3(0.5f, 1, 0));
    EXPECT_TRUE(quad->LocalScale() == Vector3(5.12f, 5.12f, 1));
    EXPECT_TRUE(liquid->CurrentPose().position == Vector3(3.5f, 1, 0));
    const engine::Ref<engine::Material> own = renderer.Renderer()->SharedMaterial();
    // The material is copied for the same reason: the colour map is set on the copy and the test's
    // material keeps its own texture.
    EXPECT_NE(own, material);
    EXPECT_EQ(own->MainTexture(), map.AsObject().As<engine::Texture>());
    const engine::Ref<engine::Mesh> mesh = renderer.Filter()->SharedMesh();
    // A unit quad around the origin; the transform's scale of 5.12 makes it as large as the
    // liquid. Vertices and texture coordinates run in the same order, from the lower left corner
    // up and round, so the map appears upright.
    EXPECT_EQ(mesh->Vertices(),
              (std::vector<Vector3>{
                  {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}}));
    EXPECT_EQ(mesh->UV(), (std::vector<Vector2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));
}

TEST_F(LiquidTest, ALiveCountPastTheCapacityIsCutToIt) {
    auto liquid = NewLiquid();
    // The limit of 100 is rounded up to 128, and the live count is cut to that capacity, not to
    // the 100 asked for.
    liquid->maxParticleCount = 100;
    liquid->initialParticleCount = 500;
    Start(liquid);
    EXPECT_EQ(liquid->shaderControl.particleManager.Capacity(), 128);
    EXPECT_EQ(liquid->shaderControl.particleManager.ParticleCount(), 128);
    world.Step();
    // The last dispatch of the frame stands for all of them: a count of 500 would have been
    // rounded up to 512 here and run past the buffers.
    EXPECT_EQ(Dispatches(*liquid).back().Int("calculateCount"), 128);
}

TEST_F(LiquidTest, AFrameRunsTheKernelsInOrderOverTheLiveCountRoundedUp) {
    // The groups are the rounded count over 64: 300 becomes 512, so 8. With n doublings up to that
    // count the sort takes n * (n + 1) / 2 passes: 256 is 2^8, so 8 * 9 / 2 = 36, and 512 gives
    // 45. The 40 particles still cost a full 64, hence 1 group and 21 passes.
    const struct {
        int32_t live;
        bool basic;
        int32_t groups;
        int32_t sorts;
    } cases[] = {{256, false, 4, 36}, {64, false, 1, 21}, {40, true, 1, 21}, {300, false, 8, 45}};
    for (const auto& c : cases) {
        auto liquid = NewLiquid();
        liquid->initialParticleCount = c.live;
        liquid->shaderControl.basicMode = c.basic;
        Start(liquid);
        world.Step();
        const auto& dispatches = Dispatches(*liquid);

        // The sort has to follow the move, since it orders the particles by their new places, and
        // the hash map is built from the sorted list. Densities come before forces, and drawing
        // comes last.
        std::vector<std::string> expected = {"ClearMaps", "ClearBuffers", "MoveParticles"};
        expected.insert(expected.end(), static_cast<size_t>(c.sorts), "BitonicSortMerge");
        expected.insert(expected.end(),
                        {"HashKeys", "CalculateDensities",
                         c.basic ? "CalculateForcesBasic" : "CalculateForces", "DrawParticles"});
        ASSERT_EQ(Kernels(dispatches), expected) << c.live;

        // The sort works on powers of two only, so the buffer is treated as padded up to this
        // count.
        const int32_t count = LiquidSimulationComponent::GetMinCapacityForCount(c.live);
        std::vector<std::pair<int32_t, int32_t>> passes;
        // The outer pass doubles and the inner one halves from there down to 1. For a count of 8
        // that gives (1,1), (2,2), (2,1), (4,4), (4,2), (4,1). The merge is wrong if a pass is
        // missing or out of turn, so the sequence is compared whole.
        for (int32_t pass1 = 1; pass1 < count; pass1 *= 2)
            for (int32_t pass2 = pass1; pass2 >= 1; pass2 /= 2) passes.emplace_back(pass1, pass2);
        std::vector<std::pair<int32_t, int32_t>> seen;
        for (const auto& d : dispatches) {
            const bool texels = d.kernel == "ClearMaps" || d.kernel == "DrawParticles";
            // Kernels over texels cover the 128 by 128 map in groups of 8 by 8, so 16 each way,
            // however many particles there are.
            EXPECT_EQ(d.groups, texels ? Vector3Int(16, 16, 1) : Vector3Int(c.groups, 1, 1))
                << d.kernel;
            // Each dispatch carries both counts, so a kernel can tell live particles from padding:
            // 300 against 512 in the last case.
            EXPECT_EQ(d.Int("particleCount"), c.live);
            EXPECT_EQ(d.Int("calculateCount"), count);
            if (d.kernel == "BitonicSortMerge")
                seen.emplace_back(d.Int("sortPass1"), d.Int("sortPass2"));
        }
        EXPECT_EQ(seen, passes) << c.live;
    }
}

TEST_F(LiquidTest, TheSortAndTheHashMapIndexEveryLiveParticle) {
    auto liquid = NewLiquid();
    liquid->initialParticleCount = 200;
    Start(liquid);
    world.Step(3);
    const auto& manager = liquid->shaderControl.particleManager;
    const auto sorted = Read<KeyValuePair>(*manager.Sorted().buffer);
    const auto hashMap = Read<KeyValuePair>(*manager.HashMap().buffer);
    std::vector<int32_t> found(200, 0);
    // 200 live particles are sorted as 256 entries; the buffer beyond that is not part of the
    // sort.
    for (int32_t i = 0; i < 256; ++i) {
        const KeyValuePair entry = sorted[static_cast<size_t>(i)];
        // Keys ascend, and equal keys are ordered by particle index. With no ties left the order
        // is unique, which keeps the result free of thread timing.
        if (i > 0) {
            const KeyValuePair before = sorted[static_cast<size_t>(i) - 1];
            ASSERT_TRUE(before.key < entry.key ||
                        (before.key == entry.key && before.value < entry.value))
                << i;
        }
        if (i >= 200) {
            EXPECT_EQ(entry.key, 0xFFFFFFFFu);  // the padding sorts last
            // A padding key is far beyond the hash map's size, so it must not get to the lookup
            // below.
            continue;
        }
        ++found[entry.value];
        // The map's entry for a key holds where its run in the sorted list starts and, one past
        // the last, where it ends. Particles of one key at places 12 to 14 would give 12 and 15.
        const KeyValuePair run = hashMap[entry.key];
        EXPECT_TRUE(run.key <= static_cast<uint32_t>(i) && static_cast<uint32_t>(i) < run.value)
            << i;
    }
    // Each particle turns up exactly once, so the sort neither lost nor doubled one.
    EXPECT_EQ(found, std::vector<int32_t>(200, 1));
}

TEST_F(LiquidTest, WallOutlinesBecomeClosedLinesAndNoWallsBindOneUnusedLine) {
    const Vector2 a(0, 0), b(1, 0), c(0, 1), d(5, 5);
    const auto line = [](Vector2 from, Vector2 to) {
        return std::pair(Vector3(from.x, from.y, 0), Vector3(to.x, to.y, 0));
    };
    using Lines = std::vector<std::pair<Vector3, Vector3>>;
    // Each point ends a line that starts at the point before it, and the first one's starts at the
    // last, so an outline of n points gives n lines. A single point gives a line of no length, an
    // empty outline none: 2 + 1 + 0 = 3 in the second case. Without walls the buffer still holds
    // one zero line, and the count of 0 tells the kernels to skip it.
    const struct {
        std::vector<std::vector<Vector2>> polygons;
        bool absent;
        Lines lines;
        int32_t count;
    } cases[] = {
        {{{a, b, c}}, false, {line(c, a), line(a, b), line(b, c)}, 3},
        {{{a, b}, {d}, {}}, false, {line(b, a), line(a, b), line(d, d)}, 3},
        {{}, false, {line({}, {})}, 0},
        {{}, true, {line({}, {})}, 0},
    };
    for (const auto& testCase : cases) {
        auto liquid = NewLiquid();
        // An array that was never set and an empty one are separate cases, and both must start
        // without walls.
        if (!testCase.absent) {
            liquid->walls = engine::Array<LiquidSimulationComponent::Polygon>(
                static_cast<int32_t>(testCase.polygons.size()));
            for (size_t i = 0; i < testCase.polygons.size(); ++i)
                liquid->walls[static_cast<int32_t>(i)].points = engine::Array<Vector2>(
                    testCase.polygons[i].begin(), testCase.polygons[i].end());
        }
        Start(liquid);
        Lines lines;
        for (const Line& l : Read<Line>(*liquid->shaderControl.Walls().buffer))
            lines.emplace_back(l.p1, l.p2);
        EXPECT_EQ(lines, testCase.lines) << testCase.count;
        // The kernels go by this count, not by the buffer's size; the two differ when there are no
        // walls.
        EXPECT_EQ(liquid->shaderControl.Shader()->GetValue("c_wallCount").AsInt(), testCase.count);
    }
}

TEST_F(LiquidTest, NonZeroErrorCountersAreLoggedAsOneLineEachFrame) {
    engine::LogCapture log;
    auto liquid = NewLiquid();
    Start(liquid);
    world.Step(2);
    // The message after the check is evaluated only when it fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();  // the real kernels: no trouble

    auto troubled = NewLiquid();
    troubled->shaderControl.shader = engine::Object::Create<engine::ComputeShader>();
    troubled->shaderControl.shader->program = "LiquidTroubleProbe";
    Start(troubled);
    world.Step(2);
    // Only counters that are not zero are written, in index order and each followed by a space.
    // Two frames give two equal lines.
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"3 7 ", "3 7 "}));
}

TEST_F(LiquidTest, TheContainerMotionReachesTheParticlesOnlyWhenItChanges) {
    auto liquid = NewLiquid();
    // Twice the usual gravity, so the vectors checked below are told apart from the default: 2 *
    // -9.81 = -19.62.
    liquid->gravityScale = 2;
    Start(liquid);
    // Counts over everything recorded since the last clearing, so the number adds up from frame to
    // frame.
    const auto motionSteps = [&] {
        return CountOf(Dispatches(*liquid), "ApplyTransformatoinVelocity");
    };
    world.Step();
    EXPECT_EQ(motionSteps(), 0);  // at rest

    const engine::Ref<engine::Transform> container = player->GetTransform();
    for (int frame = 1; frame <= 3; ++frame) {
        // The same 0.1 each frame. Only the first frame changes the motion, from rest to moving;
        // in the next two it stays equal, so the total must remain 1.
        container->SetPosition({0.1f * static_cast<float>(frame), 0, 0});
        world.Step();
        EXPECT_EQ(motionSteps(), 1) << frame;  // its first moving frame only
    }
    // This points into the recorded list, so it is used up before the next frame adds to the list
    // or clearing empties it.
    const auto first =
        std::find_if(Dispatches(*liquid).begin(), Dispatches(*liquid).end(),
                     [](const auto& d) { return d.kernel == "ApplyTransformatoinVelocity"; });
    EXPECT_EQ(first->groups, Vector3Int(4, 1, 1));
    // The particles live in the container's own space: when it moves 0.1 to the right, they shift
    // 0.1 to the left in it. The vector checked next is the change in the container's motion, from
    // 0 to 0.1.
    EXPECT_TRUE(first->Matrix("transformation").GetPosition() == Vector3(-0.1f, 0, 0));
    EXPECT_TRUE(first->Vector("debugTranslate") == engine::Vector4(0.1f, 0, 0, 0));
    EXPECT_TRUE(first->Vector("gravity") == engine::Vector4(0, -19.62f, 0, 0));

    // Stopping is a change too; the container turned a quarter meanwhile sees gravity sideways.
    liquid->shaderControl.Shader()->ClearDispatches();
    // The position is left alone, so the container stops in the same frame in which it turns.
    container->SetRotation(engine::Quaternion::Euler(0, 0, 90));
    world.Step();
    ASSERT_EQ(motionSteps(), 1);
    const auto& stop =
        *std::find_if(Dispatches(*liquid).begin(), Dispatches(*liquid).end(),
                      [](const auto& d) { return d.kernel == "ApplyTransformatoinVelocity"; });
    // The motion goes from 0.1 back to 0, a change of -0.1.
    EXPECT_TRUE(stop.Vector("debugTranslate") == engine::Vector4(-0.1f, 0, 0, 0));
    // Seen from a container turned 90 degrees, the world's down is its own left, so the pull moves
    // from y to x.
    EXPECT_TRUE(stop.Vector("gravity") == engine::Vector4(-19.62f, 0, 0, 0))
        << stop.Vector("gravity").ToString();
    // The matrix undoes the container's turn: right, turned back by 90 degrees, points down.
    const Vector3 turned = stop.Matrix("transformation").MultiplyVector(Vector3::Right);
    EXPECT_TRUE(turned == Vector3(0, -1, 0)) << turned.ToString();
}
