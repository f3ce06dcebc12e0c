// Road pieces shaped by a bent mesh line: their end points and curve trimmed by the end offset,
// a road turned by such a piece between straight ones, sampling and its fallback, and the
// authoring record of piece sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/meshes/line3d.h"
#include "modules/road/basic_road_piece.h"
#include "modules/road/line3d_road_piece.h"
#include "modules/road/road_generator.h"
#include "modules/road/road_piece_generator.h"
#include "modules/road/road_tracker.h"
#include "tests/modules/module_fixtures.h"

namespace {

using engine::Pose;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

// `left` and `right` are control points in the same space as `position`, not offsets from it.
struct LinePoint {
    Vector3 position, left, right;
};

std::shared_ptr<BezierPath3D> LinePath(const std::vector<LinePoint>& points) {
    auto path = std::make_shared<BezierPath3D>();
    for (const LinePoint& p : points) path->Points().Add({p.position, p.left, p.right, 0.0f});
    return path;
}

/// A straight line along z from 0 to 3 * (count - 1), one unit of path parameter per 3 units.
std::shared_ptr<BezierPath3D> EvenLine(int32_t count) {
    std::vector<LinePoint> points;
    for (int32_t i = 0; i < count; ++i) {
        // The controls lie 1 before and after each point, a third of the segment's 3 units, so z
        // grows evenly: halfway along the first segment is z = 1.5. The expected numbers of the
        // trimming test rest on this.
        const float z = 3.0f * static_cast<float>(i);
        points.push_back({{0, 0, z}, {0, 0, z - 1}, {0, 0, z + 1}});
    }
    return LinePath(points);
}

/// A quarter turn: from the origin heading +z to (5, 0, 5) heading +x.
std::shared_ptr<BezierPath3D> QuarterTurn() {
    return LinePath({{{0, 0, 0}, {0, 0, -1}, {0, 0, 2}}, {{5, 0, 5}, {3, 0, 5}, {6, 0, 5}}});
}

// Compares the length of the difference, not each component, and is used for directions as well as
// positions.
bool Near(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    return (a - b).Magnitude() < tolerance;
}

class LineRoad : public module_test::LevelTest {
protected:
    /// A piece template whose line sits on a child at `lineOffset` from the piece.
    static Ref<Line3DRoadPiece> LinePiece(std::shared_ptr<BezierPath3D> path, float endOffset,
                                          Vector3 lineOffset = {1, 0, 0}) {
        const auto object = engine::GameObject::CreateOutsideScenes("line piece");
        const auto child = engine::GameObject::CreateOutsideScenes("line");
        child->GetTransform()->SetParent(object->GetTransform(), false);
        // The offset keeps line space and piece space apart, so a result given in the wrong one is
        // off by 1 in x with the default.
        child->GetTransform()->SetLocalPosition(lineOffset);
        const auto piece = object->AddComponent<Line3DRoadPiece>();
        piece->line = child->AddComponent<Line3D>();
        // The path may be null, which the fallback test uses.
        piece->line->path = std::move(path);
        piece->endOffset = endOffset;
        return piece;
    }
    // The origin is in the middle and both end points face outwards: a length of 4 puts them at z
    // = -2 looking back and at z = 2 looking forward.
    static Ref<BasicRoadPiece> StraightPiece(float length) {
        const auto piece =
            engine::GameObject::CreateOutsideScenes("straight")->AddComponent<BasicRoadPiece>();
        piece->endPoints = engine::Array<Pose>(2);
        piece->endPoints[0] = {{0, 0, -length / 2}, Quaternion::LookRotation(Vector3::Back)};
        piece->endPoints[1] = {{0, 0, length / 2}, Quaternion::Identity};
        return piece;
    }
};

}  // namespace

