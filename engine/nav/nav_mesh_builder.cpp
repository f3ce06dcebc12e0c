/*
 * Turns scene objects into a baked navigation mesh in two steps that can be called apart:
 * CollectSources walks the hierarchy and records shapes with their poses, and UpdateNavMeshData
 * makes triangles of such records and bakes them. A source's transform takes its shape to world
 * space; the inverse of the data's pose then takes it into the data's frame, where bounds and
 * slope are measured. Round shapes become rings of flat facets, while modifier boxes add no
 * triangles and are kept apart as prisms. The data receives its new bake as the last step, after
 * the checks have passed.
 */
#include "engine/nav/nav_mesh_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/nav/detail/recast_build.h"
#include "engine/nav/nav_mesh_data.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/common/hierarchy.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"

namespace engine {

namespace {

using detail::BakeGeometry;

constexpr int kRoundSegments = 12;  // around a sphere or capsule
// Must stay even: CapsuleRings splits the capsule at the ring where i * 2 equals this number. An
// odd number has no such ring, and the straight side would come out narrower than the radius.
constexpr int kRoundStacks = 6;     // from pole to pole

float MaxAbs(const Vector3& v) {
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// ---- gathering

struct Collector {
    int32_t mask;
    NavMeshCollectGeometry geometry;
    int32_t defaultArea;
    // Both lists belong to the caller and are held by reference, so a Collector must not outlive
    // the call that made it.
    const std::vector<NavMeshBuildMarkup>& markups;
    std::vector<NavMeshBuildSource>& results;

    // Entries without a root are skipped, and the first match wins when an object is listed twice.
    const NavMeshBuildMarkup* MarkupOf(const GameObject& go) const {
        for (const NavMeshBuildMarkup& m : markups)
            if (m.root && m.root.Get() == go.TransformRaw()) return &m;
        return nullptr;
    }

    // Gathers the object's sources and then its children's, passing down the markup in force. An
    // inactive or ignored object ends the walk there, so a markup on one of its descendants cannot
    // bring that part back.
    void Visit(GameObject& go, const NavMeshBuildMarkup* markup) {
        if (!go.ActiveInHierarchy()) return;
        // An object's own markup replaces the inherited one as a whole. If the parent's markup
        // sets area 3 and the child's sets no area, the child gets defaultArea, not 3.
        if (const NavMeshBuildMarkup* own = MarkupOf(go)) markup = own;
        if (markup && markup->ignoreFromBuild) return;
        const int32_t area = markup && markup->overrideArea ? markup->area : defaultArea;
        // The layer decides about this object alone; its children are visited even when it is left
        // out.
        if (LayerMask::Contains(mask, go.Layer())) {
            for (Component* c : go.Components()) {
                if (!c->IsLive()) continue;
                if (geometry == NavMeshCollectGeometry::PhysicsColliders) {
                    AddCollider(*c, area);
                } else {
                    AddRenderMesh(go, *c, area);
                }
            }
        }
        const Transform* t = go.TransformRaw();
        for (size_t i = 0; i < t->ChildrenRaw().size(); ++i)
            if (GameObject* child = t->ChildrenRaw()[i]->Owner()) Visit(*child, markup);
    }

    void AddCollider(Component& c, int32_t area) {
        auto* collider = dynamic_cast<Collider*>(&c);
        // Triggers do not block movement and character controllers are moving bodies, so neither
        // becomes ground or obstacle.
        if (!collider || collider->IsTrigger() || dynamic_cast<CharacterController*>(collider))
            return;
        const Transform& t = *detail::TransformOf(c);
        Vector3 p;
        Quaternion r;
        detail::ReadWorldPose(t, p, r);
        const Vector3 scale = detail::ReadWorldScale(t);
        NavMeshBuildSource source;
        source.area = area;
        source.component = RefTo<Component>(&c);
        if (auto* box = dynamic_cast<BoxCollider*>(collider)) {
            source.shape = NavMeshBuildSourceShape::Box;
            // The centre is applied inside the scaled frame, so scale stretches the offset as well
            // as the box, and the size can stay unscaled.
            source.transform = Matrix4x4::TRS(p, r, scale) * Matrix4x4::Translate(box->Center());
            source.size = box->Size();
        } else if (auto* sphere = dynamic_cast<SphereCollider*>(collider)) {
            // A sphere scales with its largest scale component, as in the physics world.
            const float diameter = 2.0f * sphere->Radius() * MaxAbs(scale);
            source.shape = NavMeshBuildSourceShape::Sphere;
            // Scale already sits in the diameter, so the matrix has unit scale; otherwise it would
            // count twice. The centre must then be scaled by hand. Radius 0.5 under scale (1, 3,
            // 2) gives a diameter of 3.
            source.transform =
                Matrix4x4::TRS(p + r * Vector3::Scale(scale, sphere->Center()), r, Vector3::One);
            source.size = Vector3(diameter, diameter, diameter);
        } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(collider)) {
            const int axis = capsule->Direction();
            // Mirroring does not change a capsule's measurements, so the signs of the scale are
            // dropped here; the centre below still uses the signed scale.
            const Vector3 s(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));
            // The radius follows the larger of the two scales across the axis. For axis 1 these
            // are components 2 and 0: radius 0.5 and height 2 under scale (2, 1, 1) give radius 1
            // and height max(2, 2) = 2, which is a sphere.
            const float radius = capsule->Radius() * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float height = std::max(capsule->Height() * s[axis], 2.0f * radius);
            Vector3 along;
            along[axis] = 1.0f;
            source.shape = NavMeshBuildSourceShape::Capsule;
            // AddRound builds its shape about local y, so the extra rotation turns y onto the
            // capsule's own axis.
            source.transform =
                Matrix4x4::TRS(p + r * Vector3::Scale(scale, capsule->Center()),
                               r * Quaternion::FromToRotation(Vector3::Up, along), Vector3::One);
            source.size = Vector3(2.0f * radius, height, 2.0f * radius);
        } else if (auto* mesh = dynamic_cast<MeshCollider*>(collider)) {
            source.shape = NavMeshBuildSourceShape::Mesh;
            source.transform = Matrix4x4::TRS(p, r, scale);
            // AddMesh reads the triangles from the collider in source.component when there is one,
            // and from this mesh otherwise.
            source.sourceObject = mesh->SharedMesh();
        } else {
            // A collider of another kind adds no source.
            return;
        }
        results.push_back(std::move(source));
    }

