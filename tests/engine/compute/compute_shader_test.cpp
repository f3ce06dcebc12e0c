/*
 * Runs small kernels written in C++ through the shader interface and reads their results back from
 * buffers and textures. The kernels are registered once as a program; a shader names that program,
 * binds buffers, textures and values, and Dispatch runs the kernel for every thread of every
 * group, spread over the worker threads. The tests change the number of workers to show that
 * results and errors do not depend on it. They also cover the recording of dispatches and the
 * errors for wrong bindings, sizes and nested calls.
 */
#include "engine/compute/compute_shader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/compute/compute_workers.h"
#include "engine/core/test_world.h"

using engine::ComputeBuffer;
using engine::ComputeContext;
using engine::ComputeShader;
using engine::Vector3Int;

namespace {

// Kernels look up their bindings by this id, while the tests bind by name; both lead to the same
// property.
int32_t Id(const char* name) { return ComputeShader::PropertyToID(name); }

// Out[i] = 3 i + 1 for every thread inside the buffer.
void WriteIds(const ComputeContext& c) {
    const auto out = c.Buffer<int32_t>(Id("Out"));
    c.ForEachThread([&](Vector3Int id) {
        // Groups run whole, so a dispatch can cover more threads than the buffer has elements, and
        // the view throws on an index past its end.
        if (id.x < out.Count()) out[id.x] = 3 * id.x + 1;
    });
}

// Every texel of the grid gets its coordinates; Counter[0] counts the threads.
void Grid(const ComputeContext& c) {
    const engine::TextureView result = c.Texture(Id("Result"));
    const auto counter = c.Buffer<int32_t>(Id("Counter"));
    c.ForEachThread([&](Vector3Int id) {
        // The third channel carries the number of groups along x, which lets a test see the
        // dispatch size from inside the kernel.
        result.At(id.x, id.y) = engine::Color(static_cast<float>(id.x), static_cast<float>(id.y),
                                              static_cast<float>(c.GroupCount().x), 1.0f);
        // Every thread adds to the same element, and groups may run on several workers at once; a
        // plain increment could lose counts.
        ComputeContext::AtomicAdd(counter[0], 1);
    });
}

// Out = f, i, v.x .. v.w, m(1, 2), unset
void Values(const ComputeContext& c) {
    const auto out = c.Buffer<float>(Id("Out"));
    const engine::Vector4 v = c.Vector(Id("v"));
    // The order here is the order the test expects in the buffer. The last entry reads a name that
    // was never set, which gives 0.
    const float values[] = {c.Float(Id("f")),
                            static_cast<float>(c.Int(Id("i"))),
                            v.x,
                            v.y,
                            v.z,
                            v.w,
                            c.Matrix(Id("m"))(1, 2),
                            c.Float(Id("never set"))};
    // A raw copy of eight floats without the view's index check, so the bound buffer must hold at
    // least eight elements.
    std::memcpy(out.begin(), values, sizeof(values));
}

// Writes its group's index, and fails in groups 3 and 5.
void Fails(const ComputeContext& c) {
    const auto out = c.Buffer<int32_t>(Id("Out"));
    // The group shape is 1 x 1 x 1, so id.x is also the index of the group.
    c.ForEachThread([&](Vector3Int id) {
        // Written before the throw, so that a failing group leaves its mark too.
        out[id.x] = 1;
        if (id.x == 3 || id.x == 5)
            throw engine::InvalidOperationException("bad group " + std::to_string(id.x));
    });
}

// Dispatches on the shader that runs it.
ComputeShader* g_running = nullptr;
// Uses the shader in g_running, which a test must set before it dispatches this kernel.
void Nested(const ComputeContext& c) { g_running->Dispatch(0, 1, 1, 1); }

// Runs during static initialisation, before any test. A kernel's place in the list is its index,
// and the tests use these numbers directly: WriteIds 0, Grid 1, Values 2, Fails 3, Nested 4. A new
// kernel therefore belongs at the end.
const bool kRegistered =
    engine::ComputeProgram::Register("ComputeTest", {{"WriteIds", {64, 1, 1}, WriteIds},
                                                     {"Grid", {8, 8, 1}, Grid},
                                                     {"Values", {1, 1, 1}, Values},
                                                     {"Fails", {1, 1, 1}, Fails},
                                                     {"Nested", {1, 1, 1}, Nested}});

/// A shader of the test program, with the worker threads put back afterwards.
class ComputeShaderTest : public ::testing::Test {
protected:
    ComputeShaderTest() {
        shader = engine::Object::Create<ComputeShader>();
        shader->program = "ComputeTest";
    }
    ~ComputeShaderTest() override {
        // The thread count is shared by the whole process, so a count set in one test would
        // otherwise carry over to the next.
        engine::ComputeWorkers::SetThreadCount(engine::ComputeWorkers::HardwareThreads());
    }

