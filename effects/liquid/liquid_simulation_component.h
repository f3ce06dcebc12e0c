// LiquidSimulationComponent: a 2D particle liquid inside a rectangle of the level. The liquid's
// compute program (liquid_kernels.cpp) moves the particles, sorts them into a spatial hash, works
// out densities, pressure and viscosity, bounces them off the authored wall outlines and draws
// them into a float colour map that a quad under the component's parent shows. This side owns
// the settings, the buffers' first contents, the fixed step of each displayed frame, the
// tracking of the container's own motion and the order of the kernels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/compute/compute_buffer.h"
#include "engine/compute/compute_shader.h"
#include "engine/core/array.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_texture.h"
#include "foundation/containers/element_reference.h"
#include "foundation/containers/exposed_list.h"
#include "level/runtime/base_component.h"

class LiquidSimulationComponent : public ComponentDefinition<LiquidSimulationComponent> {
public:
    /// A size in texels.
    struct Int2 {
        int32_t x = 0;
        int32_t y = 0;
        REFLECT_STRUCT(LiquidSimulationComponent::Int2, x, y)
    };
    /// A wall outline in the liquid's plane; its last point joins its first.
    struct Polygon {
        engine::Array<engine::Vector2> points;
        REFLECT_STRUCT(LiquidSimulationComponent::Polygon, points)
    };

    // Element layouts of the kernels' buffers: packed 32-bit fields in this order.
    struct Particle {
        engine::Vector2 position;
        engine::Vector3 color;
        engine::Vector2 velocity;
        engine::Vector2 force;
        engine::Vector3 nextColor;
        float pressure = 0.0f;
        float density = 0.0f;
    };
    struct KeyValuePair {
        uint32_t key = 0;
        uint32_t value = 0;
    };
    struct Line {
        engine::Vector3 p1;
        engine::Vector3 p2;
    };

    template <class T>
    class BufferWrapper;
    class RendererModule;
    class ShaderControl;
    class Data;

    /// The smallest power of two that is at least `count`, and at least 64; a count above 2^30
    /// is an argument-out-of-range error.
    static int32_t GetMinCapacityForCount(int32_t count);
    /// The colour's channels as (r, g, b, a).
    static engine::Vector4 ToVector(const engine::Color& color);
};

static_assert(sizeof(LiquidSimulationComponent::Particle) == 56 &&
              offsetof(LiquidSimulationComponent::Particle, color) == 8 &&
              offsetof(LiquidSimulationComponent::Particle, velocity) == 20 &&
              offsetof(LiquidSimulationComponent::Particle, force) == 28 &&
              offsetof(LiquidSimulationComponent::Particle, nextColor) == 36 &&
              offsetof(LiquidSimulationComponent::Particle, pressure) == 48 &&
              offsetof(LiquidSimulationComponent::Particle, density) == 52);
static_assert(sizeof(LiquidSimulationComponent::KeyValuePair) == 8);
static_assert(sizeof(LiquidSimulationComponent::Line) == 24 &&
              offsetof(LiquidSimulationComponent::Line, p2) == 12);

/// A kernel buffer paired with the list it is filled from or read back into.
template <class T>
class LiquidSimulationComponent::BufferWrapper {
public:
    std::shared_ptr<engine::ComputeBuffer> buffer;
    /// None for a buffer made without a list.
    std::shared_ptr<ExposedList<T>> list;

    /// A buffer of `count` elements, no list.
    void InitializeGarbage(int32_t count) {
        buffer = std::make_shared<engine::ComputeBuffer>(count, static_cast<int32_t>(sizeof(T)));
        list = nullptr;
    }
    /// Keeps `values` and uploads them into a new buffer of their count.
    void Initialize(std::shared_ptr<ExposedList<T>> values) {
        list = std::move(values);
        buffer =
            std::make_shared<engine::ComputeBuffer>(list->Count(), static_cast<int32_t>(sizeof(T)));
        ListToBuffer();
    }
    /// Uploads the list's count of elements.
    void ListToBuffer() { buffer->SetData(Items(), 0, 0, List().Count()); }
    /// Downloads the list's count of elements into the list.
    void BufferToList() { BufferToList(0, List().Count()); }
    /// Downloads elements `start` to `start + count - 1` into the same places of the list.
    void BufferToList(int32_t start, int32_t count) {
        buffer->GetData(std::span<T>(List().array.Data(), List().array.LengthOrZero()), start,
                        start, count);
    }

private:
    ExposedList<T>& List() const {
        if (!list) engine::ThrowNullReference();
        return *list;
    }
    std::span<const T> Items() const {
        return {List().array.Data(), static_cast<size_t>(List().array.LengthOrZero())};
    }
};

