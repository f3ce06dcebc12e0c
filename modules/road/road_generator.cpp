/*
 * Builds a road by chaining piece instances: a running pose starts at the generator's own pose,
 * and each placed piece moves it on to that piece's end. EnsureRoad reads the end points of the
 * templates first, because IteratePose needs them to join one piece to the next. Start and outside
 * callers may both ask for the build, and the first one does it. The static curve functions at the
 * end work apart from the built road and describe a piece as a single cubic segment between two
 * end poses.
 */
#include "modules/road/road_generator.h"

#include <string>

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "modules/road/road_tracker.h"

REFLECT_DEFINE(RoadGeneratorComponent::ComponentRef)
REFLECT_DEFINE(RoadGeneratorComponent::Item)
LEVEL_COMPONENT_DEFINE(RoadGeneratorComponent)

using engine::Pose;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

namespace {

/// The shared scratch curve of SampleBezier.
BezierPath3D& RoadSampleScratch() {
    // One path serves every call, which avoids a new point list per sample. UpdateBezier clears
    // the points and sets both modes, so nothing carries over, but two calls must not overlap.
    static BezierPath3D path;
    return path;
}

}  // namespace

// ---- Templates ---------------------------------------------------------------------------------

Ref<RoadGeneratorComponent::IRoadPiece> RoadGeneratorComponent::FindRoadPiece(
    const Ref<engine::Component>& component) {
    if (!component) return {};
    // The component itself wins over others on its object, so a template that refers directly to
    // its road piece gets exactly that one.
    if (auto piece = component.As<IRoadPiece>()) return piece;
    return component->GetGameObject()->GetComponent<IRoadPiece>();
}

bool RoadGeneratorComponent::ComponentRef::Init(float) {
    if (!res) return false;
    _roadPiece = FindRoadPiece(res);
    if (_roadPiece) {
        // For a Line3DRoadPiece this also initialises the template's line, since its
        // GetLocalEndPoint calls EnsureInit.
        _start = _roadPiece->GetLocalEndPoint(0);
        _end = _roadPiece->GetLocalEndPoint(1);
        return true;
    }
    const Ref<engine::MeshFilter> filter =
        res->GetGameObject()->GetComponentInChildren<engine::MeshFilter>(true);
    if (!filter || !filter->SharedMesh()) return false;
    const engine::Bounds& bounds = filter->SharedMesh()->Bounds();
    // Only z is measured: a centre of 1 and a size of 4 put the start at z = -1 and the end at z =
    // 3, both with x and y at 0. The start looks back so that it faces out of the piece, as the
    // end does.
    const float centre = bounds.center.z, size = bounds.Size().z;
    _start = Pose({0.0f, 0.0f, centre - size / 2.0f}, Quaternion::LookRotation(Vector3::Back));
    _end = Pose({0.0f, 0.0f, centre + size / 2.0f}, Quaternion::LookRotation(Vector3::Forward));
    return true;
}

std::string RoadGeneratorComponent::ComponentRef::ToString() const {
    return res ? res->ToString() : std::string();
}

// ---- Building ----------------------------------------------------------------------------------

void RoadGeneratorComponent::Data::Start(const InitArgs& initData) {
    EnsureRoad(initData.player);
    // Extensions start here and not in EnsureRoad, so when a road element has the road built early
    // they still wait for the generator's own Start.
    for (int32_t i = 0; i < items.LengthOrZero(); ++i)
        if (auto* extension = dynamic_cast<IComponentExtension*>(items[i].instance.Get()))
            extension->Start(initData);
}

bool RoadGeneratorComponent::Data::InitReferences() {
    // Templates after the first failure are not read either, so they also keep their default end
    // points.
    for (int32_t i = 0; i < prefabReferences.LengthOrZero(); ++i)
        if (!Init(prefabReferences[i])) return false;
    return true;
}

void RoadGeneratorComponent::Data::EnsureRoad(const Ref<LevelPlayer>& player) {
    if (_started) return;
    const Ref<engine::Transform> parent = player->GetTransform();
    _fakeRoot = engine::GameObject::Create("road temp")->GetTransform();
    // The root only carries the generator's pose for children. The pieces hang from the player's
    // transform, which is why `next` below begins at `position` and `rotation` in that same space.
    _fakeRoot->SetParent(parent, false);
    _fakeRoot->SetLocalPosition(position);
    _fakeRoot->SetLocalRotation(rotation);
    // Set before the build, so a further call returns at once, even after an item has thrown part
    // way through.
    _started = true;
    (void)InitReferences();  // a failed template keeps zero end points; the build goes on
    Pose next(position, rotation);
    for (int32_t i = 0; i < items.LengthOrZero(); ++i) PlaceItem(i, player, next);
}

