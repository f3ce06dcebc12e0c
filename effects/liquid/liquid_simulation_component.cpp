/*
 * Holds the liquid's set-up and its frame step on the CPU side. Data::Start prepares the compute
 * side first, because the quad shows the colour map made there, and then hooks Data::Update into
 * the level's action manager. Each Update advances one fixed step, compares the quad's motion with
 * that of the frame before, passes a change on to the particles and runs the kernels. The particle
 * area is centred on the origin and measures textureScale times the resolution, which is also the
 * quad's scale.
 */
#include "effects/liquid/liquid_simulation_component.h"

#include <bit>

#include "engine/core/delegate.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/screen.h"
#include "engine/physics2d/physics2d.h"
#include "level/runtime/level_player.h"

REFLECT_DEFINE(LiquidSimulationComponent::Int2)
REFLECT_DEFINE(LiquidSimulationComponent::Polygon)
REFLECT_DEFINE(LiquidSimulationComponent::RendererModule)
REFLECT_DEFINE(LiquidSimulationComponent::ShaderControl)
LEVEL_COMPONENT_DEFINE(LiquidSimulationComponent)

namespace {

constexpr int32_t kMinCapacity = 64;
constexpr int32_t kMaxCapacity = 1 << 30;
// The refresh rate taken when the display does not tell its own.
constexpr int32_t kDefaultRefreshRate = 60;
// Particles start in this share of the area around its centre.
constexpr float kInitialSpread = 0.3f;

}  // namespace

int32_t LiquidSimulationComponent::GetMinCapacityForCount(int32_t count) {
    // The next power of two after 2^30 does not fit in int32_t, so larger counts are refused
    // before rounding.
    if (count > kMaxCapacity) engine::ThrowArgumentOutOfRange("count");
    // Zero and negative counts end here too, which keeps a negative value from turning into a huge
    // unsigned one below. Beyond 64 the count is rounded up: 65 gives 128, and 128 stays 128.
    if (count <= kMinCapacity) return kMinCapacity;
    return static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(count)));
}

engine::Vector4 LiquidSimulationComponent::ToVector(const engine::Color& color) {
    return {color.r, color.g, color.b, color.a};
}

// Renderer module.

void LiquidSimulationComponent::RendererModule::Initialize(
    const engine::Vector2& size, const engine::Vector3& position,
    const engine::Ref<engine::Transform>& parent,
    const engine::Ref<engine::RenderTexture>& texture) {
    const engine::Ref<engine::GameObject> object = engine::GameObject::Create("liquid renderer");
    _renderer = object->AddComponent<engine::MeshRenderer>();
    _renderer->SetSharedMaterial(material);
    // The texture goes on this renderer's own material, so the shared asset stays unchanged and
    // several liquids can each show their own map.
    const engine::Ref<engine::Material> own = _renderer->Material();
    if (!own) engine::ThrowNullReference();
    own->SetMainTexture(texture);
    _filter = object->AddComponent<engine::MeshFilter>();
    _filter->SetSharedMesh(GenerateQuad());
    _tr = object->GetTransform();
    // The parent is set before the local scale and position, which are then read in the parent's
    // space. No local rotation is set, so the quad turns with its parent.
    _tr->SetParent(parent, false);
    _tr->SetLocalScale({size.x, size.y, 1.0f});
    _tr->SetLocalPosition(position);
}

