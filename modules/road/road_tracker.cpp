/*
 * Walks a cursor along a road while holding one Bezier curve, that of the current piece, and
 * rewrites the same curve object when another piece is entered. Piece changes go through
 * JumpToItem, which checks the index, rebuilds the curve and makes a new cursor on it. The walking
 * methods loop: they move the cursor and, when the piece runs out, carry the leftover into the
 * neighbouring piece. RoadElementData turns an authored address into a generator and has its road
 * built before the tracker looks up a piece.
 */
#include "modules/road/road_tracker.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/base/errors.h"
#include "engine/core/game_object.h"

REFLECT_DEFINE(RoadElementData)

using engine::Pose;
using engine::Quaternion;
using engine::Vector3;

RoadTracker::RoadTracker(std::shared_ptr<RoadGeneratorComponent::Data> generator)
    : roadGenerator(std::move(generator)), _bezierPath(std::make_shared<BezierPath3D>()) {
    _bezierPath->closed = false;
    _bezierPath->normalAlgorithm = BezierPath3D::NormalAlgorithmType::TangentAlgorithm;
    // An open curve needs two points to have a segment. These two give the cursor something to
    // stand on until the first piece writes its shape, and also when the road is empty and
    // SwitchToNextItem does nothing.
    _bezierPath->Points().Add({});
    _bezierPath->Points().Add({});
    _enumerator.emplace(*_bezierPath, 0.0f);
    (void)SwitchToNextItem();
}

RoadTracker::RoadTracker(std::shared_ptr<RoadGeneratorComponent::Data> generator,
                         int32_t pieceIndex, float piecePercentage)
    : RoadTracker(std::move(generator)) {
    SetLocation(pieceIndex, piecePercentage);
}

void RoadTracker::Update(const std::shared_ptr<RoadGeneratorComponent::Data>& generator,
                         int32_t pieceIndex, float piecePercentage) {
    if (!_bezierPath) {
        *this = RoadTracker(generator);
    } else if (generator != roadGenerator) {
        roadGenerator = generator;
        // Forgetting the piece keeps JumpToItem from returning early with the old road's curve
        // when both roads use the same index.
        _currentItem = -1;
    }
    SetLocation(pieceIndex, piecePercentage);
}

void RoadTracker::SetLocation(int32_t pieceIndex, float piecePercentage) {
    JumpToItem(pieceIndex);
    // Read after the jump, because entering a piece rewrites the curve. With 5 points, 0.625 gives
    // p = 2.5, so segment 2 at progress 0.5; 1.0 gives p = 4, which becomes segment 3 at progress
    // 1.
    const int32_t count = _bezierPath->Points().Count();
    const float p = static_cast<float>(count - 1) * piecePercentage;
    int32_t index = static_cast<int32_t>(std::floor(p));
    float progress = p - static_cast<float>(index);
    // The very end of an open curve is the end of its last segment: there is no segment past it.
    if (index >= count - 1) {
        index = count - 2;
        progress = 1.0f;
    }
    _enumerator.emplace(*_bezierPath, 0.0f, index, progress);
}

void RoadTracker::JumpToItem(int32_t index) {
    if (index == _currentItem) return;
    if (!roadGenerator) engine::ThrowNullReference();
    const int32_t count = roadGenerator->items.LengthOrZero();
    // The check comes before _currentItem changes, so a refused index leaves piece, curve and
    // cursor as they were.
    if (index < 0 || index >= count)
        throw engine::ArgumentOutOfRangeException("There is no road piece " +
                                                  std::to_string(index) + " (the road has " +
                                                  std::to_string(count) + ").");
    _currentItem = index;
    RebuildCurve();
    _enumerator.emplace(*_bezierPath, 0.0f);
    (void)_enumerator->MoveForward(0.0f);
}

void RoadTracker::RebuildCurve() {
    const RoadGeneratorComponent::Item& item = roadGenerator->items[_currentItem];
    if (const auto piece = RoadGeneratorComponent::FindRoadPiece(item.instance)) {
        piece->UpdateBezier(*_bezierPath, 0, 1);
        return;
    }
    const RoadGeneratorComponent::ComponentRef& reference =
        roadGenerator->prefabReferences[item.id];
    const Vector3 scale = reference.res->GetTransform()->LocalScale();
    const engine::Ref<engine::Transform> placed = item.instance->GetTransform();
    const Pose world(placed->Position(), placed->Rotation());
    // Only the position takes the template's scale; the placed instance's pose then carries the
    // result into the world. With scale (2, 1, 1), a local (3, 0, 4) becomes (6, 0, 4) before it
    // is turned and moved.
    const auto place = [&](const Pose& local) {
        return Pose(Vector3::Scale(scale, local.position), local.rotation).GetTransformedBy(world);
    };
    RoadGeneratorComponent::UpdateBezier(*_bezierPath, place(reference._start),
                                         place(reference._end), roadGenerator->defaultCubicness);
}