    // Runs for each live component of the object, and those that are not a mesh filter drop out at
    // once. The mesh counts as visible geometry if a live renderer stands on the same object.
    void AddRenderMesh(GameObject& go, Component& c, int32_t area) {
        auto* filter = dynamic_cast<MeshFilter*>(&c);
        if (!filter || !filter->SharedMesh()) return;
        const Ref<MeshRenderer> renderer = go.GetComponent<MeshRenderer>();
        if (!renderer || !renderer->IsLive()) return;
        NavMeshBuildSource source;
        source.shape = NavMeshBuildSourceShape::Mesh;
        source.transform = go.TransformRaw()->LocalToWorldMatrix();
        source.area = area;
        source.sourceObject = filter->SharedMesh();
        source.component = RefTo<Component>(&c);
        results.push_back(std::move(source));
    }
};

// ---- triangles

/// Appends triangles to a bake's geometry, in the data's frame, with their areas.
class TriangleSink {
public:
    // A unit normal's y is the cosine of its tilt from the data's up axis, so the slope limit is
    // kept as a cosine. A limit of 45 degrees gives about 0.707, and flatter triangles lie above
    // it.
    TriangleSink(BakeGeometry& geometry, float slope)
        : _g(geometry), _walkable(std::cos(slope * 0.017453292519943295f)) {}

