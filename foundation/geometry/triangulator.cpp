/*
 * Turns a polygon's corners into triangle indices, working in one shared set of lists. Triangulate
 * claims the guard, clears the last results, runs either ear clipping or the mid-point recursion,
 * and empties the corners. Ear clipping shrinks an index list one corner at a time. The recursion
 * walks a successor list, cuts the loop at a reflex corner, recurses into both halves and fans a
 * loop that needs no cut. Its new points go onto the end of the corner list, so corners and added
 * points share one numbering.
 */
#include "foundation/geometry/triangulator.h"

#include "engine/math/mathf.h"
#include "foundation/geometry/geometry_utils.h"

using engine::Vector2;

namespace {

// Bounds the recursion: a loop reached at this depth gets no triangles.
constexpr int32_t kMaxDepth = 30;
// A reflex corner with a bisector of smaller squared length, being nearly straight or having a
// very short next edge, is walked past as if convex.
constexpr float kMinBisectorSqr = 0.00001f;

}  // namespace

Triangulator& Triangulator::Instance() {
    static Triangulator _instance;
    return _instance;
}

Triangulator::Triangulator()
    : m_points(4), m_extraPoints(4), m_extraEdges(4), m_linkedList(4), m_indices(4), m_temp(4) {}

ExposedList<Vector2>& Triangulator::Points() {
    _guard.ThrowIfClaimed();
    return m_points;
}

const ExposedList<Vector2>& Triangulator::ExtraPoints() const {
    _guard.ThrowIfClaimed();
    return m_extraPoints;
}

const ExposedList<Triangulator::ExtraEdgeDetails>& Triangulator::ExtraEdges() const {
    _guard.ThrowIfClaimed();
    return m_extraEdges;
}

ExposedList<int32_t>& Triangulator::Triangulate(Mode mode) {
    // Released on every way out, an exception included. The public accessors throw while it is
    // held, so the code below uses the fields directly.
    const auto scope = _guard.Claim();
    TriangulateDirect(mode);
    m_points.ClearFast();
    return m_indices;
}

void Triangulator::TriangulateDirect(Mode mode) {
    // Cleared before the corner count is tested, so too few corners give empty results and not
    // those of the last call.
    m_indices.ClearFast();
    m_extraPoints.ClearFast();
    m_extraEdges.ClearFast();
    if (m_points.Count() < 3) return;
    if (mode == Mode::GenerateMidpoints || mode == Mode::GenerateConnectedMidpoints)
        _midPointTriangulator.Triangulate(*this, mode == Mode::GenerateConnectedMidpoints);
    else
        TriangulateBasic();
}

// Needs at least one corner for the write at n - 1; TriangulateDirect ensures three. Four corners
// give the links 1, 2, 3, 0.
void Triangulator::InitLinkListFromPoints() {
    const int32_t n = m_points.Count();
    m_linkedList.SetCountFast(n);
    for (int32_t i = 0; i < n; ++i) m_linkedList.array[i] = i + 1;
    m_linkedList.array[n - 1] = 0;
}

// Signed shoelace area, positive for a counter-clockwise loop: (0,0), (1,0), (1,1), (0,1) gives 1.
float Triangulator::Area() const {
    const int32_t n = m_points.Count();
    float a = 0.0f;
    for (int32_t j = n - 1, i = 0; i < n; j = i++) {
        const Vector2 pj = m_points.array[j], pi = m_points.array[i];
        a += pj.x * pi.y - pj.y * pi.x;
    }
    return a * 0.5f;
}

// ---- Ear clipping

void Triangulator::TriangulateBasic() {
    const int32_t n = m_points.Count();
    m_temp.SetCountFast(n);
    engine::Array<int32_t>& V = m_temp.array;
    // V runs counter-clockwise.
    if (Area() > 0.0f) {
        for (int32_t k = 0; k < n; ++k) V[k] = k;
    } else {
        for (int32_t k = 0; k < n; ++k) V[k] = n - 1 - k;
    }

    int32_t nv = n;
    // Two laps of the remaining corners may pass without an ear; each ear found renews the budget.
    int32_t budget = 2 * nv;
    for (int32_t v = nv - 1; nv > 2;) {
        // No ear left within the budget: a self-intersecting or degenerate polygon.
        if (budget <= 0) return;
        --budget;
        // Positions wrap at nv. A counter-clockwise square first tests corners 3, 0, 1; once 0 is
        // cut, the next test is 1, 2, 3.
        const int32_t u = v < nv ? v : 0;
        v = u + 1 < nv ? u + 1 : 0;
        const int32_t w = v + 1 < nv ? v + 1 : 0;
        if (Snip(u, v, w, nv, V)) {
            m_indices.Add(V[u]);
            m_indices.Add(V[v]);
            m_indices.Add(V[w]);
            for (int32_t s = v; s + 1 < nv; ++s) V[s] = V[s + 1];
            --nv;
            budget = 2 * nv;
        }
    }
    // Turns each counter-clockwise triple clockwise and puts the last ear first: 3, 0, 1, 1, 2, 3
    // becomes 3, 2, 1, 1, 0, 3.
    m_indices.Reverse();
}

bool Triangulator::Snip(int32_t u, int32_t v, int32_t w, int32_t n,
                        const engine::Array<int32_t>& V) const {
    const Vector2 A = m_points.array[V[u]];
    const Vector2 B = m_points.array[V[v]];
    const Vector2 C = m_points.array[V[w]];
    // Not strictly convex at B. No positive float lies below the smallest positive one, so this
    // is the comparison against it, whether or not the processor flushes denormals.
    if ((B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x) <= 0.0f) return false;
    for (int32_t p = 0; p < n; ++p) {
        // Skipped by position in V, not by coordinates, so another corner at the same place is
        // still tested.
        if (p == u || p == v || p == w) continue;
        if (GeometryUtils::IsInsideTriangle(A, B, C, m_points.array[V[p]])) return false;
    }
    return true;
}