TEST_F(LineRoad, EndPointsAndTheCurveAreTrimmedByTheEndOffset) {
    const struct {
        const char* name;
        std::shared_ptr<BezierPath3D> path;
        // Counted in path parameter, one unit per segment: 0.5 on segments of 3 units trims 1.5
        // from each end.
        float endOffset;
        float startZ, endZ;            // end points, line space
        // These differ from the end points for a single segment. Once the start has moved to 1.5,
        // the segment runs from 1.5 to 3 with its controls still at 1 and 2, and its middle is
        // (1.5 + 3 * 1 + 3 * 2 + 3) / 8 = 1.6875.
        float curveStartZ, curveEndZ;  // the written curve, line space
    } cases[] = {
        {"no offset: on the first and last points", EvenLine(3), 0.0f, 0, 6, 0, 6},
        {"half of the first and last segment", EvenLine(3), 0.5f, 1.5f, 4.5f, 1.5f, 4.5f},
        // One segment: the curve's end is trimmed on the segment whose start already moved.
        {"one segment", EvenLine(2), 0.5f, 1.5f, 1.5f, 1.5f, 1.6875f},
    };
    for (const auto& c : cases) {
        const auto piece = LinePiece(c.path, c.endOffset);
        // Raising the piece tells the two spaces apart: local end points must keep y = 0, while
        // the curve written by UpdateBezier is in world space and has y = 10.
        piece->GetGameObject()->GetTransform()->SetPosition({0, 10, 0});
        EXPECT_EQ(piece->EndPointCount(), 2);
        const Pose start = piece->GetLocalEndPoint(0), end = piece->GetLocalEndPoint(1);
        EXPECT_TRUE(Near(start.position, {1, 0, c.startZ})) << c.name << start.ToString();
        EXPECT_TRUE(Near(end.position, {1, 0, c.endZ})) << c.name << end.ToString();
        // The start faces out of the piece, against the direction of the line, so that a neighbour
        // can be joined to it.
        EXPECT_TRUE(Near(start.Forward(), Vector3::Back)) << c.name;
        EXPECT_TRUE(Near(end.Forward(), Vector3::Forward)) << c.name;
        EXPECT_TRUE(Near(end.Up(), Vector3::Up)) << c.name;
        // An index that names neither end yields the start instead of an error.
        EXPECT_TRUE(Near(piece->GetLocalEndPoint(7).position, start.position)) << c.name;

        BezierPath3D curve;
        piece->UpdateBezier(curve, 0, 1);
        const auto& points = curve.Points();
        // Trimming moves the outer points but neither adds nor drops any. The assertion is fatal
        // because the points are indexed next.
        ASSERT_EQ(points.Count(), c.path->PointCount()) << c.name;
        EXPECT_TRUE(Near(points.array[0].position, {1, 10, c.curveStartZ})) << c.name;
        EXPECT_TRUE(Near(points.array[points.Count() - 1].position, {1, 10, c.curveEndZ}))
            << c.name;
        EXPECT_TRUE(Near(points.array[0].rightControl, {1, 10, 1})) << c.name << ": controls stay";
    }
}

TEST_F(LineRoad, ExactEndPointsSitOnTheLinesFirstAndLastPoints) {
    const auto piece = LinePiece(QuarterTurn(), 0.0f, {1, 2, 3});
    // The scale of the piece must cancel out of local end points, while the rotation of the line
    // must show in them.
    piece->GetTransform()->SetLocalScale({2, 2, 2});
    piece->line->GetTransform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    const auto& points = piece->line->path->Points();
    const Ref<engine::Transform> tr = piece->GetTransform();
    const Ref<engine::Transform> lineTr = piece->line->GetTransform();
    // The expected points go from line space to world space and back into the piece. The first is
    // the line's offset (1, 2, 3); the last, (5, 0, 5), turns into (5, 0, -5) and ends at (6, 2,
    // -2).
    const Vector3 first =
        tr->InverseTransformPoint(lineTr->TransformPoint(points.array[0].position));
    const Vector3 last =
        tr->InverseTransformPoint(lineTr->TransformPoint(points.array[1].position));
    EXPECT_TRUE(Near(piece->GetLocalEndPoint(0).position, first, 1e-5f));
    EXPECT_TRUE(Near(piece->GetLocalEndPoint(1).position, last, 1e-5f));
    // The line is turned by 90 degrees: its +z heading becomes +x, its +x heading -z.
    EXPECT_TRUE(Near(piece->GetLocalEndPoint(0).Forward(), Vector3::Left));
    // The end keeps the line's turned heading, whereas the start above faces against it.
    EXPECT_TRUE(Near(piece->GetLocalEndPoint(1).Forward(), Vector3::Back));
}

TEST_F(LineRoad, ALinePieceBetweenStraightPiecesTurnsTheRoad) {
    // The assets must be registered before PlayComponents, which resolves the references to them.
    // The item ids pick from the prefab list: straight, turn, straight.
    assets["straight"] = StraightPiece(4);
    assets["turn"] = LinePiece(QuarterTurn(), 0.0f);
    PlayComponents(R"({"0": {"definition": "RoadGeneratorComponent",
        "prefabReferences": [{"res": {"$ref": "straight"}}, {"res": {"$ref": "turn"}}],
        "items": [{"id": 0}, {"id": 1}, {"id": 0}]}})");
    const auto road = Get<RoadGeneratorComponent::Data>(0);
    ASSERT_EQ(road->items.Length(), 3);
    // The turn's start (its line's first point, 1 to the right of its origin) meets the first
    // piece's end at z 4; the last piece leaves the turn's end (5, 0, 5 further) along +x.
    const struct {
        // Positions are those of the pieces' origins, not of their ends. The first piece starts at
        // 0, so its middle is at z = 2. The turn ends at (5, 0, 9), and the last piece's middle
        // lies half its length further along +x, at (7, 0, 9).
        Vector3 position, forward;
    } expected[] = {
        {{0, 0, 2}, Vector3::Forward}, {{-1, 0, 4}, Vector3::Forward}, {{7, 0, 9}, Vector3::Right}};
    for (int32_t i = 0; i < 3; ++i) {
        const Ref<engine::Transform> tr = road->items[i].instance->GetTransform();
        EXPECT_TRUE(Near(tr->Position(), expected[i].position)) << i << tr->Position().ToString();
        EXPECT_TRUE(Near(tr->Forward(), expected[i].forward)) << i;
    }

    const struct {
        float percentage;
        // The tracker's pose lies on the line itself, so it starts at (0, 0, 4) and not at the
        // turn's origin, which is 1 to the left.
        Vector3 position, forward;
    } along[] = {{0.0f, {0, 0, 4}, Vector3::Forward}, {1.0f, {5, 0, 9}, Vector3::Right}};
    for (const auto& a : along) {
        const RoadTracker tracker(road, 1, a.percentage);
        EXPECT_TRUE(Near(tracker.Current().position, a.position, 1e-3f)) << a.percentage;
        EXPECT_TRUE(Near(tracker.Current().Forward(), a.forward, 1e-3f)) << a.percentage;
    }
    // Begins in the middle of the first piece, 2 units before the turn, so a walk of 10 has to
    // cross into the next item.
    RoadTracker walker(road, 0, 0.5f);
    (void)walker.MoveForward(0.0f);  // arms the cursor
    EXPECT_TRUE(walker.MoveForward(10.0f));
    EXPECT_EQ(walker.CurrentItemIndex(), 1) << "the walk goes on along the line";
}