    /// Starts a source whose points `sourceToData` takes into the data's frame.
    void Begin(const Matrix4x4& sourceToData, int32_t area) {
        _m = sourceToData;
        // Vertex and Triangle count from 0 within a source, and this offset makes the indexes
        // global. After a box of 8 vertices the next source has base 8, so its vertex 2 is number
        // 10. Begin must therefore come before a source's first vertex.
        _base = static_cast<int>(_g.vertices.size() / 3);
        _area = area;
    }
    int Vertex(const Vector3& local) {
        const Vector3 v = _m.MultiplyPoint3x4(local);
        _g.vertices.insert(_g.vertices.end(), {v.x, v.y, v.z});
        return static_cast<int>(_g.vertices.size() / 3) - 1 - _base;
    }
    /// A triangle of vertices of this source; with `inside` (a point within a convex shape, in
    /// the data's frame) it is turned, when needed, so that its normal points away from it.
    void Triangle(int a, int b, int c, const Vector3* inside = nullptr) {
        a += _base;
        b += _base;
        c += _base;
        const Vector3 n = Normal(a, b, c);
        // A triangle without area has no direction to measure a slope from. The pole rings of
        // round shapes depend on this, as half of their triangles collapse.
        if (n.SqrMagnitude() <= 0.0f) return;  // degenerate
        // The sum minus three times the inside point is three times the vector from that point to
        // the triangle's centre. A negative product means the normal points inward, and swapping
        // two corners reverses it.
        if (inside && Vector3::Dot(n, Point(a) + Point(b) + Point(c) - *inside * 3.0f) < 0.0f)
            std::swap(b, c);
        _g.triangles.insert(_g.triangles.end(), {a, b, c});
        // Computed again because the swap may have reversed the normal.
        const Vector3 unit = Normal(a, b, c).Normalized();
        const bool walkable = _area != detail::kNotWalkableArea && unit.y > _walkable;
        // Steep and not-walkable triangles stay in the geometry with the null area, so they still
        // take up space in the bake. One area is pushed per triangle, which keeps the two lists in
        // step.
        _g.areas.push_back(walkable ? detail::RecastArea(_area) : detail::kRecastNullArea);
    }
    Vector3 DataPoint(const Vector3& local) const { return _m.MultiplyPoint3x4(local); }
    /// Whether the source's frame mirrors (its triangles then turn the other way).
    bool Mirrors() const {
        // The determinant of the upper 3x3 part is negative when an odd number of axes is
        // mirrored: scale (-1, 1, 1) gives -1, while (-1, 1, -1) gives 1 and is a plain half turn.
        const float det = _m(0, 0) * (_m(1, 1) * _m(2, 2) - _m(1, 2) * _m(2, 1)) -
                          _m(0, 1) * (_m(1, 0) * _m(2, 2) - _m(1, 2) * _m(2, 0)) +
                          _m(0, 2) * (_m(1, 0) * _m(2, 1) - _m(1, 1) * _m(2, 0));
        return det < 0.0f;
    }

private:
    Vector3 Point(int i) const {
        const size_t k = static_cast<size_t>(i) * 3;
        return {_g.vertices[k], _g.vertices[k + 1], _g.vertices[k + 2]};
    }
    // Not normalized: the length is twice the triangle's area, and it is zero for a degenerate
    // one.
    Vector3 Normal(int a, int b, int c) const {
        return Vector3::Cross(Point(b) - Point(a), Point(c) - Point(a));
    }

    BakeGeometry& _g;
    float _walkable;
    Matrix4x4 _m;
    int _base = 0;
    int32_t _area = 0;
};

void AddBox(TriangleSink& sink, const Vector3& size) {
    const Vector3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i) sink.Vertex(detail::BoxCorner(h, i));
    const Vector3 inside = sink.DataPoint(Vector3::Zero);
    // Each row goes round one face, so it splits along its first and third entries: 0, 1, 3, 2
    // becomes 0-1-3 and 0-3-2. The turning direction of a row does not matter, since the inside
    // point settles it.
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : kFaces) {
        sink.Triangle(f[0], f[1], f[2], &inside);
        sink.Triangle(f[0], f[2], f[3], &inside);
    }
}

