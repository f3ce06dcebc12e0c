/*
 * Runs the liquid's compute program: sets up its own copy with a colour map and buffers, then
 * dispatches the kernels frame by frame. Initialize comes first, and inside it the kernels are
 * found before anything is bound, because a binding reaches just the kernels gathered so far. In a
 * frame UpdateDeltaTime sets the step, HandleMovement runs if the container's motion changed, and
 * Update then takes the particles from clearing to drawing and reads the error counters back.
 * Dispatch sizes rest on particle counts rounded up to a power of two.
 */
#include <string>

#include "effects/liquid/liquid_simulation_component.h"
#include "engine/assets/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics2d/physics2d.h"

namespace {

constexpr int32_t kErrorCount = 10;
constexpr int32_t kThreadsPerGroup = 64;
constexpr int32_t kTexelsPerGroupSide = 8;

// The error line, built again each time one is logged.
std::string& ErrorLine() {
    // One string serves every liquid, so its text lasts just until the next LogErrors call, which
    // clears it before use.
    static std::string line;
    return line;
}

}  // namespace

using ShaderControl = LiquidSimulationComponent::ShaderControl;

void ShaderControl::Initialize(Data& data, const engine::Quaternion& rotation) {
    _shader = engine::Instantiate(shader);
    // Without this a second Initialize would go on binding to kernel indices found in the earlier
    // copy.
    _kernels.clear();
    k_clearMaps = InitializeKernel("ClearMaps");
    k_clearBuffers = InitializeKernel("ClearBuffers");
    k_moveParticles = InitializeKernel("MoveParticles");
    k_bitonicSortMerge = InitializeKernel("BitonicSortMerge");
    k_hashKeys = InitializeKernel("HashKeys");
    k_calculateForces = InitializeKernel("CalculateForces");
    k_calculateForcesBasic = InitializeKernel("CalculateForcesBasic");
    k_calculateDensities = InitializeKernel("CalculateDensities");
    k_applyTransformationVelocity = InitializeKernel("ApplyTransformatoinVelocity");
    k_drawParticles = InitializeKernel("DrawParticles");
    v_gravity = engine::ComputeShader::PropertyToID("gravity");
    v_deltaTime = engine::ComputeShader::PropertyToID("deltaTime");
    v_time = engine::ComputeShader::PropertyToID("time");
    v_particleCount = engine::ComputeShader::PropertyToID("particleCount");
    v_calculateCount = engine::ComputeShader::PropertyToID("calculateCount");

    // The starting particle colours include a component of -0.9, which a float format can hold and
    // a 0-to-1 format cannot.
    _colorMap = engine::Object::Create<engine::RenderTexture>(
        data.simulationResolution.x, data.simulationResolution.y, 24,
        engine::RenderTextureFormat::ARGBFloat);
    _colorMap->SetEnableRandomWrite(true);
    _colorMap->Create();
    SetTexture("ColorMap", _colorMap);
    InitErrors();
    InitWalls(data);
    // This calls back into SetBuffer through data.shaderControl, so the shader and the kernel list
    // must be ready by now.
    particleManager.Initialize(data);
    _shader->SetFloat("textureScale", data.textureScale);
    SetGravity(data, rotation);
    UpdateDeltaTime(data.DeltaTime());
    // The frame update does not repeat this, so later changes to these settings do not reach the
    // running shader, unlike the time step.
    data.SetConstants(*_shader);
}

int32_t ShaderControl::InitializeKernel(const std::string& name) {
    const int32_t kernel = _shader->FindKernel(name);
    _kernels.push_back(kernel);
    return kernel;
}

void ShaderControl::SetBuffer(const std::string& name,
                              const std::shared_ptr<engine::ComputeBuffer>& buffer) {
    for (int32_t kernel : _kernels) _shader->SetBuffer(kernel, name, buffer);
}

void ShaderControl::SetTexture(const std::string& name,
                               const engine::Ref<engine::RenderTexture>& texture) {
    for (int32_t kernel : _kernels) _shader->SetTexture(kernel, name, texture);
}

void ShaderControl::InitErrors() {
    auto errors = std::make_shared<ExposedList<int32_t>>(kErrorCount);
    // The buffer's length and each readback follow the list's count, not its capacity, so the
    // count has to be raised to 10 here.
    errors->SetCount(kErrorCount);
    _errors.Initialize(std::move(errors));
    SetBuffer("Errors", _errors.buffer);
}