bool RoadTracker::SwitchToNextItem() {
    if (!roadGenerator || _currentItem + 1 >= roadGenerator->items.LengthOrZero()) return false;
    JumpToItem(_currentItem + 1);
    return true;
}

bool RoadTracker::SwitchToPreviousItem() {
    // Covers both the first piece and -1, the state before a piece was entered. On success the
    // cursor stands at the start of the previous piece, not at its end.
    if (_currentItem <= 0) return false;
    JumpToItem(_currentItem - 1);
    return true;
}

bool RoadTracker::MoveForward(float amount) {
    for (;;) {
        if (_enumerator->MoveForward(amount)) return true;
        // Read before the switch, which replaces the cursor. If 10 is asked and 4 remain here, the
        // next round walks 6 in the following piece.
        amount = _enumerator->Leftover();
        if (!SwitchToNextItem()) return false;
    }
}

bool RoadTracker::MoveForwardSmallAmount(float amount) {
    for (;;) {
        if (_enumerator->MoveBezierBySmallAmount(amount)) return true;
        amount = _enumerator->Leftover();
        if (!SwitchToNextItem()) return false;
    }
}

bool RoadTracker::MoveBackwardSmallAmount(float amount) {
    for (;;) {
        if (_enumerator->MoveBezierBySmallAmount(-amount)) return true;
        if (_currentItem <= 0) return false;
        amount = _enumerator->Leftover();
        JumpToItem(_currentItem - 1);
        // JumpToItem leaves the cursor at the piece's start, where a backward step would run out
        // at once, so it is moved close to the end of the last segment: segment 3 for 5 points.
        _enumerator->SetCurrentProgress(_bezierPath->Points().Count() - 2, 0.99f);
    }
}

Pose RoadTracker::Current() const {
    return {_enumerator->CurrentPoint(), Quaternion::LookRotation(_enumerator->CurrentDirection(),
                                                                  _enumerator->CurrentNormal())};
}

float RoadTracker::CurrentPercentage() const {
    const BezierPath3D::SegmentInfo at = _enumerator->Current();
    // Reverses the split made in SetLocation: segment 2 at progress 0.5 on 5 points gives 2.5 / 4
    // = 0.625.
    return (static_cast<float>(at.index) + at.progress) /
           static_cast<float>(_bezierPath->Points().Count() - 1);
}

Pose RoadTracker::TransformPose(const Pose& pose, const Pose& parentPose,
                                const Vector3& parentScl) {
    const Quaternion inverse = Quaternion::Inverse(parentPose.rotation);
    // The scale applies before the parent's position is taken off: (3, 0, 0) scaled by (2, 1, 1),
    // with an unrotated parent at (1, 0, 0), gives (5, 0, 0).
    return {inverse * (Vector3::Scale(pose.position, parentScl) - parentPose.position),
            inverse * pose.rotation};
}

void RoadElementData::UpdateTracker(const BaseComponent::InitArgs& initArgs,
                                    RoadTracker& tracker) const {
    if (!initArgs.components) engine::ThrowNullReference();
    const auto generator = std::dynamic_pointer_cast<RoadGeneratorComponent::Data>(
        initArgs.components->At(roadGenerator));
    if (!generator)
        throw engine::InvalidCastException("The component " + std::to_string(roadGenerator.id) +
                                           " is not a road generator.");
    // Must precede Update, which looks the piece up in the generator's items and throws when it is
    // not there.
    generator->EnsureRoad(initArgs.player);
    tracker.Update(generator, pieceIndex, percentage);
}

RoadTracker RoadElementData::CreateTracker(const BaseComponent::InitArgs& initArgs) const {
    // Starting without a curve makes Update build a new one, so the result shares none with
    // another tracker.
    RoadTracker tracker;
    UpdateTracker(initArgs, tracker);
    return tracker;
}
