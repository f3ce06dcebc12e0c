// Triangulator: turns a simple polygon, given as its corners in the plane, into a triangle
// index list. `Simple` is ear clipping over the corners alone and accepts either winding; the
// mid-point modes cut the polygon at its reflex corners into convex pieces and fan each piece
// around a new centre point, so they add points of their own (`GenerateConnectedMidpoints` also
// one halfway along each cut) and expect clockwise corners. Output triangles are clockwise
// (x to the right, y up) and index one combined list: the corners 0 .. n - 1, then ExtraPoints
// in order.
//
// There is one process-wide instance and it is reused from call to call: append the corners to
// Points, call Triangulate, and read the result before the next call. A call that starts while
// another runs throws InvalidOperationException and leaves the running one untouched.
#pragma once
#include <cstdint>

#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/exposed_list.h"
#include "foundation/geometry/scratch_guard.h"

class Triangulator {
public:
    enum class Mode : int32_t { Simple = 0, GenerateMidpoints = 1, GenerateConnectedMidpoints = 2 };
    REFLECT_MEMBER_ENUM(Mode, Simple, GenerateMidpoints, GenerateConnectedMidpoints)

    /// A point that a mid-point run added on an edge of the polygon.
    struct ExtraEdgeDetails {
        int32_t index = 0;  // the added point
        int32_t p1 = 0;     // the edge's ends; either may itself be an added point
        int32_t p2 = 0;
        float lerp = 0.0f;  // position from p1 (0) to p2 (1)

        friend bool operator==(const ExtraEdgeDetails&, const ExtraEdgeDetails&) = default;
    };

    /// The single instance, made on first use.
    static Triangulator& Instance();

    Triangulator(const Triangulator&) = delete;
    Triangulator& operator=(const Triangulator&) = delete;

    // The lists below belong to the triangulator; reaching them while a call runs throws.
    /// The input corners, for the caller to fill; empty after every Triangulate.
    ExposedList<engine::Vector2>& Points();
    /// The points added by the last mid-point run, in the order added.
    const ExposedList<engine::Vector2>& ExtraPoints() const;
    /// One entry per point of ExtraPoints that lies on an edge of the polygon.
    const ExposedList<ExtraEdgeDetails>& ExtraEdges() const;

    /// Triangulates Points in `mode` (any value other than the two mid-point modes is
    /// `Simple`), then empties Points. The answer, three point indices per triangle, stays
    /// owned by the triangulator until the next call. Fewer than 3 corners give no triangles;
    /// ear clipping that finds no further ear (a self-intersecting polygon) ends silently with
    /// the triangles found so far, in the order found.
    ExposedList<int32_t>& Triangulate(Mode mode);

    /// Whether the corner between d1_2 (to its predecessor) and d3_2 (to its successor) is
    /// reflex in a clockwise loop.
    static bool IsConcav(const engine::Vector2& d1_2, const engine::Vector2& d3_2) {
        return d1_2.y * d3_2.x > d1_2.x * d3_2.y;
    }

    /// True while a call is running.
    bool IsBusy() const { return _guard.IsClaimed(); }

private:
    // Working state of the mid-point modes: the loops of the polygon are kept as a successor
    // list over the points, edited in place during the recursion and restored after.
    class TriangulatorWithMidPoints {
    public:
        void Triangulate(Triangulator& t, bool connectMidPoints);

    private:
        void TriangulateRecursive(int32_t listHead, int32_t depth);
        engine::Vector2 CalculateBisector() const;
        int32_t FindPointAccross(int32_t i2, const engine::Vector2& tp2, const engine::Vector2& tp3,
                                 const engine::Vector2& bisector2);
        void Split(int32_t cur, int32_t o, int32_t depth);
        void Fan(int32_t first);
        int32_t& Link(int32_t i) { return links->array[i]; }
        engine::Vector2 P(int32_t i) const { return points->array[i]; }
        void AddPoint(const engine::Vector2& point, int32_t link);

        engine::Vector2 d1_2;
        engine::Vector2 d3_2;
        ExposedList<int32_t>* links = nullptr;
        ExposedList<engine::Vector2>* points = nullptr;
        ExposedList<ExtraEdgeDetails>* extraEdges = nullptr;
        ExposedList<int32_t>* indices = nullptr;
        bool connectMidPoints = false;
        int32_t initialCount = 0;
    };

    Triangulator();
    void TriangulateDirect(Mode mode);
    void TriangulateBasic();
    void InitLinkListFromPoints();
    float Area() const;
    bool Snip(int32_t u, int32_t v, int32_t w, int32_t n, const engine::Array<int32_t>& V) const;

    TriangulatorWithMidPoints _midPointTriangulator;
    ExposedList<engine::Vector2> m_points;
    ExposedList<engine::Vector2> m_extraPoints;
    ExposedList<ExtraEdgeDetails> m_extraEdges;
    ExposedList<int32_t> m_linkedList;
    ExposedList<int32_t> m_indices;
    ExposedList<int32_t> m_temp;
    ScratchGuard _guard{"The triangulator is already in use."};
};