void RoadGeneratorComponent::Data::PlaceItem(int32_t index, const Ref<LevelPlayer>& player,
                                             Pose& next) {
    Item& item = items[index];
    // Checked before the lookup, so that bad content is reported with the item and template
    // numbers.
    if (item.id < 0 || item.id >= prefabReferences.LengthOrZero())
        throw engine::ArgumentException(
            "Road item " + std::to_string(index) + " names piece template " +
            std::to_string(item.id) + ", but the road has " +
            std::to_string(prefabReferences.LengthOrZero()) + " templates.");
    const ComponentRef& reference = prefabReferences[item.id];
    if (!reference.res)
        throw engine::ArgumentException("Road item " + std::to_string(index) + ": piece template " +
                                        std::to_string(item.id) + " is missing.");
    item.instance =
        engine::Instantiate(reference.res, player->GetTransform(), false).As<engine::Component>();
    // Placing comes before flipping because PlacePiece reads the local scale: a negative z would
    // mirror the end points too, and move both this piece and `next`.
    PlacePiece(item.instance, reference._start, reference._end, next);
    if (item.flipZ) FlipItem(item.instance->GetTransform());
}

void RoadGeneratorComponent::Data::PlacePiece(const Ref<engine::Component>& piece,
                                              const Pose& start, const Pose& end, Pose& nextPose) {
    const Ref<engine::Transform> transform = piece->GetTransform();
    // The end points come from the template unscaled, so the instance's scale is handed over to
    // stretch them.
    const Pose pose = IteratePose(transform->LocalScale(), start, end, nextPose);
    transform->SetLocalPosition(pose.position);
    transform->SetLocalRotation(pose.rotation);
}

Pose RoadGeneratorComponent::Data::IteratePose(const Vector3& componentScale, const Pose& start,
                                               const Pose& end, Pose& nextPose) {
    // The start faces out of the piece, against the travel direction, so it is reversed before it
    // is matched with `nextPose`. `r` is the turn that lines the two up.
    const Quaternion r = nextPose.rotation * Quaternion::Inverse(Reverse(start.rotation));
    // Example with scale 1 and no rotation: a start at z = -2 and an end at z = 2, with `nextPose`
    // at 0, give an origin of 2 and a next position of 4. The origin must be worked out before
    // `nextPose` is overwritten.
    const Vector3 origin = nextPose.position + r * -Vector3::Scale(componentScale, start.position);
    nextPose.position = origin + r * Vector3::Scale(componentScale, end.position);
    nextPose.rotation = r * end.rotation;
    return {origin, r};
}

Quaternion RoadGeneratorComponent::Data::Reverse(const Quaternion& q) {
    return Quaternion::LookRotation(-(q * Vector3::Forward), q * Vector3::Up);
}

void RoadGeneratorComponent::Data::FlipItem(const Ref<engine::Transform>& transform) {
    Vector3 scale = transform->LocalScale();
    scale.z = -scale.z;
    transform->SetLocalScale(scale);
}

engine::Any RoadGeneratorComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                      const engine::Any& input) {
    if (index == 0) return Boxed();
    // Each request makes a new RoadTracker. shared_from_this needs this data to be owned by a
    // shared_ptr already.
    if (index == 1) return RoadTracker(std::static_pointer_cast<Data>(shared_from_this()));
    return {};
}

// ---- The piece curve ---------------------------------------------------------------------------

void RoadGeneratorComponent::UpdateBezier(BezierPath3D& bezier, const Pose& startPoint,
                                          const Pose& endPoint, float cubicness) {
    ExposedList<BezierPath3D::Point>& points = bezier.Points();
    points.ClearFast();
    // End points 10 apart with a cubicness of 0.3 give handles 3 long; 0 puts both handles on
    // their points.
    const float length = Vector3::Distance(endPoint.position, startPoint.position) * cubicness;
    BezierPath3D::Point first;
    first.position = startPoint.position;
    // The start pose looks out of the piece, so its back direction leads into the curve. The end
    // pose looks along the travel direction, so its handle is subtracted instead.
    first.rightControl = startPoint.position + (startPoint.rotation * Vector3::Back) * length;
    // The start looks against the travel direction, so its roll has the opposite sign to the same
    // tilt at the end, and is negated.
    first.normalOffset = -startPoint.rotation.EulerAngles().z;
    points.Add(first);
    BezierPath3D::Point last;
    last.position = endPoint.position;
    last.leftControl = endPoint.position - (endPoint.rotation * Vector3::Forward) * length;
    last.normalOffset = endPoint.rotation.EulerAngles().z;
    points.Add(last);
    bezier.controlMode = BezierPath3D::ControlMode::Free;
    bezier.normalAlgorithm = BezierPath3D::NormalAlgorithmType::TangentAlgorithm;
}

Pose RoadGeneratorComponent::SampleBezier(const Pose& start, const Pose& end, float cubicness,
                                          float percentage) {
    BezierPath3D& path = RoadSampleScratch();
    UpdateBezier(path, start, end, cubicness);
    // Two points make one segment, so `percentage` is used directly as the parameter of segment 0.
    return {path.Evaluate(0, percentage),
            Quaternion::LookRotation(path.EvaluateDerivative(0, percentage),
                                     path.EvaluateNormal(0, percentage))};
}