TEST_F(LineRoad, SamplingFollowsTheScaledLineOrFallsBackToThePose) {
    // Sampling uses this pose in place of the piece's own position and rotation, but still applies
    // the scale of the piece.
    const Pose placed({10, 0, 0}, Quaternion::Euler(0, 90, 0));
    const auto piece = LinePiece(EvenLine(3), 0.05f);
    piece->GetTransform()->SetLocalScale({1, 1, 2});
    (void)piece->GetLocalEndPoint(0);
    // Halfway: (0, 0, 3) on the line, (1, 0, 3) in the piece, (1, 0, 6) scaled, then turned.
    const Pose half = piece->SampleFromPose(0.5f, placed, 0, 1);
    // The quarter turn takes (1, 0, 6) to (6, 0, -1), and the pose adds 10 in x. The end offset
    // does not matter here: both ends lose the same amount, so the middle stays at z = 3.
    EXPECT_TRUE(Near(half.position, {16, 0, -1})) << half.ToString();
    EXPECT_TRUE(Near(half.Forward(), Vector3::Right));

    // Three ways of having nothing to sample: no line, a line without a path, and a path of one
    // point, which has no segment.
    const auto missing = LinePiece(nullptr, 0.05f);
    missing->line = {};
    const auto noPath = LinePiece(nullptr, 0.05f);
    const auto onePoint = LinePiece(LinePath({{{0, 0, 0}, {0, 0, -1}, {0, 0, 1}}}), 0.05f);
    // The pose passed in comes back unchanged for each percentage, compared exactly.
    for (const auto& p : {missing, noPath, onePoint})
        for (const float percentage : {0.0f, 0.5f, 1.0f})
            EXPECT_EQ(p->SampleFromPose(percentage, placed, 0, 1), placed) << percentage;
    // The end points have no such fallback and throw: a null reference without a line or path, an
    // index out of range for the second end of a single point.
    EXPECT_THROW((void)missing->GetLocalEndPoint(0), engine::NullReferenceException);
    EXPECT_THROW((void)noPath->GetLocalEndPoint(1), engine::NullReferenceException);
    EXPECT_THROW((void)onePoint->GetLocalEndPoint(1), engine::ArgumentOutOfRangeException);
}

TEST_F(LineRoad, PieceSetRecordsAreReadFromContent) {
    assets["turn"] = LinePiece(QuarterTurn(), 0.0f);
    const engine::Type* type = engine::Type::Find("RoadPieceGenerator");
    // Fatal on failure, as the type is dereferenced when the fields are read.
    ASSERT_NE(type, nullptr);
    const auto set = engine::Object::Create<RoadPieceGenerator>();
    EXPECT_EQ(set->straightRoadLength, 5.0f);
    const nlohmann::json json = nlohmann::json::parse(R"({
        "rotatedPieces": [{"length": 3, "rotation": 45, "piecePrefab": {"$ref": "turn"}}],
        "straightLinePrefab": {"$ref": "turn"}, "extraPiecePrefabs": [{"$ref": "turn"}, null]})");
    module_test::TestAssets resolver(assets);
    // The cast to void* yields the address of the complete object, whatever base the pointer was
    // typed as, to go with the type found by name.
    engine::ContentJson::ReadFields(*type, dynamic_cast<void*>(set.Get()),
                                    engine::JsonReader(json, "piece set"), resolver);
    ASSERT_EQ(set->rotatedPieces.Length(), 1);
    EXPECT_EQ(set->rotatedPieces[0].rotation, 45.0f);
    EXPECT_EQ(set->rotatedPieces[0].piecePrefab, assets["turn"]);
    EXPECT_EQ(set->straightLinePrefab, assets["turn"]);
    // The null entry keeps its place as an empty reference, so the length is 2 and the indices
    // match the record.
    ASSERT_EQ(set->extraPiecePrefabs.Length(), 2);
    EXPECT_FALSE(set->extraPiecePrefabs[1]);
    // The record does not mention this field, so reading leaves the default of 5 in place.
    EXPECT_EQ(set->straightRoadLength, 5.0f);
}
