/*
 * Checks BezierPath3D on small paths whose results can mostly be worked out by hand. Segment i
 * runs from point i to the next one, using the right control of the first and the left control of
 * the second, and a closed path has one more segment back to point 0. Cursors from GetEnumerator
 * walk the segments by distance or by share of a segment, and their first move only starts them.
 * Reflection normals are read from samples that a NormalModule fills on the first request for a
 * path. Calls that pass no module use a shared one, which refuses overlapping use.
 */
#include "foundation/geometry/bezier_path3d.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

using engine::Vector3;
using Algorithm = BezierPath3D::NormalAlgorithmType;

namespace {

// Straight segments with controls at their thirds, through the given positions.
BezierPath3D StraightPath(const std::vector<Vector3>& positions, bool closed = false) {
    BezierPath3D path;
    path.closed = closed;
    const size_t n = positions.size();
    for (size_t i = 0; i < n; ++i) {
        const Vector3 p = positions[i];
        // The neighbours wrap around for open paths too, so the outer controls of the two ends aim
        // at the opposite end. No segment of an open path reads those two, so they do no harm
        // there.
        const Vector3 prev = positions[(i + n - 1) % n], next = positions[(i + 1) % n];
        path.Points().Add({p, p + (prev - p) / 3.0f, p + (next - p) / 3.0f, 0.0f});
    }
    return path;
}

// A closed loop of six points that rises and falls once as it turns.
BezierPath3D WavyLoop() {
    std::vector<Vector3> positions;
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * engine::Mathf::PI / 3.0f;
        positions.push_back({std::cos(a) * 4, std::sin(a), std::sin(a) * 4});
    }
    BezierPath3D path = StraightPath(positions, true);
    // This replaces the controls at the thirds, which would give straight sides, with ones that
    // follow the neighbours. The points must all be in place before it runs.
    path.UpdateControlsForAuto();
    path.normalAlgorithm = Algorithm::IterativeReflectionAlgorithm;
    return path;
}

}  // namespace

TEST(BezierPath3D, EvaluatesTheCubicAndEstimatesLengthAsHalfThePolygonPlusTheChord) {
    BezierPath3D path = StraightPath({{0, 0, 0}, {3, 0, 0}});
    // With controls at the thirds the cubic reduces to 3t along x, so t = 0.5 gives 1.5, the first
    // derivative is 3 throughout and the second is zero.
    EXPECT_EQ(path.Evaluate(0, 0.5f), Vector3(1.5f, 0, 0));
    for (float t : {0.0f, 0.3f, 1.0f}) {
        EXPECT_EQ(path.EvaluateDerivative(0, t), Vector3(3, 0, 0)) << t;
        EXPECT_EQ(path.EvaluateSecondDerivative(0, t), Vector3::Zero) << t;
    }
    EXPECT_EQ(path.Evaluate(0, 2.0f), Vector3(6, 0, 0)) << "progress is not clamped";

    auto cursor = path.GetEnumerator(1.0f);
    EXPECT_TRUE(cursor.MoveNext()) << "the first advance yields the start";
    EXPECT_EQ(cursor.CurrentPoint(), Vector3::Zero);
    // Estimate 4.5: half of 1 + 1 + 1, plus the chord 3.
    EXPECT_TRUE(cursor.MoveForward(2.25f));
    EXPECT_FLOAT_EQ(cursor.Current().progress, 0.5f);
    // From progress 0.5 there is 2.25 of the estimated 4.5 left, so a move of 4 stops at the end
    // and leaves 4 - 2.25 = 1.75.
    EXPECT_FALSE(cursor.MoveForward(4.0f));
    EXPECT_EQ(cursor.Current().progress, 1.0f);
    EXPECT_FLOAT_EQ(cursor.Leftover(), 1.75f);
    EXPECT_TRUE(cursor.MoveNext(-1.0f)) << "a negative movement walks backwards";
    // One unit back is 1 / 4.5 of the segment, which ends near 0.778. The leftover of the earlier
    // move is cleared by a move that fits.
    EXPECT_FLOAT_EQ(cursor.Current().progress, 1.0f - 1.0f / 4.5f);
    EXPECT_EQ(cursor.Leftover(), 0.0f);
}

