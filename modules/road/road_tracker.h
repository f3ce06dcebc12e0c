// A place on a built road that walks it by distance, forward and backward, across piece
// boundaries: what is left over at the end of one piece carries into the next, and a step
// back past a piece's start goes on in the previous piece. It keeps the curve of its current
// piece only and rebuilds it when it enters another. A copy shares the curve with its original,
// so each user makes its own tracker.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/math/geometry.h"
#include "foundation/containers/element_reference.h"
#include "foundation/geometry/bezier_path3d.h"
#include "level/runtime/base_component.h"
#include "modules/road/road_generator.h"

class RoadTracker {
public:
    /// The road; none means the tracker is not valid.
    std::shared_ptr<RoadGeneratorComponent::Data> roadGenerator;

    /// A tracker on no road.
    RoadTracker() = default;
    /// A tracker at the start of the first piece of `roadGenerator` (cursor armed).
    explicit RoadTracker(std::shared_ptr<RoadGeneratorComponent::Data> roadGenerator);
    /// A tracker at `piecePercentage` of piece `pieceIndex`; its first move only arms it.
    RoadTracker(std::shared_ptr<RoadGeneratorComponent::Data> roadGenerator, int32_t pieceIndex,
                float piecePercentage);

    /// Moves to the place on `generator`; another generator than the tracker's rebuilds the
    /// curve even for the same piece.
    void Update(const std::shared_ptr<RoadGeneratorComponent::Data>& generator, int32_t pieceIndex,
                float piecePercentage);
    /// Enters piece `pieceIndex` and puts a new, unarmed cursor at `piecePercentage` of it.
    void SetLocation(int32_t pieceIndex, float piecePercentage);
    /// Enters piece `index` with an armed cursor at its start; nothing when it is the current
    /// piece. An index outside the road is an ArgumentOutOfRangeException.
    void JumpToItem(int32_t index);
    /// Enters the next piece; false on the last.
    [[nodiscard]] bool SwitchToNextItem();
    /// Enters the previous piece; false on the first.
    [[nodiscard]] bool SwitchToPreviousItem();

    /// Walks forward by arc length `amount`, carrying over into later pieces; false, at the
    /// road's end, when the road ran out.
    bool MoveForward(float amount);
    /// Walks forward by the local speed of the curve; as MoveForward.
    bool MoveForwardSmallAmount(float amount);
    /// Walks back by the local speed of the curve, carrying over into earlier pieces; false,
    /// at the road's start, when the road ran out.
    bool MoveBackwardSmallAmount(float amount);
    bool MoveNext() { return MoveForward(1.0f); }
    void Reset() {}
    void Dispose() {}

    bool IsValid() const { return roadGenerator != nullptr; }
    int32_t CurrentItemIndex() const { return _currentItem; }
    /// The cursor's point, facing along the curve with the curve's normal as up.
    engine::Pose Current() const;
    engine::Vector3 CurrentDerivative() const { return _enumerator->CurrentDerivative(); }
    engine::Vector3 CurrentSecondDerivative() const {
        return _enumerator->CurrentSecondDerivative();
    }
    /// (segment + progress) / (points - 1) of the current piece's curve.
    float CurrentPercentage() const;
    const BezierPath3D* Path() const { return _bezierPath.get(); }

    /// `pose` with its position scaled by `parentScl`, expressed in the frame of `parentPose`.
    static engine::Pose TransformPose(const engine::Pose& pose, const engine::Pose& parentPose,
                                      const engine::Vector3& parentScl);

private:
    void RebuildCurve();

    int32_t _currentItem = -1;
    std::shared_ptr<BezierPath3D> _bezierPath;
    std::optional<BezierPath3D::SegmentEnumerator> _enumerator;
};

/// The authored address of a place on a road.
struct RoadElementData {
    ElementReference roadGenerator;
    int32_t pieceIndex = 0;
    /// The fraction of the piece's curve, 0 to 1.
    float percentage = 0.0f;

    /// Builds the generator's road and moves `tracker` to this place. A key that names no
    /// component is a KeyNotFoundException, one that names no generator an
    /// InvalidCastException.
    void UpdateTracker(const BaseComponent::InitArgs& initArgs, RoadTracker& tracker) const;
    /// A new tracker at this place.
    RoadTracker CreateTracker(const BaseComponent::InitArgs& initArgs) const;

    REFLECT_STRUCT(RoadElementData, roadGenerator, pieceIndex, percentage)
};

/// An object placed on a road, which learns its tracker and its authored offset from it.
class IRoadElement {
public:
    virtual ~IRoadElement() = default;
    virtual void SetTracker(const engine::Ref<LevelPlayer>& player, const RoadTracker& tracker,
                            const engine::Pose& localOffset) = 0;
};