/// The quad that shows the colour map.
class LiquidSimulationComponent::RendererModule {
public:
    engine::Ref<engine::Material> material;

    /// Makes the "liquid renderer" object under `parent` (local pose kept) at local `position`
    /// and scale (size.x, size.y, 1), showing `texture` as the main texture of its own copy of
    /// `material`; NullReferenceException without a material.
    void Initialize(const engine::Vector2& size, const engine::Vector3& position,
                    const engine::Ref<engine::Transform>& parent,
                    const engine::Ref<engine::RenderTexture>& texture);
    /// A unit quad in the xy plane around the origin, uvs from (0, 0) to (1, 1).
    static engine::Ref<engine::Mesh> GenerateQuad();

    const engine::Ref<engine::Transform>& Transform() const { return _tr; }
    const engine::Ref<engine::MeshRenderer>& Renderer() const { return _renderer; }
    const engine::Ref<engine::MeshFilter>& Filter() const { return _filter; }

    REFLECT_STRUCT(LiquidSimulationComponent::RendererModule, material, PRIVATE(_renderer),
                   PRIVATE(_filter), PRIVATE(_tr))

private:
    engine::Ref<engine::MeshRenderer> _renderer;
    engine::Ref<engine::MeshFilter> _filter;
    engine::Ref<engine::Transform> _tr;
};

/// Drives the liquid's compute program: makes its buffers and colour map, sets its values and
/// dispatches its kernels in order each frame.
class LiquidSimulationComponent::ShaderControl {
public:
    /// The particle buffers and counts.
    class ParticleManager {
    public:
        int32_t Capacity() const { return _particleCapacity; }
        /// The particles simulated: the first `initialParticleCount`, at most the capacity.
        int32_t ParticleCount() const { return _particleCount; }

        /// Sizes the buffers for the data's capacity and uploads its first particles.
        void Initialize(Data& data);
        /// Fills the whole capacity with particles at rest in the middle 60 percent of the area.
        void InitializeRandomParticles(Data& data);
        /// The first colour of a particle at `x`: (-0.9, 0.3, 1) from 0 rightwards, else
        /// (0.9, 0.9, 0).
        static engine::Vector3 InitialColor(float x);

        const BufferWrapper<Particle>& Particles() const { return _particles; }
        const BufferWrapper<KeyValuePair>& HashMap() const { return _hashMap; }
        const BufferWrapper<KeyValuePair>& Sorted() const { return _sorted; }

    private:
        int32_t _particleCapacity = 0;
        int32_t _particleCount = 0;
        BufferWrapper<Particle> _particles;
        BufferWrapper<KeyValuePair> _hashMap;
        BufferWrapper<KeyValuePair> _sorted;
    };

    /// The compute shader asset; the liquid runs a copy of it.
    engine::Ref<engine::ComputeShader> shader;
    /// Runs the pressure-only force kernel.
    bool basicMode = false;
    ParticleManager particleManager;

    /// Copies the shader, finds its kernels, makes the colour map, the error, wall and particle
    /// buffers and sets the first values, gravity seen from `rotation` among them.
    void Initialize(Data& data, const engine::Quaternion& rotation);
    /// Finds kernel `name` and remembers it among the kernels that every binding reaches.
    int32_t InitializeKernel(const std::string& name);
    /// Binds to every kernel found.
    void SetBuffer(const std::string& name, const std::shared_ptr<engine::ComputeBuffer>& buffer);
    void SetTexture(const std::string& name, const engine::Ref<engine::RenderTexture>& texture);
    template <class T>
    void InitializeEmptyBuffer(BufferWrapper<T>& wrapper, const std::string& name, int32_t count) {
        wrapper.InitializeGarbage(count);
        SetBuffer(name, wrapper.buffer);
    }
    /// Sets "deltaTime" to `dt` and "time" to the frames so far x `dt`.
    void UpdateDeltaTime(float dt);
    /// Hands a change of the container's motion to the particles.
    void HandleMovement(const Data& data, const engine::Matrix4x4& transformation,
                        const engine::Quaternion& rotation, const engine::Vector3& debugTranslate);
    /// One frame of the kernels over `updateCount` particles (a power of two, at least 64),
    /// then the error counters are read back and logged when any is set.
    void Update(const Data& data, int32_t updateCount);
    /// The merge passes of a bitonic sort of the first `count` hash entries.
    void BitonicSortGpu(int32_t count);