TEST(BezierPath3D, DistanceWalksCrossSegmentsAndStopAtTheEnds) {
    BezierPath3D path = StraightPath({{0, 0, 0}, {3, 0, 0}, {6, 0, 0}});
    // Both segments have the estimate 4.5 from the test above, so the whole path counts as 9 long
    // although its ends are 6 apart.
    auto cursor = path.GetEnumerator(1.0f);
    cursor.MoveNext();
    EXPECT_TRUE(cursor.MoveForward(4.5f)) << "landing on a segment end moves on";
    EXPECT_EQ(cursor.Current().index, 1);
    EXPECT_EQ(cursor.Current().progress, 0.0f);
    EXPECT_TRUE(cursor.MoveForward(2.25f));
    EXPECT_FLOAT_EQ(cursor.Current().progress, 0.5f);
    EXPECT_FALSE(cursor.MoveForward(2.25f)) << "the last end answers false";
    EXPECT_EQ(cursor.Current().progress, 1.0f);
    EXPECT_EQ(cursor.Leftover(), 0.0f);
    // The walk back covers both segments, 4.5 + 4.5 = 9, and the last unit of the 10 has nowhere
    // to go.
    EXPECT_FALSE(cursor.MoveBackward(10.0f));
    EXPECT_EQ(cursor.Current().index, 0);
    EXPECT_EQ(cursor.Current().progress, 0.0f);
    EXPECT_FLOAT_EQ(cursor.Leftover(), 1.0f);
}