    // Declared before the shader, so that the engine is up before the constructor creates the
    // shader and goes down after the reference is released.
    engine::TestWorld world;
    engine::Ref<ComputeShader> shader;
};

}  // namespace

TEST_F(ComputeShaderTest, KernelsAreFoundByNameWithTheirGroupShapes) {
    ASSERT_TRUE(kRegistered);
    EXPECT_EQ(shader->FindKernel("Grid"), 1);
    EXPECT_EQ(shader->KernelName(0), "WriteIds");
    EXPECT_EQ(shader->GetKernelThreadGroupSizes(0), Vector3Int(64, 1, 1));
    EXPECT_EQ(shader->GetKernelThreadGroupSizes(1), Vector3Int(8, 8, 1));
    EXPECT_FALSE(shader->HasKernel("Nope"));
    try {
        (void)shader->FindKernel("Nope");
        FAIL() << "an unknown kernel was found";
    } catch (const engine::ArgumentException& error) {
        EXPECT_STREQ(error.what(), "Kernel 'Nope' not found.");
    }
    // The valid indices are 0 to 4, so 5 is the first one past the end.
    EXPECT_THROW(shader->Dispatch(5, 1, 1, 1), engine::ArgumentOutOfRangeException);
    // The program name is not checked when it is set; the error comes with the first use.
    shader->program = "missing";
    EXPECT_THROW((void)shader->FindKernel("Grid"), engine::InvalidOperationException);
    EXPECT_THROW(engine::ComputeProgram::Register("ComputeTest", {}), engine::ArgumentException);
    // 64 x 32 x 1 makes 2048 threads in one group, which is refused.
    EXPECT_THROW(engine::ComputeProgram::Register("Wide", {{"K", {64, 32, 1}, WriteIds}}),
                 engine::ArgumentException);
}

TEST_F(ComputeShaderTest, EveryThreadOfTheGridRunsOnceWhateverTheThreadCount) {
    // One worker runs without concurrency, and seven are more than the five groups of the first
    // dispatch.
    for (int32_t threads : {1, 2, 4, 7}) {
        engine::ComputeWorkers::SetThreadCount(threads);
        // Five groups of 64 threads fill 320 elements. The ten beyond them must keep their zeros:
        // element 319 holds 3 x 319 + 1 = 958, element 320 holds 0.
        auto out = std::make_shared<ComputeBuffer>(5 * 64 + 10, 4);
        shader->SetBuffer(0, "Out", out);
        shader->Dispatch(0, 5, 1, 1);
        std::vector<int32_t> values(static_cast<size_t>(out->Count()));
        out->GetData(std::span<int32_t>(values));
        for (int32_t i = 0; i < out->Count(); ++i)
            ASSERT_EQ(values[static_cast<size_t>(i)], i < 320 ? 3 * i + 1 : 0)
                << i << " with " << threads << " threads";

        // 24 x 16 texels are covered exactly by 3 x 2 groups of 8 x 8 threads, so the counter must
        // reach 384.
        auto texture = engine::Object::Create<engine::RenderTexture>(24, 16, 0);
        // Kernels may write only to a texture with random write enabled, and it must be created
        // before the dispatch.
        texture->SetEnableRandomWrite(true);
        texture->Create();
        auto counter = std::make_shared<ComputeBuffer>(1, 4);
        shader->SetTexture(1, "Result", texture);
        shader->SetBuffer(1, "Counter", counter);
        shader->Dispatch(1, 3, 2, 1);
        int32_t count = 0;
        counter->GetData(std::span<int32_t>(&count, 1));
        EXPECT_EQ(count, 24 * 16);
        EXPECT_EQ(texture->GetPixel(23, 15), engine::Color(23, 15, 3, 1));
        EXPECT_EQ(texture->GetPixel(5, 9), engine::Color(5, 9, 3, 1));
    }
}