/// A round shape turned about local y: rings of (height, radius) from bottom to top.
void AddRound(TriangleSink& sink, const std::vector<std::pair<float, float>>& rings) {
    for (const auto& [y, r] : rings)
        for (int s = 0; s < kRoundSegments; ++s) {
            const float a = 6.2831853071795864f * static_cast<float>(s) / kRoundSegments;
            sink.Vertex({r * std::cos(a), y, r * std::sin(a)});
        }
    // The rings lie symmetrically about the local origin, so that point is within the shape, as
    // the outward test needs.
    const Vector3 inside = sink.DataPoint(Vector3::Zero);
    for (int ring = 0; ring + 1 < static_cast<int>(rings.size()); ++ring)
        for (int s = 0; s < kRoundSegments; ++s) {
            const int a = ring * kRoundSegments + s;
            // The last segment wraps to the ring's start: in ring 1, segment 11 joins vertex 23 to
            // vertex 12.
            const int b = ring * kRoundSegments + (s + 1) % kRoundSegments;
            sink.Triangle(a, b, b + kRoundSegments, &inside);
            sink.Triangle(a, b + kRoundSegments, a + kRoundSegments, &inside);
        }
}

/// The rings of a capsule of `radius` whose core segment runs from -half to half.
std::vector<std::pair<float, float>> CapsuleRings(float radius, float half) {
    // Heights run from the bottom pole to the top one. Radius 0.5 and half 0.5 give 8 rings: a
    // pole at -1, rings near -0.93 and -0.75, the straight side from -0.5 to 0.5, then the same
    // mirrored up to 1. With half 0 it is a sphere of 7 rings.
    std::vector<std::pair<float, float>> rings;
    for (int i = 0; i <= kRoundStacks; ++i) {
        const float t = 3.14159265358979f * static_cast<float>(i) / kRoundStacks;
        const float y = -radius * std::cos(t);
        // Set to exactly 0 at the poles, because the computed sine of pi is not quite 0 and would
        // leave sliver triangles instead of degenerate ones.
        const float r = i == 0 || i == kRoundStacks ? 0.0f : radius * std::sin(t);
        rings.emplace_back(y + (i * 2 < kRoundStacks   ? -half
                                : i * 2 > kRoundStacks ? half
                                                       : 0.0f),
                           r);
        // The middle ring is doubled, once at each end of the core segment, and the band between
        // the two is the straight side. A sphere needs a single middle ring.
        if (i * 2 == kRoundStacks && half > 0.0f) {
            rings.back().first = -half;
            rings.emplace_back(half, radius);
        }
    }
    return rings;
}

void AddMesh(TriangleSink& sink, const NavMeshBuildSource& source) {
    std::span<const Vector3> vertices;
    // Keeps the mesh's indexes alive for the span, which must stay usable after the branch ends.
    std::vector<int32_t> owned;
    std::span<const int32_t> triangles;
    if (auto* collider = dynamic_cast<MeshCollider*>(source.component.Get())) {
        vertices = collider->Vertices();
        triangles = collider->Triangles();
    } else if (auto* mesh = dynamic_cast<Mesh*>(source.sourceObject.Get())) {
        vertices = mesh->Vertices();
        owned = mesh->Triangles();
        triangles = owned;
    } else {
        // A source with neither a collider nor a mesh adds nothing and is not an error.
        return;
    }
    for (const Vector3& v : vertices) sink.Vertex(v);
    const bool mirrors = sink.Mirrors();
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
        // Triples that point outside the vertices are skipped, so damaged mesh data does not read
        // out of range. The loop likewise ignores one or two indexes left over at the end.
        if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(std::max({a, b, c})) >= vertices.size())
            continue;
        // A mesh need not be convex, so there is no inside point to turn its triangles by.
        // Mirroring reverses their winding, and swapping two corners restores it; otherwise floors
        // would face down and not count as walkable.
        if (mirrors) {
            sink.Triangle(a, c, b);
        } else {
            sink.Triangle(a, b, c);
        }
    }
}