TEST(BezierPath3D, ParameterWalksCountAWholeSegmentAsOne) {
    BezierPath3D path = StraightPath({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    const struct {
        int32_t index;
        float progress;
        float percent;  // negative: backwards by its magnitude
        bool result;
        int32_t endIndex;
        float endProgress;
        float leftover;
    } cases[] = {
        {0, 0.5f, 0.5f, true, 1, 0.0f, 0.0f},    {2, 0.5f, 0.5f, false, 2, 1.0f, 0.0f},
        {0, 0.25f, 1.5f, true, 1, 0.75f, 0.0f},  {1, 0.5f, 3.0f, false, 2, 1.0f, 1.5f},
        {2, 0.5f, -1.25f, true, 1, 0.25f, 0.0f}, {1, 0.5f, -0.25f, true, 1, 0.25f, 0.0f},
        {1, 0.5f, -2.0f, false, 0, 0.0f, 0.5f},
    };
    // Index plus progress can be read as one number. From 0.25 a move of 1.5 ends at 1.75, segment
    // 1 at 0.75. From 1.5 a move of 3 meets the end at 3 after 1.5 and leaves 1.5 over. From 1.5 a
    // move back by 2 meets 0 and leaves 0.5.
    for (const auto& c : cases) {
        auto cursor = path.GetEnumerator(0.1f, c.index, c.progress);
        cursor.MoveNext();
        const bool result = c.percent >= 0.0f ? cursor.MoveForwardByPercent(c.percent)
                                              : cursor.MoveBackwardByPercent(-c.percent);
        EXPECT_EQ(result, c.result) << c.percent;
        EXPECT_EQ(cursor.Current().index, c.endIndex) << c.percent;
        EXPECT_FLOAT_EQ(cursor.Current().progress, c.endProgress) << c.percent;
        EXPECT_FLOAT_EQ(cursor.Leftover(), c.leftover) << c.percent;
    }

    auto cursor = path.GetEnumerator(0.1f, 1, 0.5f);
    // This spends the move that only starts the cursor, so the calls below really walk.
    cursor.MoveNext();
    // The points are 1 apart, so the derivative has length 1 and a distance of 0.25 equals a
    // progress of 0.25. On longer segments the same amount would move the progress less.
    EXPECT_TRUE(cursor.MoveBezierBySmallAmount(0.25f)) << "speed 1: a quarter segment";
    EXPECT_FLOAT_EQ(cursor.Current().progress, 0.75f);
    EXPECT_TRUE(cursor.MoveBezierBySmallAmount(-0.5f));
    EXPECT_FLOAT_EQ(cursor.Current().progress, 0.25f);
}

TEST(BezierPath3D, ClosedPathsWrapSegmentsOnceAndWalksStopAtTheLastOne) {
    BezierPath3D path = StraightPath({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, true);
    auto cursor = path.GetEnumerator(1.0f);
    cursor.RollForth();
    EXPECT_EQ(cursor.Current().index, 2);
    EXPECT_EQ(cursor.Current().progress, 1.0f);
    EXPECT_EQ(cursor.CurrentPoint(), Vector3::Zero) << "segment 2 ends at point 0";
    // The loop has three segments, so index 4 goes back by three to segment 1.
    EXPECT_EQ(path.Evaluate(4, 0.5f), path.Evaluate(1, 0.5f));
    cursor.MoveNext();
    EXPECT_FALSE(cursor.MoveForwardByPercent(0.1f)) << "no wrap around the loop";

    BezierPath3D open = StraightPath({{0, 0, 0}, {3, 0, 0}, {0, 3, 0}});
    auto end = open.GetEnumerator(1.0f);
    end.RollForth();
    // Without the closing segment three points give two segments, so the last index is 1, not 2.
    EXPECT_EQ(end.Current().index, 1);
}

TEST(BezierPath3D, ACursorOnAPathOfFewerThanTwoPointsReadsNoSegment) {
    BezierPath3D path;
    path.Points().Add({});
    auto cursor = path.GetEnumerator(1.0f, 0, 0.0f);
    // Segment 0 was asked for, but with a single point the cursor stands at index 10. Creating it
    // and starting it do not throw; reading a point or moving on does.
    EXPECT_EQ(cursor.Current().index, 10);
    EXPECT_THROW(cursor.CurrentPoint(), engine::ArgumentOutOfRangeException);
    EXPECT_TRUE(cursor.MoveNext()) << "the first move only starts the cursor";
    EXPECT_THROW(cursor.MoveNext(), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(path.Evaluate(-1, 0.0f), engine::ArgumentOutOfRangeException);
    path.normalAlgorithm = Algorithm::IterativeReflectionAlgorithm;
    EXPECT_THROW(path.EvaluateNormal(0, 0.5f), engine::ArgumentOutOfRangeException)
        << "the cache walk stands at segment 10";
    // The second point makes segment 0 valid on the same path object. If the failed fill had
    // marked the cache as belonging to this path, the next call would read samples that were never
    // completed.
    path.Points().Add({{1, 0, 0}, {}, {}, 0.0f});
    path.Points().array[0].rightControl = {0.5f, 0, 0};
    path.Points().array[1].leftControl = {0.5f, 0, 0};
    // The segment runs along +x, and (0, 0, -1) is the cross product of Up with that direction.
    EXPECT_EQ(path.EvaluateNormal(0, 0.5f), Vector3(0, 0, -1))
        << "a failed cache fill leaves nothing behind";

    auto reset = path.GetEnumerator(1.0f, 0, 0.5f);
    reset.MoveNext();
    reset.MoveForward(0.1f);
    reset.Reset();
    // Reset goes to the start of the path, not to the progress of 0.5 that the cursor was created
    // with.
    EXPECT_EQ(reset.Current().progress, 0.0f);
    EXPECT_TRUE(reset.MoveForward(5.0f)) << "a reset cursor starts again";
    // The move of 5 was spent on starting the cursor, so it answers true without leaving progress
    // 0.
    EXPECT_EQ(reset.Current().progress, 0.0f);
}

TEST(BezierPath3D, NormalsByAlgorithmRollAndFlip) {
    BezierPath3D path = StraightPath({{0, 0, 0}, {3, 0, 0}});
    const struct {
        Algorithm algorithm;
        Vector3 constant;
        bool flip;
        float roll;
        Vector3 normal;
    } cases[] = {
        {Algorithm::None, Vector3::Up, false, 45.0f, Vector3::Zero},
        {Algorithm::ConstantVector, {0, 0, 1}, true, 0.0f, {0, 0, -1}},
        {Algorithm::TangentAlgorithm, Vector3::Up, false, 0.0f, {0, 1, 0}},
        {Algorithm::TangentAlgorithm, {3, 5, 0}, false, 0.0f, {0, 1, 0}},
        {Algorithm::TangentAlgorithm, Vector3::Up, false, 90.0f, {0, 0, 1}},
        {static_cast<Algorithm>(9), Vector3::Up, false, 0.0f, Vector3::Zero},
    };
    // The segment runs along +x. The vector (3, 5, 0) loses its part along x and is normalised to
    // (0, 1, 0), and a roll of 90 degrees about x turns Up into +z. None and an unknown algorithm
    // value both answer zero, whatever the roll is.
    for (const auto& c : cases) {
        path.normalAlgorithm = c.algorithm;
        path.constantVector = c.constant;
        path.flipNormals = c.flip;
        // Both ends get the same roll, so interpolating between them at progress 0.3 gives that
        // very roll.
        for (int i = 0; i < 2; ++i) path.Points().array[i].normalOffset = c.roll;
        EXPECT_EQ(path.EvaluateNormal(0, 0.3f), c.normal) << static_cast<int>(c.algorithm);
    }

    path.Points().array[0].normalOffset = 350.0f;
    path.Points().array[1].normalOffset = 10.0f;
    // From 350 to 10 the short way is +20, so halfway is 350 + 10 = 360. The result is not brought
    // back below 360, and the far end reads 370 instead of 10.
    EXPECT_FLOAT_EQ(path.EvaluateNormalOffset(0, 0.5f), 360.0f) << "the short way, through 0";
    EXPECT_FLOAT_EQ(path.EvaluateNormalOffset(0, 2.0f), 370.0f) << "progress clamped to 1";
}

TEST(BezierPath3D, IterativeReflectionCachesTwentySidesPerSegment) {
    BezierPath3D straight = StraightPath({{0, 0, 0}, {0, 0, 3}, {0, 0, 6}});
    straight.normalAlgorithm = Algorithm::IterativeReflectionAlgorithm;
    BezierPath3D::NormalModule module;
    EXPECT_EQ(straight.EvaluateNormal(module, 1, 1.0f), Vector3(1, 0, 0));
    // Two segments of 20 samples are filled by one request, although only segment 1 was asked for.
    ASSERT_EQ(module.NormalsCache().Count(), 40);
    for (const Vector3& n : module.NormalsCache()) EXPECT_EQ(n, Vector3(1, 0, 0));

    // The walk is in single precision; its steps still give exactly 20 samples a segment.
    for (int segments : {1, 5, 17, 50}) {
        std::vector<Vector3> positions;
        for (int i = 0; i <= segments; ++i)
            positions.push_back({static_cast<float>(i) * 2.0f, std::sin(static_cast<float>(i)), 0});
        // A new path object in each round makes the same module fill its cache afresh.
        BezierPath3D path = StraightPath(positions);
        path.normalAlgorithm = Algorithm::IterativeReflectionAlgorithm;
        path.EvaluateNormal(module, 0, 0.0f);
        EXPECT_EQ(module.NormalsCache().Count(), 20 * segments) << segments;
    }
}

TEST(BezierPath3D, ReflectionNormalsPastTheCacheEndReadItsLastSample) {
    BezierPath3D path = WavyLoop();
    // Opened, the six points have five segments and the cache holds 100 samples. The last one,
    // number 99, stands at segment 4, progress 0.95. Progress 1.0 would need sample 100 and 0.99
    // falls between 99 and 100, so both must settle for number 99.
    path.closed = false;
    BezierPath3D::NormalModule module;
    const int32_t segments = 5;
    const Vector3 last = path.EvaluateNormal(module, segments - 1, 0.95f);
    EXPECT_EQ(path.EvaluateNormal(module, segments - 1, 1.0f), last);
    EXPECT_EQ(path.EvaluateNormal(module, segments - 1, 0.99f), last);

    // Points added after the cache was filled do not refresh it, and reading their segments
    // stays inside it.
    path.Points().Add({{20, 0, 0}, {19, 0, 0}, {21, 0, 0}, 0.0f});
    path.Points().Add({{30, 0, 0}, {29, 0, 0}, {31, 0, 0}, 0.0f});
    EXPECT_EQ(module.NormalsCache().Count(), 20 * segments);
    // Segment 6 at 0.5 would be sample 6 * 20 + 10 = 130, far past the 100 that exist. A unit
    // length shows that a real normal was read rather than memory beyond the cache.
    const float length = path.EvaluateNormal(module, segments + 1, 0.5f).Magnitude();
    EXPECT_NEAR(length, 1.0f, 1e-5f);
    EXPECT_EQ(module.NormalsCache().Count(), 20 * segments);
}

TEST(BezierPath3D, ClosedLoopsSpreadTheirTwistEvenlyAlongTheLoop) {
    BezierPath3D loop = WavyLoop();
    // The same six segments as an open path: its walk is the loop's before the twist is spread.
    BezierPath3D open = loop;
    open.closed = false;
    // Repeating point 0 at the end gives the open path the sixth segment. The controls are copied
    // as they are; recomputing them here would treat the ends as open and change the curve.
    open.Points().Add(loop.Points().array[0]);
    BezierPath3D::NormalModule closedModule, openModule;
    loop.EvaluateNormal(closedModule, 0, 0.0f);
    open.EvaluateNormal(openModule, 0, 0.0f);
    const auto& spread = closedModule.NormalsCache().array;
    const auto& raw = openModule.NormalsCache().array;
    const int32_t m = closedModule.NormalsCache().Count();
    ASSERT_EQ(m, 120);
    ASSERT_EQ(openModule.NormalsCache().Count(), m);

    const Vector3 t0 = loop.EvaluateDirection(0, 0.0f);
    // This is the angle by which the last normal of the walk misses the first, measured about the
    // direction at the start.
    const float twist = Vector3::SignedAngle(raw[m - 1], raw[0], t0);
    // A walk that closed by itself would have no twist to spread, and the comparison below would
    // then prove nothing.
    ASSERT_GT(std::fabs(twist), 1.0f) << "the walk does not come back to its start";
    EXPECT_EQ(spread[0], raw[0]);
    // Sample k is turned by k / 119 of the twist: nothing at sample 0, about half at sample 60 and
    // all of it at sample 119, which brings the end of the loop into line with its start.
    for (int32_t k = 1; k < m; ++k) {
        // The turn is about the curve's own direction at the sample, so the axis is evaluated anew
        // for every k.
        const Vector3 axis = loop.EvaluateDirection(k / 20, static_cast<float>(k % 20) / 20.0f);
        const float turned = Vector3::SignedAngle(raw[k], spread[k], axis);
        // Within what the single-precision angle between near vectors resolves.
        EXPECT_NEAR(turned, twist * static_cast<float>(k) / static_cast<float>(m - 1), 0.05f) << k;
        EXPECT_NEAR(spread[k].Magnitude(), 1.0f, 1e-5f);
    }
}

TEST(BezierPath3D, TheCacheBelongsToOnePathObjectEvenWhenAnotherTakesItsPlace) {
    BezierPath3D::NormalModule module;
    std::optional<BezierPath3D> slot;
    slot.emplace(StraightPath({{0, 0, 0}, {0, 0, 3}}));
    slot->normalAlgorithm = Algorithm::IterativeReflectionAlgorithm;
    EXPECT_EQ(slot->EvaluateNormal(module, 0, 0.5f), Vector3(1, 0, 0));

    // The optional holds its value inside itself, so the new path gets the address of the old one.
    // A cache recognised by address alone would still answer (1, 0, 0) here.
    slot.reset();
    slot.emplace(StraightPath({{0, 0, 0}, {3, 0, 0}}));  // the same storage, another path
    slot->normalAlgorithm = Algorithm::IterativeReflectionAlgorithm;
    EXPECT_EQ(slot->EvaluateNormal(module, 0, 0.5f), Vector3(0, 0, -1));

    BezierPath3D copy = *slot;
    // The copy is bent towards +z before its first evaluation, so its right answer differs from
    // the one cached for the path it was copied from.
    copy.Points().array[1].position = {0, 0, 3};
    copy.Points().array[0].rightControl = {0, 0, 1};
    copy.Points().array[1].leftControl = {0, 0, 2};
    EXPECT_EQ(copy.EvaluateNormal(module, 0, 0.5f), Vector3(1, 0, 0)) << "a copy is another path";
}

TEST(BezierPath3D, AutomaticControlsFollowTheNeighbours) {
    BezierPath3D path = StraightPath({{0, 0, 0}, {10, 0, 0}});
    path.UpdateControlsForAuto();
    const auto& p = path.Points().array;
    // With the default autoControlLength the inner controls lie 3 in from each end of a stretch of
    // 10. The unused outer ones lie just 0.03 outside the ends.
    EXPECT_EQ(p[0].rightControl, Vector3(3, 0, 0));
    EXPECT_EQ(p[0].leftControl, Vector3(-0.03f, 0, 0));
    EXPECT_EQ(p[1].leftControl, Vector3(7, 0, 0));
    EXPECT_EQ(p[1].rightControl, Vector3(10.03f, 0, 0));

    BezierPath3D square = StraightPath({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, true);
    square.autoControlLength = 0.5f;
    square.UpdateControlsForAuto();
    // The controls of corner 0 lie on the line through its neighbours (0, 2) and (2, 0), whose
    // unit direction is (1, -1) / sqrt(2). With sides of 2 and a factor of 0.5 the arm is 1 long,
    // or about 0.707 on each axis.
    const float arm = 0.5f * 2.0f / std::sqrt(2.0f);
    EXPECT_EQ(square.Points().array[0].rightControl, Vector3(arm, -arm, 0));
    EXPECT_EQ(square.Points().array[0].leftControl, Vector3(-arm, arm, 0));
}

TEST(BezierPath3D, CloneIsEqualAndIndependent) {
    BezierPath3D path = StraightPath({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}, true);
    path.autoControlLength = 0.7f;
    path.controlMode = BezierPath3D::ControlMode::Aligned;
    path.normalAlgorithm = Algorithm::ConstantVector;
    path.flipNormals = true;
    path.constantVector = {1, 2, 3};
    const auto clone = path.Clone();
    ASSERT_EQ(clone->Points().Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(clone->Points().array[i], path.Points().array[i]);
    EXPECT_TRUE(clone->closed);
    EXPECT_EQ(clone->autoControlLength, 0.7f);
    EXPECT_EQ(clone->controlMode, BezierPath3D::ControlMode::Aligned);
    EXPECT_EQ(clone->normalAlgorithm, Algorithm::ConstantVector);
    EXPECT_TRUE(clone->flipNormals);
    EXPECT_EQ(clone->constantVector, Vector3(1, 2, 3));
    // Points shared between the two paths would let this write show up in the original as well.
    clone->Points().array[0].position = {9, 9, 9};
    EXPECT_EQ(path.Points().array[0].position, Vector3::Zero);
}

TEST(BezierPath3D, ASecondUseOfTheSharedNormalModuleWhileItRunsIsRefused) {
    std::vector<Vector3> positions;
    // 4000 segments need 80000 samples, which keeps the module busy long enough for the other
    // thread to meet it. A miss is still possible, hence the retries.
    for (int i = 0; i <= 4000; ++i)
        positions.push_back({static_cast<float>(i), std::sin(static_cast<float>(i) * 0.3f),
                             std::cos(static_cast<float>(i) * 0.2f)});
    BezierPath3D::NormalModule reference;
    const auto& shared = BezierPath3D::SharedNormalModule();
    BezierPath3D other = StraightPath({{0, 0, 0}, {3, 0, 0}});
    other.normalAlgorithm = Algorithm::ConstantVector;

    bool observed = false;
    for (int attempt = 0; attempt < 5 && !observed; ++attempt) {
        BezierPath3D path = StraightPath(positions);  // a new path: the shared cache refills
        path.normalAlgorithm = Algorithm::IterativeReflectionAlgorithm;
        std::atomic<bool> done{false};
        Vector3 normal;
        // The runner must enter the module first, so the main thread waits until it is seen busy.
        // The done flag ends that wait if the whole run slipped by unseen.
        std::thread runner([&] {
            normal = path.EvaluateNormal(3999, 0.5f);
            done = true;
        });
        while (!shared.IsBusy() && !done) std::this_thread::yield();
        try {
            // A constant normal needs no cache, yet this call is refused too: the module is
            // claimed whatever the algorithm.
            other.EvaluateNormal(0, 0.5f);
        } catch (const engine::InvalidOperationException& error) {
            observed = true;
            EXPECT_STREQ(error.what(), "The normal module is already in use.");
        }
        // Joining comes before normal is read, since the runner writes it without a lock.
        runner.join();
        if (observed) {
            // The separate module fills its own cache, so equality shows that the refused call did
            // not disturb the running one.
            EXPECT_TRUE(normal.Equals(path.EvaluateNormal(reference, 3999, 0.5f)));
        }
    }
    EXPECT_TRUE(observed);
    EXPECT_EQ(other.EvaluateNormal(0, 0.5f), Vector3::Up) << "usable again afterwards";
}