TEST_F(ComputeShaderTest, ValuesSetByNameReachTheKernelAndEachDispatchIsRecorded) {
    auto out = std::make_shared<ComputeBuffer>(8, 4);
    shader->SetBuffer(2, "Out", out);
    engine::Matrix4x4 m = engine::Matrix4x4::Identity;
    m(1, 2) = 7.5f;
    shader->SetFloat("f", 0.25f);
    shader->SetInt("i", -3);
    shader->SetVector("v", {1, 2, 3, 4});
    shader->SetMatrix("m", m);
    shader->Dispatch(2, 1, 1, 1);  // not recording yet
    std::vector<float> values(8);
    out->GetData(std::span<float>(values));
    EXPECT_EQ(values, (std::vector<float>{0.25f, -3, 1, 2, 3, 4, 7.5f, 0}));
    EXPECT_TRUE(shader->Dispatches().empty());

    shader->SetRecording(true);
    shader->Dispatch(2, 1, 1, 1);
    shader->SetInt("i", 9);
    shader->SetFloat("f", 1.5f);
    // Kernel 0 has no buffer bound in this test. With zero groups it never runs, so nothing asks
    // for one.
    shader->Dispatch(0, 0, 1, 1);  // runs nothing, still recorded
    ASSERT_EQ(shader->Dispatches().size(), 2u);
    const engine::ComputeDispatch& first = shader->Dispatches()[0];
    const engine::ComputeDispatch& second = shader->Dispatches()[1];
    EXPECT_EQ(first.kernel, "Values");
    EXPECT_EQ(first.groups, Vector3Int(1, 1, 1));
    // Still -3 although "i" was set to 9 afterwards: a record keeps the values as they were at its
    // dispatch.
    EXPECT_EQ(first.Int("i"), -3);
    EXPECT_EQ(second.kernel, "WriteIds");
    EXPECT_EQ(second.groups, Vector3Int(0, 1, 1));
    EXPECT_EQ(second.Int("i"), 9);
    EXPECT_FLOAT_EQ(second.Float("f"), 1.5f);
    EXPECT_EQ(second.Matrix("m")(1, 2), 7.5f);
    EXPECT_FALSE(second.Value("never set").IsSet());
    std::vector<std::string> names;
    for (const auto& [name, value] : second.values) names.push_back(name);
    // Values are listed in the order they were first set. Setting "i" and "f" again changed them
    // in place, and the bound buffer is not among them.
    EXPECT_EQ(names, (std::vector<std::string>{"f", "i", "v", "m"}));
}

TEST_F(ComputeShaderTest, MisuseIsRefusedWithAClearError) {
    try {
        shader->Dispatch(0, 1, 1, 1);
        FAIL() << "a kernel ran without its buffer";
    } catch (const engine::InvalidOperationException& error) {
        EXPECT_STREQ(error.what(), "Kernel 'WriteIds' has no buffer bound as 'Out'.");
    }
    auto doubles = std::make_shared<ComputeBuffer>(4, 8);
    shader->SetBuffer(0, "Out", doubles);  // the kernel reads ints of 4 bytes
    EXPECT_THROW(shader->Dispatch(0, 1, 1, 1), engine::InvalidOperationException);
    EXPECT_THROW(shader->SetBuffer(0, "Out", nullptr), engine::ArgumentNullException);
    EXPECT_THROW(shader->Dispatch(0, -1, 1, 1), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(shader->Dispatch(0, 1, 65536, 1), engine::ArgumentOutOfRangeException);

    auto plain = engine::Object::Create<engine::RenderTexture>(8, 8, 0);
    // A texture without random write is refused when it is bound. One that has it but was not
    // created is accepted here and refused only by the dispatch.
    EXPECT_THROW(shader->SetTexture(1, "Result", plain), engine::ArgumentException);
    plain->SetEnableRandomWrite(true);
    shader->SetTexture(1, "Result", plain);
    shader->SetBuffer(1, "Counter", std::make_shared<ComputeBuffer>(1, 4));
    EXPECT_THROW(shader->Dispatch(1, 1, 1, 1), engine::InvalidOperationException);  // not created

    g_running = shader.Get();
    shader->SetBuffer(0, "Out", std::make_shared<ComputeBuffer>(64, 4));
    // The kernel dispatches on the shader that is running it. The inner call is refused, and its
    // error passes out through the outer one.
    EXPECT_THROW(shader->Dispatch(4, 1, 1, 1), engine::InvalidOperationException);
    shader->Dispatch(0, 1, 1, 1);  // the shader is free again
}

// Eight groups of one thread run, and groups 3 and 5 throw. The caller gets the error of the
// lowest group, 3, even when four workers could reach group 5 first. The buffer then shows a 1
// from all eight, so an error does not stop the remaining groups.
TEST_F(ComputeShaderTest, AKernelErrorPassesOutAfterEveryGroupRan) {
    for (int32_t threads : {1, 4}) {
        engine::ComputeWorkers::SetThreadCount(threads);
        auto out = std::make_shared<ComputeBuffer>(8, 4);
        shader->SetBuffer(3, "Out", out);
        try {
            shader->Dispatch(3, 8, 1, 1);
            FAIL() << "the kernel's error was lost";
        } catch (const engine::InvalidOperationException& error) {
            EXPECT_STREQ(error.what(), "bad group 3") << threads << " threads";
        }
        std::vector<int32_t> values(8);
        out->GetData(std::span<int32_t>(values));
        EXPECT_EQ(values, std::vector<int32_t>(8, 1)) << threads << " threads";
    }
}

TEST(ComputeWorkers, TheThreadCountIsAtLeastOne) {
    EXPECT_GE(engine::ComputeWorkers::ThreadCount(), 1);
    // Zero is refused with an exception, not raised to one.
    EXPECT_THROW(engine::ComputeWorkers::SetThreadCount(0), engine::ArgumentOutOfRangeException);
}