// ---- Mid-point triangulation

void Triangulator::TriangulatorWithMidPoints::Triangulate(Triangulator& t, bool connect) {
    t.InitLinkListFromPoints();
    links = &t.m_linkedList;
    points = &t.m_points;
    extraEdges = &t.m_extraEdges;
    indices = &t.m_indices;
    connectMidPoints = connect;
    initialCount = points->Count();
    TriangulateRecursive(0, 0);
    for (int32_t i = initialCount; i < points->Count(); ++i) t.m_extraPoints.Add(points->array[i]);
}

void Triangulator::TriangulatorWithMidPoints::AddPoint(const Vector2& point, int32_t link) {
    points->Add(point);
    links->Add(link);
}

void Triangulator::TriangulatorWithMidPoints::TriangulateRecursive(int32_t listHead,
                                                                   int32_t depth) {
    if (depth == kMaxDepth) return;
    int32_t prev = listHead;
    int32_t cur = Link(prev);
    int32_t next = Link(cur);
    const int32_t first = cur;
    for (;;) {
        d1_2 = P(prev) - P(cur);
        d3_2 = P(next) - P(cur);
        if (IsConcav(d1_2, d3_2)) {
            const Vector2 bisector = CalculateBisector();
            if (bisector.SqrMagnitude() >= kMinBisectorSqr) {
                const int32_t o = FindPointAccross(cur, P(cur), P(next), bisector);
                if (o >= 0) {
                    Split(cur, o, depth);
                    // The recursion in Split has covered both halves of this loop, so the walk
                    // must not go on.
                    return;
                }
            }
        }
        // listHead is the last corner tested as cur, so the lap is complete here.
        if (next == first) break;
        prev = cur;
        cur = next;
        next = Link(next);
    }
    Fan(first);
}

void Triangulator::TriangulatorWithMidPoints::Fan(int32_t first) {
    // This index is used before its point exists, so nothing else may be appended until AddPoint
    // below. The link of -1 keeps the centre out of the loops.
    const int32_t centre = points->Count();
    Vector2 sum;
    int32_t corners = 0;
    int32_t v = first;
    do {
        indices->Add(centre);
        indices->Add(v);
        indices->Add(Link(v));
        sum += P(v);
        ++corners;
        v = Link(v);
    } while (v != first);
    AddPoint(sum / static_cast<float>(corners), -1);
}

// Closes each half into a loop by redirecting links. With loop 0 to 4, cur = 1 and o = 5 on edge
// 3-4, the halves are 1, 2, 3, 5 and 1, 5, 4, 0; a connected midpoint 6 sits between 5 and 1 in
// both.
void Triangulator::TriangulatorWithMidPoints::Split(int32_t cur, int32_t o, int32_t depth) {
    const int32_t next = Link(cur);
    const int32_t s = Link(o);
    if (connectMidPoints) {
        const int32_t m = points->Count();
        AddPoint((P(o) + P(cur)) * 0.5f, cur);
        Link(o) = m;
        TriangulateRecursive(cur, depth + 1);  // cur, next, ..., o, m
        Link(o) = s;
        Link(cur) = m;
        Link(m) = o;
        TriangulateRecursive(cur, depth + 1);  // cur, m, o, s, ..., back to cur
    } else {
        Link(o) = cur;
        TriangulateRecursive(cur, depth + 1);  // cur, next, ..., o
        Link(o) = s;
        Link(cur) = o;
        TriangulateRecursive(cur, depth + 1);  // cur, o, s, ..., back to cur
    }
    Link(cur) = next;
}

Vector2 Triangulator::TriangulatorWithMidPoints::CalculateBisector() const {
    // Scaling d1_2 to the length of d3_2 makes the sum bisect the corner; the minus points it into
    // the polygon. For (0,2) and (1,0) the result is (-1,-1). IsConcav rejects a zero-length edge,
    // so d1_2 is not zero here.
    return -(d1_2 * (d3_2.Magnitude() / d1_2.Magnitude()) + d3_2);
}

int32_t Triangulator::TriangulatorWithMidPoints::FindPointAccross(int32_t i2, const Vector2& tp2,
                                                                  const Vector2& tp3,
                                                                  const Vector2& bisector2) {
    float best = engine::Mathf::Infinity;
    int32_t bestEdge = -1;
    float bestRate = 0.0f;
    Vector2 bestPoint;
    // Every edge of the loop except the two that touch i2.
    for (int32_t b = Link(i2); Link(b) != i2; b = Link(b)) {
        const Vector2 a = P(b), e = P(Link(b));
        const float rate = GeometryUtils::LineIntersectionRate(a, e, tp2, tp2 + bisector2);
        // Written as a negation so that a NaN rate is rejected too.
        if (!(rate >= 0.0f && rate <= 1.0f)) continue;
        const Vector2 x = a + (e - a) * rate;
        if (!(Vector2::Dot(x - tp2, bisector2) >= 0.0f)) continue;  // behind the corner
        const float d = (x - tp2).SqrMagnitude();
        if (!(d < best)) continue;
        best = d;
        bestEdge = b;
        bestRate = rate;
        bestPoint = x;
    }
    if (bestEdge < 0) return -1;
    const int32_t k = points->Count();
    // Recorded while bestEdge still links to the edge's old end; the lines below then put k
    // between the two.
    extraEdges->Add({k, bestEdge, Link(bestEdge), bestRate});
    AddPoint(bestPoint, Link(bestEdge));
    Link(bestEdge) = k;
    return k;
}
