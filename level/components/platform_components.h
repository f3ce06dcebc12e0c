// Platforms: level components shaped by outline polygons, drawn through a polygon visualizer and
// given physics by a work mode: fixed colliders on the level's static physics root, a dynamic or
// kinematic 2D body of their own, or visuals only. A polygon platform may smooth its corners; a
// Bezier platform samples its outline from a path. An outline component draws a second skin of
// another platform's polygons at its own skin scale.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/asset_reference.h"
#include "engine/core/array.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/physics2d/physics_material2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/element_reference.h"
#include "foundation/geometry/bezier_path3d.h"
#include "level/components/component_support.h"
#include "level/components/polygon_model.h"
#include "level/runtime/base_component.h"

class Level;

enum class PlatformWorkMode : int32_t { Fixed = 0, Dynamic = 1, Kinematic = 2, Visual = 3 };
REFLECT_ENUM(PlatformWorkMode, Fixed, Dynamic, Kinematic, Visual)

/// A platform as other components see it.
class IPlatformComponentData {
public:
    virtual ~IPlatformComponentData() = default;
    /// The shape, in the platform's own space.
    virtual engine::Array<Polygon>& GetPolygons() = 0;
    /// The platform's visual object; none before it started.
    virtual engine::Ref<engine::Transform> Transform() const = 0;
    /// The platform's own body; none in the modes without one.
    virtual engine::Ref<engine::Rigidbody2D> Rigidbody() const = 0;
};

/// A reference to a polygon visualizer asset.
struct AssetReferencePolygonVisualizer : engine::AssetReference {
    /// The loaded asset as a polygon visualizer; none otherwise.
    engine::Ref<IPolygonVisualizer> LoadedAsset() const { return Asset().As<IPolygonVisualizer>(); }
    REFLECT_STRUCT(AssetReferencePolygonVisualizer, SERIALIZED_PROTECTED(_assetKey))
};

/// What every platform shares; the kinds below add their shape.
class PlatformComponentData : public BaseComponent,
                              public IParent,
                              public IChild,
                              public IRotationOwner,
                              public IResourceOwner,
                              public IPlatformComponentData {
public:
    /// The renderer of a platform drawn by no visualizer: its bare object.
    class DummyRenderer : public IPolygonRenderer {
    public:
        explicit DummyRenderer(engine::Ref<engine::Transform> tr) : tr(std::move(tr)) {}
        engine::Ref<engine::Transform> tr;
        engine::Ref<engine::Transform> Transform() const override { return tr; }
        void SetColor(const engine::Color& color) override {}
    };

    bool disableOnStart = false;
    int32_t visualsIndex = 0;
    AssetReferencePolygonVisualizer polygonVisualizer;
    engine::Ref<engine::PhysicsMaterial2D> physicsMaterial;
    engine::CollisionDetectionMode2D collisionDetectionMode =
        engine::CollisionDetectionMode2D::Discrete;
    float mass = 0.0f;
    float drag = 0.0f;
    float gravityScale = 1.0f;
    engine::RigidbodyConstraints2D bodyConstrainst = engine::RigidbodyConstraints2D::None;
    engine::Color color = engine::Color::White;
    int32_t subdivisionCount = 12;
    int32_t layer = 0;
    ElementReference parent;

    PlatformWorkMode Mode() const { return static_cast<PlatformWorkMode>(_mode); }
    void SetMode(PlatformWorkMode mode) { _mode = static_cast<int32_t>(mode); }

    /// Draws the shape, then gives it physics by the mode.
    void Start(const InitArgs& initData) override;
    /// 0 answers the body; 1 and 2 make it dynamic or kinematic; 3 and 4 show or hide the
    /// visual; 5 moves the body to a 3D vector's x and y; 6 tints the visual with a colour; 7
    /// answers the visual's transform; -1024 the component. Body inputs without a body are
    /// logged and ignored.
    engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                            const engine::Any& input) override;
    /// The visual through the platform's visualizer, or a bare object without one.
    void SetupRenderer(const InitArgs& initData);
    /// The body and colliders of the mode.
    void SetupPhysics(const InitArgs& initData);
    /// The visualizer's renderer of the shape under `parentTransform`; none without a visualizer.
    std::shared_ptr<IPolygonRenderer> CreateRenderer(
        const engine::Ref<Level>& level, const engine::Ref<engine::Transform>& parentTransform,
        const engine::Vector3& offset, const engine::Quaternion& rotation, bool final);
    /// The own visualizer when it names an asset, else the level's decoration set's
    /// `visualsIndex`; none without either.
    engine::Ref<IPolygonVisualizer> GetVisualizer(const engine::Ref<Level>& level) const;

    engine::Ref<engine::Transform> Transform() const override {
        return _renderer ? _renderer->Transform() : engine::Ref<engine::Transform>();
    }
    ElementReference Parent() const override { return parent; }
    engine::Quaternion Rotation() const override { return _rotation; }
    void SetRotation(const engine::Quaternion& value) override { _rotation = value; }
    int32_t ResourceCount() const override { return polygonVisualizer.RuntimeKeyIsValid() ? 1 : 0; }
    engine::AssetReference& GetResource(int32_t index) override { return polygonVisualizer; }
    engine::Ref<engine::Rigidbody2D> Rigidbody() const override { return _rb; }
    const std::shared_ptr<IPolygonRenderer>& Renderer() const { return _renderer; }