void ShaderControl::InitWalls(const Data& data) {
    auto lines = std::make_shared<ExposedList<Line>>();
    for (int32_t w = 0; w < data.walls.LengthOrZero(); ++w) {
        const engine::Array<engine::Vector2>& points = data.walls[w].points;
        const int32_t m = points.LengthOrZero();
        for (int32_t i = 0; i < m; ++i) {
            // The closing edge comes first: with 4 points, i = 0 gives (0 + 4 - 1) % 4 = 3, a line
            // from point 3 to point 0. Adding m keeps the index from going negative.
            const engine::Vector2 from = points[(i + m - 1) % m];
            const engine::Vector2 to = points[i];
            lines->Add({{from.x, from.y, 0.0f}, {to.x, to.y, 0.0f}});
        }
    }
    // Taken before the filler line is added, so the kernels are told 0 when there are no walls.
    const int32_t wallCount = lines->Count();
    // A buffer cannot be empty: without walls the kernels get one unused line.
    if (wallCount == 0) lines->Add(Line{});
    _walls.Initialize(std::move(lines));
    SetBuffer("Walls", _walls.buffer);
    _shader->SetInt("c_wallCount", wallCount);
}

void ShaderControl::SetGravity(const Data& data, const engine::Quaternion& rotation) {
    const engine::Vector2 gravity = engine::Physics2D::Gravity();
    // Gravity is turned into the container's frame. With the container turned 90 degrees
    // counterclockwise, a world gravity of (0, -9.81) becomes (-9.81, 0).
    const engine::Vector3 local =
        engine::Quaternion::Inverse(rotation) * engine::Vector3(gravity.x, gravity.y, 0.0f);
    _shader->SetVector(v_gravity, engine::Vector4(local * data.gravityScale));
}

void ShaderControl::UpdateDeltaTime(float dt) {
    _shader->SetFloat(v_deltaTime, dt);
    // Time is a product, not a running sum, so a new dt rescales the whole past: frame 600 gives
    // 10 at 1/60 but 5 at 1/120.
    _shader->SetFloat(v_time, static_cast<float>(engine::Time::FrameCount()) * dt);
}

void ShaderControl::HandleMovement(const Data& data, const engine::Matrix4x4& transformation,
                                   const engine::Quaternion& rotation,
                                   const engine::Vector3& debugTranslate) {
    _shader->SetMatrix("transformation", transformation);
    _shader->SetVector("debugTranslate", engine::Vector4(debugTranslate));
    SetGravity(data, rotation);
    const int32_t count = GetMinCapacityForCount(particleManager.ParticleCount());
    _shader->Dispatch(k_applyTransformationVelocity, count / kThreadsPerGroup, 1, 1);
}

void ShaderControl::Update(const Data& data, int32_t updateCount) {
    const int32_t groups = updateCount / kThreadsPerGroup;
    // Integer division: 128 texels make 16 groups. A side has to be a multiple of 8 for the groups
    // to cover it fully.
    const int32_t texelGroupsX = _colorMap->Width() / kTexelsPerGroupSide;
    const int32_t texelGroupsY = _colorMap->Height() / kTexelsPerGroupSide;
    // The kernels get both the live count and the rounded one: 300 live particles come with an
    // updateCount of 512, which makes 8 groups of 64.
    _shader->SetInt(v_particleCount, particleManager.ParticleCount());
    _shader->SetInt(v_calculateCount, updateCount);
    _shader->Dispatch(k_clearMaps, texelGroupsX, texelGroupsY, 1);
    _shader->Dispatch(k_clearBuffers, groups, 1, 1);
    _shader->Dispatch(k_moveParticles, groups, 1, 1);
    // The sort follows the move and precedes the hash, density and force kernels. They all work on
    // shared buffers, so each step builds on what the earlier ones left there.
    BitonicSortGpu(updateCount);
    _shader->Dispatch(k_hashKeys, groups, 1, 1);
    _shader->Dispatch(k_calculateDensities, groups, 1, 1);
    _shader->Dispatch(basicMode ? k_calculateForcesBasic : k_calculateForces, groups, 1, 1);
    _shader->Dispatch(k_drawParticles, texelGroupsX, texelGroupsY, 1);
    _errors.BufferToList();
    LogErrors();
}

void ShaderControl::BitonicSortGpu(int32_t count) {
    // pass1 doubles up to count / 2, and for each value pass2 halves from pass1 down to 1. A count
    // of 64 takes 1 + 2 + ... + 6 = 21 dispatches, and 2048 takes 66. The count must be a power of
    // two, as this sorting network requires.
    for (int32_t pass1 = 1; pass1 < count; pass1 *= 2) {
        for (int32_t pass2 = pass1; pass2 >= 1; pass2 /= 2) {
            _shader->SetInt("sortPass1", pass1);
            _shader->SetInt("sortPass2", pass2);
            _shader->Dispatch(k_bitonicSortMerge, count / kThreadsPerGroup, 1, 1);
        }
    }
}

void ShaderControl::LogErrors() {
    const ExposedList<int32_t>& errors = *_errors.list;
    std::string& line = ErrorLine();
    line.clear();
    for (int32_t i = 0; i < errors.Count(); ++i) {
        // Zero counters are dropped without a placeholder, so counters 0, 3, 0, 5 log as "3 5" and
        // the line does not tell which slots were set.
        if (errors.array[i] == 0) continue;
        line += std::to_string(errors.array[i]);
        line += ' ';
    }
    if (!line.empty()) engine::Debug::Log(line);
}
