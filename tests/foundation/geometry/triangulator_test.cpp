/*
 * Checks the shared Triangulator, which turns a polygon's corners into triangle indices by ear
 * clipping or by fans around added centre points. Callers fill Points(), call Triangulate, and
 * read the returned indices together with ExtraPoints and ExtraEdges. Indices past the last corner
 * refer to the extra points in their order. The instance and its lists are reused, so results have
 * to be read or copied before the next run, and use during a run is refused.
 */
#include "foundation/geometry/triangulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using engine::Vector2;
using Mode = Triangulator::Mode;

namespace {

template <class T>
std::vector<T> Items(const ExposedList<T>& list) {
    return std::vector<T>(list.begin(), list.end());
}

// The corners are added to whatever Points() holds, which works because a run leaves that list
// empty. The indices are returned as a copy, so a later run cannot change them.
std::vector<int32_t> Triangulated(const std::vector<Vector2>& corners, Mode mode) {
    Triangulator& t = Triangulator::Instance();
    for (const Vector2& p : corners) t.Points().Add(p);
    return Items(t.Triangulate(mode));
}

// A clockwise star: `points` corners alternating between radius 1 and 0.5.
std::vector<Vector2> Star(int points) {
    std::vector<Vector2> corners;
    for (int i = 0; i < points; ++i) {
        // The negative angle makes the corners run clockwise. An even number of points is needed,
        // or two outer corners would meet where the outline closes.
        const double angle = -2.0 * M_PI * i / points;
        const double r = i % 2 == 0 ? 1.0 : 0.5;
        corners.push_back(
            {static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle))});
    }
    return corners;
}

double SignedArea(const std::vector<Vector2>& p) {
    double a = 0;
    // Index j trails i by one and starts at the last corner, which includes the closing edge. The
    // sum is positive for counter-clockwise corners and negative for clockwise ones.
    for (size_t j = p.size() - 1, i = 0; i < p.size(); j = i++)
        a += static_cast<double>(p[j].x) * p[i].y - static_cast<double>(p[j].y) * p[i].x;
    return a / 2;
}

// Clockwise, with the inward corner at index 2, (1, 1), which keeps the shape from being convex.
// The midpoint modes have to cut it there.
const std::vector<Vector2> kNotchedPentagon = {{0, 0}, {0, 2}, {1, 1}, {2, 2}, {2, 0}};

}  // namespace