void AddModifier(BakeGeometry& geometry, const Matrix4x4& sourceToData,
                 const NavMeshBuildSource& source) {
    const Vector3 h = source.size * 0.5f;
    float corners[24];
    for (int i = 0; i < 8; ++i) {
        // The corners are transformed one by one, so a rotated or scaled box reaches PrismAround
        // in the data's frame.
        const Vector3 v = sourceToData.MultiplyPoint3x4(detail::BoxCorner(h, i));
        corners[i * 3] = v.x;
        corners[i * 3 + 1] = v.y;
        corners[i * 3 + 2] = v.z;
    }
    // The not-walkable area maps to the null area, so such a modifier takes surface away instead
    // of marking it with a type.
    const uint8_t area = source.area == detail::kNotWalkableArea ? detail::kRecastNullArea
                                                                 : detail::RecastArea(source.area);
    geometry.modifiers.push_back(detail::PrismAround(corners, 0.0f, area));
}

BakeGeometry GeometryOf(const std::vector<NavMeshBuildSource>& sources,
                        const Matrix4x4& worldToData, float slope) {
    BakeGeometry geometry;
    TriangleSink sink(geometry, slope);
    for (const NavMeshBuildSource& source : sources) {
        // Checked for modifiers too, before the area is converted to its Recast value.
        if (source.area < 0 || source.area >= detail::kMaxAreas)
            throw ArgumentOutOfRangeException("A build source's area must lie between 0 and 31.");
        const Matrix4x4 toData = worldToData * source.transform;
        sink.Begin(toData, source.area);
        switch (source.shape) {
            case NavMeshBuildSourceShape::Box:
                AddBox(sink, source.size);
                break;
            case NavMeshBuildSourceShape::Sphere: {
                // The largest extent sets the radius, so uneven sizes still give a true sphere.
                const float r = MaxAbs(source.size) * 0.5f;
                AddRound(sink, CapsuleRings(r, 0.0f));
                break;
            }
            case NavMeshBuildSourceShape::Capsule: {
                const float r = std::max(std::fabs(source.size.x), std::fabs(source.size.z)) * 0.5f;
                // The core's half length is half the height less one cap: size (1, 2, 1) gives
                // radius 0.5 and half 0.5. A height below the diameter would turn it negative, so
                // it is held at 0 and the shape becomes a sphere.
                AddRound(sink,
                         CapsuleRings(r, std::max(0.0f, std::fabs(source.size.y) * 0.5f - r)));
                break;
            }
            case NavMeshBuildSourceShape::Mesh:
                AddMesh(sink, source);
                break;
            case NavMeshBuildSourceShape::ModifierBox:
                AddModifier(geometry, toData, source);
                break;
            default:
                throw ArgumentException("Terrain build sources are not supported.");
        }
    }
    return geometry;
}

// Turns lengths in world units into whole voxels, cs across and ch = cs / 2 up. With cs 0.25, ch
// is 0.125: height 2 gives 16, climb 0.4 gives 3, and radius 0.5 gives 2 with a border of 5.
detail::BakeConfig ConfigOf(const NavMeshBuildSettings& settings, const Bounds& bounds) {
    detail::BakeConfig c;
    c.cs = settings.EffectiveVoxelSize();
    c.ch = c.cs * 0.5f;
    const Vector3 min = bounds.Min(), max = bounds.Max();
    c.bmin[0] = min.x;
    c.bmin[1] = min.y;
    c.bmin[2] = min.z;
    c.bmax[0] = max.x;
    c.bmax[1] = max.y;
    c.bmax[2] = max.z;
    c.tileSize = settings.EffectiveTileSize();
    // Height and radius round up, so the agent gets no less room than it asked for; climb rounds
    // down, so a step above its limit is not let through.
    c.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / c.ch));
    c.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / c.ch));
    c.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / c.cs));
    c.borderSize = c.walkableRadius + 3;
    c.walkableSlope = settings.agentSlope;
    // An area is divided by the area of one cell: 2 with cs 0.25 is 2 / 0.0625 = 32 cells.
    c.minRegionArea = static_cast<int>(settings.minRegionArea / (c.cs * c.cs));
    c.mergeRegionArea = 400;
    c.maxEdgeLength = static_cast<int>(12.0f / c.cs);
    c.maxSimplificationError = 1.3f;
    c.agentHeight = settings.agentHeight;
    c.agentRadius = settings.agentRadius;
    c.agentClimb = settings.agentClimb;
    // Comes last because it works from the config filled in above.
    detail::LayOutTiles(c);
    return c;
}

}  // namespace