    const engine::Ref<engine::RenderTexture>& ColorMap() const { return _colorMap; }
    /// The copy of `shader` that the liquid runs; none before Initialize.
    const engine::Ref<engine::ComputeShader>& Shader() const { return _shader; }
    const BufferWrapper<Line>& Walls() const { return _walls; }
    const BufferWrapper<int32_t>& Errors() const { return _errors; }

    REFLECT_STRUCT(LiquidSimulationComponent::ShaderControl, shader, basicMode)

private:
    void InitErrors();
    void InitWalls(const Data& data);
    void SetGravity(const Data& data, const engine::Quaternion& rotation);
    void LogErrors();

    engine::Ref<engine::ComputeShader> _shader;
    engine::Ref<engine::RenderTexture> _colorMap;
    BufferWrapper<Line> _walls;
    BufferWrapper<int32_t> _errors;
    int32_t k_moveParticles = 0;
    int32_t k_clearMaps = 0;
    int32_t k_clearBuffers = 0;
    int32_t k_bitonicSortMerge = 0;
    int32_t k_hashKeys = 0;
    int32_t k_calculateForces = 0;
    int32_t k_calculateForcesBasic = 0;
    int32_t k_calculateDensities = 0;
    int32_t k_applyTransformationVelocity = 0;
    int32_t k_drawParticles = 0;
    std::vector<int32_t> _kernels;
    int32_t v_deltaTime = 0;
    int32_t v_time = 0;
    int32_t v_particleCount = 0;
    int32_t v_calculateCount = 0;
    int32_t v_gravity = 0;
};

/// The liquid's settings and its run-time state.
class LiquidSimulationComponent::Data : public BaseComponent, public IChild {
public:
    /// World size of one colour-map texel.
    float textureScale = 0.04f;
    Int2 simulationResolution{128, 128};
    /// Particles interact within twice this radius.
    float particleRadius = 0.2f;
    float wallCollisionEnergyLoss = 0.5f;
    float viscosityConstant = 0.018f;
    float pressureConstant = 20.0f;
    float fluidReferenceDensity = 20.0f;
    float safeWallRadius = 0.005f;
    float colorExchangeConstant = 1.0f;
    float metaballAlphaCutoff = 2.0f;
    /// Multiplies the 2D physics gravity.
    float gravityScale = 1.0f;
    float drag = 0.99f;
    /// Multiplies the fixed step of a displayed frame.
    float timeScale = 1.0f;
    int32_t maxParticleCount = 2048;
    int32_t initialParticleCount = 256;
    engine::Array<Polygon> walls;

private:
    RendererModule _rendererModule;

public:
    ShaderControl shaderControl;

    /// Starts the liquid: its kernels and buffers, its quad, and a routine on the level's frame
    /// action manager that runs Update every tick.
    void Start(const InitArgs& initData) override;
    /// One simulation frame; `time` (the routine's running time) is not used.
    void Update(float time);
    /// Sets the nine float constants of the settings on `shader`.
    void SetConstants(engine::ComputeShader& shader) const;

    /// textureScale x simulationResolution, in world units.
    engine::Vector2 PhysicalSize() const;
    /// timeScale over the display's refresh rate (60 when the display does not tell).
    float DeltaTime() const;
    /// The world pose of the quad.
    engine::Pose CurrentPose() const;
    ElementReference Parent() const override { return _parent; }
    const RendererModule& Renderer() const { return _rendererModule; }
    RendererModule& Renderer() { return _rendererModule; }

    LEVEL_COMPONENT(LiquidSimulationComponent, BaseComponent, textureScale, simulationResolution,
                    particleRadius, wallCollisionEnergyLoss, viscosityConstant, pressureConstant,
                    fluidReferenceDensity, safeWallRadius, colorExchangeConstant,
                    metaballAlphaCutoff, gravityScale, drag, timeScale, maxParticleCount,
                    initialParticleCount, walls, SERIALIZED(_rendererModule), shaderControl,
                    SERIALIZED(_previousPose), SERIALIZED(_previousVelocity), SERIALIZED(_parent))

private:
    engine::Pose _previousPose = engine::Pose::Identity;
    engine::Pose _previousVelocity = engine::Pose::Identity;
    ElementReference _parent;
};