engine::Ref<engine::Mesh> LiquidSimulationComponent::RendererModule::GenerateQuad() {
    const engine::Vector3 vertices[] = {
        {-0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}};
    const engine::Vector2 uvs[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Both triangles share the diagonal from corner 0 to corner 2 and run the same way round, so
    // they face the same side. Reversing just one would turn half the quad away.
    const int32_t triangles[] = {0, 1, 2, 0, 2, 3};
    engine::Ref<engine::Mesh> mesh = engine::Object::Create<engine::Mesh>();
    mesh->SetVertices(vertices);
    mesh->SetUVs(0, uvs);
    mesh->SetTriangles(triangles, 0);
    return mesh;
}

// Particles.

engine::Vector3 LiquidSimulationComponent::ShaderControl::ParticleManager::InitialColor(float x) {
    return x >= 0.0f ? engine::Vector3(-0.9f, 0.3f, 1.0f) : engine::Vector3(0.9f, 0.9f, 0.0f);
}

void LiquidSimulationComponent::ShaderControl::ParticleManager::Initialize(Data& data) {
    // The limit is the rounded capacity rather than maxParticleCount itself: a maximum of 100
    // gives room for 128, and an initial count of 500 is then cut to 128.
    _particleCapacity = GetMinCapacityForCount(data.maxParticleCount);
    // A live count past the buffers would run the kernels outside them.
    _particleCount = std::clamp(data.initialParticleCount, 0, _particleCapacity);
    ShaderControl& control = data.shaderControl;
    // These two buffers get no contents from this side, so kernels have to write their entries
    // before reading them.
    control.InitializeEmptyBuffer(_hashMap, "HashMap", 2 * _particleCapacity);
    control.InitializeEmptyBuffer(_sorted, "Sorted", _particleCapacity);
    InitializeRandomParticles(data);
    control.SetBuffer("Particles", _particles.buffer);
}

void LiquidSimulationComponent::ShaderControl::ParticleManager::InitializeRandomParticles(
    Data& data) {
    const engine::Vector2 size = data.PhysicalSize();
    auto particles = std::make_shared<ExposedList<Particle>>(_particleCapacity);
    // The whole capacity is filled, not just the live particles: the buffer takes its length from
    // the list, and dispatches cover a rounded count that can go past the live ones.
    for (int32_t i = 0; i < _particleCapacity; ++i) {
        Particle particle;
        // With the default width of 5.12 this gives x from -1.536 to 1.536.
        particle.position.x =
            engine::Random::Range(-kInitialSpread * size.x, kInitialSpread * size.x);
        particle.position.y =
            engine::Random::Range(-kInitialSpread * size.y, kInitialSpread * size.y);
        particle.color = InitialColor(particle.position.x);
        particle.nextColor = particle.color;
        particles->Add(particle);
    }
    _particles.Initialize(std::move(particles));
}

// Component.

engine::Vector2 LiquidSimulationComponent::Data::PhysicalSize() const {
    return {textureScale * static_cast<float>(simulationResolution.x),
            textureScale * static_cast<float>(simulationResolution.y)};
}

float LiquidSimulationComponent::Data::DeltaTime() const {
    const int32_t rate = engine::Screen::RefreshRate();
    // The step comes from the display's rate, not from measured time, so slow frames slow the
    // liquid down instead of lengthening its step. A timeScale of 2 at 60 Hz gives 1/30; the
    // fallback rate avoids a division by zero.
    return timeScale / static_cast<float>(rate > 0 ? rate : kDefaultRefreshRate);
}

engine::Pose LiquidSimulationComponent::Data::CurrentPose() const {
    // The transform exists only once the renderer module is initialized, so this must not be
    // called earlier.
    const engine::Ref<engine::Transform>& tr = _rendererModule.Transform();
    return {tr->Position(), tr->Rotation()};
}

void LiquidSimulationComponent::Data::SetConstants(engine::ComputeShader& shader) const {
    shader.SetFloat("particleRadius", particleRadius);
    shader.SetFloat("c_pressureConstant", pressureConstant);
    shader.SetFloat("c_fluidReferenceDensity", fluidReferenceDensity);
    shader.SetFloat("c_viscosityConstant", viscosityConstant);
    shader.SetFloat("c_wallCollisionEnergyLoss", wallCollisionEnergyLoss);
    shader.SetFloat("c_safeWallRadius", safeWallRadius);
    shader.SetFloat("c_colorExchangeConstant", colorExchangeConstant);
    shader.SetFloat("c_drag", drag);
    shader.SetFloat("c_metaballAlphaCutoff", metaballAlphaCutoff);
}

void LiquidSimulationComponent::Data::Start(const InitArgs& initData) {
    // The parent's rotation stands in for the quad's, which does not exist yet.
    shaderControl.Initialize(*this, initData.parentTr->Rotation());
    _rendererModule.Initialize(PhysicalSize(), position, initData.parentTr,
                               shaderControl.ColorMap());
    const auto self = std::static_pointer_cast<Data>(shared_from_this());
    initData.player->ActionManager().DoRoutine(
        ::ActionManager::RoutineStep::BindWeak(self, &Data::Update));
    // Taken once the quad is in place, so the first Update measures motion from here and not from
    // the identity pose, which would look like a sudden jump.
    _previousPose = CurrentPose();
}

void LiquidSimulationComponent::Data::Update(float time) {
    const float dt = DeltaTime();
    shaderControl.UpdateDeltaTime(dt);
    const int32_t count = GetMinCapacityForCount(shaderControl.particleManager.ParticleCount());
    const engine::Pose pose = CurrentPose();
    // Motion is the change since the last frame: the position difference, and the rotation that
    // leads from the previous orientation to the present one.
    const engine::Pose motion(pose.position - _previousPose.position,
                              pose.rotation * engine::Quaternion::Inverse(_previousPose.rotation));
    // Steady motion needs no correction; just a change in it, such as starting, stopping or
    // turning, is felt by the liquid.
    if (motion != _previousVelocity) {
        // The old motion is combined with the inverse of the new one, so the liquid lags behind
        // its container. Starting from rest with a move of 0.1 along x gives a shift of -0.1;
        // stopping again gives +0.1.
        const engine::Matrix4x4 transformation =
            engine::Matrix4x4::TRS(_previousVelocity.position, _previousVelocity.rotation,
                                   engine::Vector3::One) *
            engine::Matrix4x4::TRS(motion.position, motion.rotation, engine::Vector3::One)
                .Inverse();
        shaderControl.HandleMovement(*this, transformation, pose.rotation,
                                     motion.position - _previousVelocity.position);
        // Stored after the call above, which still needs the old motion.
        _previousVelocity = motion;
    }
    // Updated every frame, even when the motion is unchanged; otherwise the next difference would
    // span several frames.
    _previousPose = pose;
    shaderControl.Update(*this, count);
}