TEST(Triangulator, EarClippingAnswersClockwiseTrianglesForEitherWinding) {
    const std::vector<Vector2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The square is given counter-clockwise, yet the indices still refer to the caller's order: 3,
    // 2, 1 are (0, 1), (1, 1), (1, 0), which run clockwise.
    EXPECT_EQ(Triangulated(square, Mode::Simple), (std::vector<int32_t>{3, 2, 1, 1, 0, 3}));
    EXPECT_EQ(Triangulator::Instance().Points().Count(), 0);

    EXPECT_EQ(Triangulated({{0, 0}, {1, 0}, {0, 1}}, Mode::Simple),
              (std::vector<int32_t>{1, 0, 2}));
    EXPECT_EQ(Triangulated({{0, 0}, {0, 1}, {1, 0}}, Mode::Simple),
              (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(Triangulated({{0, 0}, {1, 0}, {0, 1}}, static_cast<Mode>(7)),
              (std::vector<int32_t>{1, 0, 2}))
        << "an unknown mode is ear clipping";
}

TEST(Triangulator, FewerThanThreeCornersGiveNothingInAnyMode) {
    for (Mode mode : {Mode::Simple, Mode::GenerateMidpoints, Mode::GenerateConnectedMidpoints}) {
        EXPECT_TRUE(Triangulated({{0, 0}, {1, 0}}, mode).empty());
        EXPECT_EQ(Triangulator::Instance().Points().Count(), 0);
        EXPECT_EQ(Triangulator::Instance().ExtraPoints().Count(), 0);
    }
}

TEST(Triangulator, SelfIntersectingPolygonEndsWithTheTrianglesFoundSoFar) {
    // Four corners of a simple polygon would give two triangles. Here the outline crosses itself,
    // and the run ends after one without failing.
    EXPECT_EQ(Triangulated({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, Mode::Simple),
              (std::vector<int32_t>{3, 2, 1}));
}

TEST(Triangulator, MidPointModesFanConvexPiecesAroundTheirCentres) {
    Triangulator& t = Triangulator::Instance();
    EXPECT_EQ(Triangulated({{0, 0}, {0, 3}, {3, 0}}, Mode::GenerateMidpoints),
              (std::vector<int32_t>{3, 1, 2, 3, 2, 0, 3, 0, 1}));
    // Index 3 is the first after the three corners and stands for the average of them: (0 + 0 + 3)
    // / 3 = 1 on both axes.
    EXPECT_EQ(Items(t.ExtraPoints()), (std::vector<Vector2>{{1, 1}}));
    EXPECT_EQ(t.ExtraEdges().Count(), 0);

    // The cut runs from the inward corner 2 down to a new point 5 at (1, 0), halfway along the
    // edge from 4 to 0. The right piece has the corners 3, 4, 5 and 2, whose average is (6 / 4, 3
    // / 4) = (1.5, 0.75), and its fan is built around that centre, number 6.
    EXPECT_EQ(Triangulated(kNotchedPentagon, Mode::GenerateMidpoints),
              (std::vector<int32_t>{6, 3, 4, 6, 4, 5, 6, 5, 2, 6, 2, 3,
                                    7, 5, 0, 7, 0, 1, 7, 1, 2, 7, 2, 5}));
    EXPECT_EQ(Items(t.ExtraPoints()), (std::vector<Vector2>{{1, 0}, {1.5f, 0.75f}, {0.5f, 0.75f}}));
    EXPECT_EQ(Items(t.ExtraEdges()),
              (std::vector<Triangulator::ExtraEdgeDetails>{{5, 4, 0, 0.5f}}));

    // The middle of the cut, (1, 0.5), is now added as point 6 and belongs to both pieces, so the
    // two fans meet there. The right centre averages five points: (7 / 5, 3.5 / 5) = (1.4, 0.7).
    // Point 6 lies inside the polygon, so it is not listed as an extra edge point.
    EXPECT_EQ(Triangulated(kNotchedPentagon, Mode::GenerateConnectedMidpoints),
              (std::vector<int32_t>{7, 3, 4, 7, 4, 5, 7, 5, 6, 7, 6, 2, 7, 2, 3,
                                    8, 6, 5, 8, 5, 0, 8, 0, 1, 8, 1, 2, 8, 2, 6}));
    EXPECT_EQ(Items(t.ExtraPoints()),
              (std::vector<Vector2>{{1, 0}, {1, 0.5f}, {1.4f, 0.7f}, {0.6f, 0.7f}}));
    EXPECT_EQ(Items(t.ExtraEdges()),
              (std::vector<Triangulator::ExtraEdgeDetails>{{5, 4, 0, 0.5f}}));
}

TEST(Triangulator, EveryModeCoversASimplePolygonWithClockwiseTriangles) {
    // Covering the polygon exactly once: triangle areas add up to the polygon's area.
    const auto star = Star(12);
    // The star is made of 12 triangles from the centre, each 0.5 * 1 * 0.5 * sin(30) = 0.125, so
    // the area is 1.5. It is clockwise, which makes the signed value negative.
    const double area = std::fabs(SignedArea(star));
    for (Mode mode : {Mode::Simple, Mode::GenerateMidpoints, Mode::GenerateConnectedMidpoints}) {
        Triangulator& t = Triangulator::Instance();
        const auto indices = Triangulated(star, mode);
        std::vector<Vector2> all = star;
        // Appending the extra points after the corners gives the numbering that the returned
        // indices use.
        for (const Vector2& p : t.ExtraPoints()) all.push_back(p);
        ASSERT_EQ(indices.size() % 3, 0u);
        ASSERT_FALSE(indices.empty());
        double sum = 0;
        for (size_t i = 0; i < indices.size(); i += 3) {
            for (size_t k = 0; k < 3; ++k) {
                ASSERT_GE(indices[i + k], 0);
                ASSERT_LT(indices[i + k], static_cast<int32_t>(all.size()));
            }
            const double a =
                SignedArea({all[indices[i]], all[indices[i + 1]], all[indices[i + 2]]});
            EXPECT_LE(a, 1e-6) << "triangle " << i / 3 << " in mode " << static_cast<int>(mode);
            // Clockwise areas are negative, so subtracting them builds a positive total.
            sum -= a;
        }
        EXPECT_NEAR(sum, area, 1e-4) << static_cast<int>(mode);
        for (const auto& edge : t.ExtraEdges()) {
            const Vector2 p = all[edge.p1] + (all[edge.p2] - all[edge.p1]) * edge.lerp;
            EXPECT_EQ(all[edge.index], p) << "an edge point lies where its lerp says";
        }
    }
}

TEST(Triangulator, ASecondUseWhileACallRunsIsRefusedAndLeavesTheRunIntact) {
    Triangulator& t = Triangulator::Instance();
    const auto star = Star(2048);
    // Computed before the threads start, since the instance cannot be used for it while a run is
    // going on.
    const auto expected = Triangulated(star, Mode::Simple);

    // Another thread runs a long triangulation; this one tries to use the triangulator while
    // it runs. The running call is a single stretch, so a refusal of the later attempt means
    // the earlier one met it too.
    bool observed = false;
    for (int attempt = 0; attempt < 5 && !observed; ++attempt) {
        // The points go in before the thread starts, because Points() is refused during a run.
        // Each attempt has to add them again, as the run before it emptied the list.
        for (const Vector2& p : star) t.Points().Add(p);
        std::atomic<bool> done{false};
        ExposedList<int32_t>* result = nullptr;
        std::thread runner([&] {
            result = &t.Triangulate(Mode::Simple);
            done = true;
        });
        while (!t.IsBusy() && !done) std::this_thread::yield();
        bool pointsRefused = false;
        try {
            t.Points();
        } catch (const engine::InvalidOperationException&) {
            pointsRefused = true;
        }
        try {
            t.Triangulate(Mode::Simple);
        } catch (const engine::InvalidOperationException& error) {
            observed = true;
            EXPECT_STREQ(error.what(), "The triangulator is already in use.");
        }
        runner.join();
        // After a missed attempt the second Triangulate call ran on no points and may have
        // replaced the result, so the lists are compared just when the refusal was seen.
        if (observed) {
            EXPECT_TRUE(pointsRefused);
            EXPECT_EQ(Items(*result), expected);
        }
    }
    EXPECT_TRUE(observed);
    EXPECT_EQ(Triangulated({{0, 0}, {0, 1}, {1, 0}}, Mode::Simple), (std::vector<int32_t>{1, 2, 0}))
        << "usable again afterwards";
}