void NavMeshBuilder::CollectSources(const Ref<Transform>& root, int32_t includedLayerMask,
                                    NavMeshCollectGeometry geometry, int32_t defaultArea,
                                    const std::vector<NavMeshBuildMarkup>& markups,
                                    std::vector<NavMeshBuildSource>& results) {
    // Earlier contents are dropped, even if nothing is then found.
    results.clear();
    Collector collector{includedLayerMask, geometry, defaultArea, markups, results};
    if (root) {
        // Markups above the root apply too.
        const NavMeshBuildMarkup* inherited = nullptr;
        // Goes upward and stops at the nearest marked ancestor, matching what a walk from the top
        // would have handed down. If that markup ignores its subtree and the root has none of its
        // own, the result is empty.
        for (const GameObject* go = detail::ParentObject(*root->Owner()); go && !inherited;
             go = detail::ParentObject(*go))
            inherited = collector.MarkupOf(*go);
        collector.Visit(*root->Owner(), inherited);
        return;
    }
    // Without a root, the root objects of the loaded scenes are walked, starting with no markup.
    for (Scene* scene : SceneManager::LoadedScenes())
        for (const Ref<GameObject>& go : scene->GetRootGameObjects()) collector.Visit(*go, nullptr);
}

bool NavMeshBuilder::UpdateNavMeshData(const Ref<NavMeshData>& data,
                                       const NavMeshBuildSettings& settings,
                                       const std::vector<NavMeshBuildSource>& sources,
                                       const Bounds& localBounds) {
    if (!data) return false;
    // The settings are checked before ConfigOf divides by the voxel size; the first problem
    // reported becomes the error's text.
    const std::vector<std::string> report = settings.ValidationReport();
    if (!report.empty()) throw ArgumentException(report.front());
    const Vector3 min = localBounds.Min(), max = localBounds.Max();
    const bool finite = std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(min.z) &&
                        std::isfinite(max.x) && std::isfinite(max.y) && std::isfinite(max.z);
    if (!finite || min.x > max.x || min.y > max.y || min.z > max.z)
        throw ArgumentException("The bake bounds must be finite and not negative in size.");
    const detail::BakeConfig config = ConfigOf(settings, localBounds);
    // Sources are in world space and the bounds in the data's frame. With the data at (10, 0, 0)
    // and unrotated, a source at (12, 0, 0) lands at (2, 0, 0). Scale is left at one, so lengths
    // and slopes carry over.
    const Matrix4x4 worldToData =
        Matrix4x4::TRS(data->Position(), data->Rotation(), Vector3::One).Inverse();
    // Geometry and bake are finished before SetBaked is entered, so an error in either leaves the
    // data's earlier bake in place.
    data->SetBaked(detail::Bake(config, GeometryOf(sources, worldToData, settings.agentSlope)),
                   settings.agentTypeID, localBounds);
    return true;
}

Ref<NavMeshData> NavMeshBuilder::BuildNavMeshData(const NavMeshBuildSettings& settings,
                                                  const std::vector<NavMeshBuildSource>& sources,
                                                  const Bounds& localBounds,
                                                  const Vector3& position,
                                                  const Quaternion& rotation) {
    Ref<NavMeshData> data = Object::Create<NavMeshData>(settings.agentTypeID);
    // The pose must be set before the update, which reads it to place the sources.
    data->SetPosition(position);
    data->SetRotation(rotation);
    try {
        UpdateNavMeshData(data, settings, sources, localBounds);
    } catch (...) {
        // The new object has not reached the caller yet, so a failed bake must destroy it here
        // before the error goes on.
        Object::DestroyImmediate(data);
        throw;
    }
    return data;
}

}  // namespace engine