protected:
    int32_t _mode = static_cast<int32_t>(PlatformWorkMode::Fixed);
    engine::Quaternion _rotation = engine::Quaternion::Identity;

private:
    [[nodiscard]] bool HasBody(int32_t index) const;

    engine::Ref<engine::Rigidbody2D> _rb;
    std::shared_ptr<IPolygonRenderer> _renderer;
};

/// The definition base of the platform kinds.
template <class Definition>
class BasePlatformComponent : public ComponentDefinition<Definition> {
public:
    using DummyRenderer = PlatformComponentData::DummyRenderer;
    class Data : public PlatformComponentData {};
};

/// A platform of authored polygons, their corners smoothed when `subdivisionCount` is 2 or more.
class PolygonComponent : public BasePlatformComponent<PolygonComponent> {
public:
    class Data : public BasePlatformComponent::Data {
    public:
        /// One cached subdivision: the last result and the data it belongs to.
        struct PolygonRasterizer {
            engine::Array<Polygon> _polygons;
            const void* _owner = nullptr;
        };

        engine::Array<Polygon> polygons;
        float cubicness = 0.3f;

        Data() { subdivisionCount = 1; }
        ~Data() override;
        /// The authored polygons for a `subdivisionCount` below 2, else their subdivision (cached
        /// for the last platform that asked).
        engine::Array<Polygon>& GetPolygons() override;

        LEVEL_COMPONENT(PolygonComponent, BaseComponent, SERIALIZED(_mode), disableOnStart,
                        visualsIndex, polygonVisualizer, physicsMaterial, collisionDetectionMode,
                        mass, drag, gravityScale, bodyConstrainst, color, subdivisionCount, layer,
                        parent, SERIALIZED(_rotation), polygons, cubicness)

    private:
        static PolygonRasterizer& Rasterizer();
    };
};

/// A platform whose outline is sampled along a Bezier path.
class BezierPlatformComponent : public BasePlatformComponent<BezierPlatformComponent> {
public:
    class Data : public BasePlatformComponent::Data {
    public:
        std::shared_ptr<BezierPath3D> bezierData = std::make_shared<BezierPath3D>();

        Data() { subdivisionCount = 6; }
        /// One polygon of the path's samples, every 1 / `subdivisionCount` of a segment (no
        /// corners without a path).
        engine::Array<Polygon>& GetPolygons() override;

        LEVEL_COMPONENT(BezierPlatformComponent, BaseComponent, SERIALIZED(_mode), disableOnStart,
                        visualsIndex, polygonVisualizer, physicsMaterial, collisionDetectionMode,
                        mass, drag, gravityScale, bodyConstrainst, color, subdivisionCount, layer,
                        parent, SERIALIZED(_rotation), bezierData)

    private:
        engine::Array<Polygon> _sampled;
    };
};

/// A second skin of a platform's polygons, drawn one physics step after the start under the
/// platform's visual. Output 0 is asked for the platform.
class PlatformOutlineComponent : public ComponentDefinition<PlatformOutlineComponent> {
public:
    class Data : public LinkedComponent, public IResourceOwner {
    public:
        engine::Color color = engine::Color::White;
        AssetReferencePolygonVisualizer polygonVisualizer;
        float zOffset = -0.02f;
        float skinScale = 1.0f;

        void Start(const InitArgs& initData) override;
        /// 1 answers the platform's body; any other input tints the outline with a colour.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        /// Tints every renderer when `c` differs from the current colour.
        void SetColor(const engine::Color& c);
        int32_t ResourceCount() const override { return 1; }
        engine::AssetReference& GetResource(int32_t index) override { return polygonVisualizer; }
        const std::vector<std::shared_ptr<IPolygonRenderer>>& Renderers() const {
            return _renderers;
        }

        LEVEL_COMPONENT(PlatformOutlineComponent, BaseComponent, color, SERIALIZED(_connections),
                        polygonVisualizer, zOffset, skinScale)

    private:
        void Draw(bool complete, engine::Any data);

        std::vector<float> _backupScales;
        std::vector<std::shared_ptr<IPolygonRenderer>> _renderers;
        engine::Ref<LevelPlayer> _player;
        engine::Color _currentColor;
        std::shared_ptr<IPlatformComponentData> _platform;
    };
};
