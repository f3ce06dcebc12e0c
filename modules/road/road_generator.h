// A road laid out of authored pieces: each item is an instance of one of a few piece templates,
// placed so that it starts where the previous one ends. Forward is +z, up +y, right +x. A piece
// has end points: point 0 is its start, facing out of the piece against the travel direction;
// point 1 its end, facing out along it. Road elements call EnsureRoad before they use the road,
// so it exists whatever order the components start in.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/array.h"
#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "engine/math/geometry.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "foundation/geometry/bezier_path3d.h"
#include "level/runtime/base_component.h"

class RoadGeneratorComponent : public ComponentDefinition<RoadGeneratorComponent> {
public:
    /// The shape of a piece, told by a behaviour of its template.
    class IRoadPiece {
    public:
        virtual ~IRoadPiece() = default;
        virtual int32_t EndPointCount() const = 0;
        /// End point `index` in the piece's local space.
        virtual engine::Pose GetLocalEndPoint(int32_t index) const = 0;
        /// Writes the piece's centre line between two end points, in world space, into `path`.
        virtual void UpdateBezier(BezierPath3D& path, int32_t endpoint1,
                                  int32_t endpoint2) const = 0;
        /// The pose at the fraction `percentage` of the piece placed at `pose`.
        virtual engine::Pose SampleFromPose(float percentage, const engine::Pose& pose,
                                            int32_t endpoint1, int32_t endpoint2) const = 0;
    };

    /// A piece template and its end points in its local space.
    struct ComponentRef {
        engine::Ref<engine::Component> res;
        engine::Pose _start;
        engine::Pose _end;
        engine::Ref<IRoadPiece> _roadPiece;

        const engine::Pose& StartPose() const { return _start; }
        const engine::Pose& EndPose() const { return _end; }
        /// Reads the end points: from the template's road-piece behaviour, else from the z extent
        /// of its first mesh. False for a missing template or one with neither.
        [[nodiscard]] bool Init(float unused = 0.0f);
        std::string ToString() const;

        REFLECT_STRUCT(RoadGeneratorComponent::ComponentRef, res)
    };

    /// One piece of the road.
    struct Item {
        /// Index into the generator's templates.
        int32_t id = 0;
        /// Mirror the piece along its local z.
        bool flipZ = false;
        /// The built piece: the instance's counterpart of the template's `res`.
        engine::Ref<engine::Component> instance;

        REFLECT_STRUCT(RoadGeneratorComponent::Item, id, flipZ)
    };

    class Data : public BaseComponent, public IRotationOwner, public IParent {
    public:
        engine::Array<ComponentRef> prefabReferences;
        engine::Quaternion rotation = engine::Quaternion::Identity;
        engine::Array<Item> items;
        /// Control-handle length factor of pieces without a road-piece behaviour.
        float defaultCubicness = 0.3f;

        /// Builds the road, then starts the extension behaviours of its pieces.
        void Start(const InitArgs& initData) override;
        /// Builds the road once; later calls return at once. An item whose template is missing
        /// or whose id names no template raises ArgumentException.
        void EnsureRoad(const engine::Ref<LevelPlayer>& player);
        /// 0 answers the component, 1 a new RoadTracker at the road's start; others none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        engine::Quaternion Rotation() const override { return rotation; }
        void SetRotation(const engine::Quaternion& value) override { rotation = value; }
        /// The "road temp" object: children of the generator go under it.
        engine::Ref<engine::Transform> Transform() const override { return _fakeRoot; }
        bool IsBuilt() const { return _started; }

        /// Reads every template's end points, stopping at the first that fails.
        [[nodiscard]] bool InitReferences();
        [[nodiscard]] bool Init(ComponentRef& reference) { return reference.Init(0.0f); }
        /// Places `piece` so that its start lies on `nextPose`, which advances to its end.
        void PlacePiece(const engine::Ref<engine::Component>& piece, const engine::Pose& start,
                        const engine::Pose& end, engine::Pose& nextPose);
        /// The pose of a piece of scale `componentScale` whose start lies on `nextPose`;
        /// `nextPose` advances to its end.
        static engine::Pose IteratePose(const engine::Vector3& componentScale,
                                        const engine::Pose& start, const engine::Pose& end,
                                        engine::Pose& nextPose);
        /// `q` turned by 180 degrees about its own up axis.
        static engine::Quaternion Reverse(const engine::Quaternion& q);
        /// Mirrors `transform` along its local z.
        static void FlipItem(const engine::Ref<engine::Transform>& transform);

        LEVEL_COMPONENT(RoadGeneratorComponent, BaseComponent, prefabReferences, rotation, items,
                        defaultCubicness)

    private:
        void PlaceItem(int32_t index, const engine::Ref<LevelPlayer>& player, engine::Pose& next);

        bool _started = false;
        engine::Ref<engine::Transform> _fakeRoot;
    };

    /// The two-point curve of a piece from `startPoint` to `endPoint` (end points facing out of
    /// the piece), with handles `cubicness` times the distance between them.
    static void UpdateBezier(BezierPath3D& bezier, const engine::Pose& startPoint,
                             const engine::Pose& endPoint, float cubicness);
    /// The pose at `percentage` of that curve, facing along it.
    static engine::Pose SampleBezier(const engine::Pose& start, const engine::Pose& end,
                                     float cubicness, float percentage);
    /// The road-piece behaviour of `component`: itself, or the first on its object.
    static engine::Ref<IRoadPiece> FindRoadPiece(const engine::Ref<engine::Component>& component);
};
