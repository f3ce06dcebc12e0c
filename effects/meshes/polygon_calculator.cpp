/*
 * Turns polygons into meshes of up to three parts, fill, wall and edge, each drawn only when its
 * material is set. The parts become sub-meshes of one joined mesh or get an object each.
 * DrawPolygons fits the instance's renderers to the visualizer, assigns the materials, lets the
 * drawer modules fill the shared builder and writes it out with one colour per vertex. Materials,
 * sub-meshes and sections all follow the order fill, wall, edge, with absent parts closing up, and
 * the methods must keep to that order together.
 */
#include "effects/meshes/polygon_calculator.h"

#include <span>

#include "effects/meshes/mesh_output.h"
#include "effects/meshes/polygon_fill_wall_modules.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh.h"
#include "foundation/relays/engine_extensions.h"

using engine::Ref;

namespace {

/// The object's component of type T that is not doomed, or a new one.
template <class T>
Ref<T> LiveSectionComponent(const Ref<engine::GameObject>& object) {
    // Cleanup destroys the first section's components shortly before this lookup, so a found one
    // may be about to vanish and must not be reused.
    for (const Ref<T>& found : object->GetComponents<T>())
        if (!found->IsDoomed()) return found;
    return object->AddComponent<T>();
}

/// The vertex colours of every section: reused from draw to draw.
engine::List<engine::Color>& StaticColorCache() {
    static engine::List<engine::Color> colors;
    return colors;
}

}  // namespace

// ---- PolygonInstance ---------------------------------------------------------------------------

void PolygonInstance::SetColor(const engine::Color& color) {
    if (color == _color) return;
    _color = color;
    engine::List<engine::Color>& colors = StaticColorCache();
    // Recolours the existing meshes without redrawing the polygons. The list is refilled for each
    // mesh, because sections differ in vertex count and a mesh needs one colour per vertex.
    for (const Ref<engine::MeshFilter>& filter : meshFilters) {
        const Ref<engine::Mesh> mesh = filter ? filter->SharedMesh() : Ref<engine::Mesh>();
        if (!mesh) continue;
        colors.Clear();
        for (int32_t i = 0; i < mesh->VertexCount(); ++i) colors.Add(color);
        mesh->SetColors(colors);
    }
}

// ---- PolygonCalculator -------------------------------------------------------------------------

PolygonCalculator& PolygonCalculator::Instance() {
    static PolygonCalculator calculator;
    return calculator;
}

std::shared_ptr<PolygonInstance> PolygonCalculator::CreatePolygonInstance(
    const PolygonVisualizer& visualizer, const Ref<engine::Transform>& parent,
    const engine::Vector3& offset, const engine::Quaternion& rotation,
    const Ref<engine::Transform>& existingTransform) {
    auto instance = std::make_shared<PolygonInstance>();
    // An existing transform is used where it stands: parent, offset and rotation then have no
    // effect.
    if (existingTransform) {
        instance->SetTransform(existingTransform);
    } else {
        const Ref<engine::Transform> tr =
            engine::GameObject::Create("PolygonInstance")->GetTransform();
        tr->SetParent(parent, false);
        tr->SetLocalPosition(offset);
        tr->SetLocalRotation(rotation);
        instance->SetTransform(tr);
    }
    // Needs the transform set above, since the sections are built on it and its children.
    EnsureRendererArray(visualizer, *instance);
    return instance;
}

int32_t PolygonCalculator::GetMaterialCount(const PolygonVisualizer& visualizer) {
    return (visualizer.edgeMaterial ? 1 : 0) + (visualizer.wallMaterial ? 1 : 0) +
           (visualizer.fillMaterial ? 1 : 0);
}

// With all three materials this gives 3 sections apart and 1 joined. Joined stays 1 even without
// any material.
int32_t PolygonCalculator::GetSectionCount(const PolygonVisualizer& visualizer) {
    return visualizer.joinInnerOuterAndWallMeshesIntoOneObject ? 1 : GetMaterialCount(visualizer);
}

void PolygonCalculator::EnsureRendererArray(const PolygonVisualizer& visualizer,
                                            PolygonInstance& instance) {
    const int32_t n = GetSectionCount(visualizer);
    // Only the number of sections matters here: exchanging one material for another keeps the
    // objects. A new instance has no arrays yet, so with at least one section it goes through
    // Cleanup, which also removes the children of an adopted transform.
    if (instance.meshRenderers.LengthOrZero() == n && (n == 0 || !instance.meshRenderers.IsNull()))
        return;
    Cleanup(instance);
    if (n == 0) return;
    instance.meshRenderers = engine::Array<Ref<engine::MeshRenderer>>(n);
    instance.meshFilters = engine::Array<Ref<engine::MeshFilter>>(n);
    const Ref<engine::Transform> tr = instance.Transform();
    for (int32_t k = 0; k < n; ++k) {
        Ref<engine::GameObject> object = tr->GetGameObject();
        // Section 0 sits on the instance's own object and section k on child k - 1, so three
        // sections take the object and two children.
        if (k > 0) {
            // Children that Cleanup has doomed are passed over: each section gets a live one.
            Ref<engine::Transform> child = k - 1 < tr->ChildCount() ? tr->GetChild(k - 1) : nullptr;
            if (!child) {
                child = engine::GameObject::Create("extra renderer")->GetTransform();
                child->SetParent(tr, false);
            }
            child->SetLocalPosition(engine::Vector3::Zero);
            child->SetLocalRotation(engine::Quaternion::Identity);
            object = child->GetGameObject();
        }
        instance.meshRenderers[k] = LiveSectionComponent<engine::MeshRenderer>(object);
        instance.meshFilters[k] = LiveSectionComponent<engine::MeshFilter>(object);
        if (!instance.meshFilters[k]->SharedMesh())
            instance.meshFilters[k]->SetSharedMesh(engine::Object::Create<engine::Mesh>());
    }
}

// Section 0 loses only its components, because its object carries the instance's transform and has
// to outlive the sections. The others lose their whole object. The arrays end up null, which makes
// EnsureRendererArray build anew.
void PolygonCalculator::Cleanup(PolygonInstance& instance) {
    if (!instance.meshRenderers.IsNull()) {
        const int32_t n = instance.meshRenderers.LengthOrZero();
        for (int32_t k = 1; k < n; ++k)
            if (instance.meshRenderers[k])
                EngineExtensions::DestroyObj(instance.meshRenderers[k]->GetGameObject());
        if (n > 0) {
            EngineExtensions::DestroyObj(instance.meshRenderers[0]);
            EngineExtensions::DestroyObj(instance.meshFilters[0]);
        }
        instance.meshRenderers = nullptr;
        instance.meshFilters = nullptr;
    }
    EngineExtensions::DestroyAllChildren(instance.Transform());
}

void PolygonCalculator::SetupMaterialsOfMeshRendererArray(const PolygonVisualizer& visualizer,
                                                          PolygonInstance& instance) {
    int32_t count = 0;
    // Packs the materials that are set to the front, in section order. With only wall and edge,
    // wall takes slot 0 and edge slot 1, the same numbers DrawPolygons works out for them.
    for (const Ref<engine::Material>& material :
         {visualizer.fillMaterial, visualizer.wallMaterial, visualizer.edgeMaterial})
        if (material) _materials[static_cast<size_t>(count++)] = material;
    const auto present =
        std::span<const Ref<engine::Material>>(_materials.data(), static_cast<size_t>(count));
    const int32_t renderers = instance.meshRenderers.LengthOrZero();
    if (visualizer.joinInnerOuterAndWallMeshesIntoOneObject) {
        if (renderers > 0) instance.meshRenderers[0]->SetSharedMaterials(present);
    } else {
        for (int32_t k = 0; k < renderers && k < count; ++k)
            instance.meshRenderers[k]->SetSharedMaterials(
                present.subspan(static_cast<size_t>(k), 1));
    }
    // `present` views this array, so it is emptied only after the last renderer has its materials.
    // The shared calculator then keeps no reference to them between draws.
    for (Ref<engine::Material>& material : _materials) material = nullptr;
}

void PolygonCalculator::DrawPolygons(const engine::Array<Polygon>& polygons,
                                     const PolygonVisualizer& visualizer, PolygonInstance& instance,
                                     const engine::Color& color) {
    // Returning before anything is touched leaves the instance's earlier meshes in place.
    if (polygons.LengthOrZero() == 0 || polygons[0].corners.LengthOrZero() < 2) return;
    // The builder, the material slots and the edge module are shared by all instances, so the
    // claim covers the whole draw.
    const ScratchGuard::Scope claim = _guard.Claim();
    EnsureRendererArray(visualizer, instance);
    SetupMaterialsOfMeshRendererArray(visualizer, instance);
    if (instance.meshFilters.LengthOrZero() == 0) return;
    const bool fill = static_cast<bool>(visualizer.fillMaterial);
    const bool wall = static_cast<bool>(visualizer.wallMaterial);
    const bool edge = static_cast<bool>(visualizer.edgeMaterial);
    // Edge follows whichever of the other parts exist: 2 after both, 1 after one, 0 when it is
    // alone.
    const int32_t edgeSection = (fill ? 1 : 0) + (wall ? 1 : 0);

    if (visualizer.joinInnerOuterAndWallMeshesIntoOneObject) {
        _meshBuilder.Clear();
        // Every polygon adds to all parts in turn, so the sub-mesh has to be selected again for
        // each part of each polygon.
        for (const Polygon& polygon : polygons) {
            if (fill) {
                _meshBuilder.MoveToSpecificSubMesh(0);
                PolygonCalculatorInnerDrawerModule::DrawInnerPolygon(polygon, visualizer,
                                                                     _meshBuilder);
            }
            if (wall) {
                _meshBuilder.MoveToSpecificSubMesh(fill ? 1 : 0);
                PolygonCalculatorWallDrawerModule::DrawWalls(polygon, visualizer, _meshBuilder);
            }
            if (edge) {
                _meshBuilder.MoveToSpecificSubMesh(edgeSection);
                _polygonCalculatorEdgeCornerModule.DrawEdgesAndCorners(polygon, visualizer,
                                                                       _meshBuilder);
            }
        }
        WriteMesh(visualizer, instance.meshFilters[0], color);
        return;
    }
    if (fill) {
        // Each separate part starts from an empty builder; otherwise its mesh would also contain
        // the part written before it.
        _meshBuilder.Clear();
        for (const Polygon& polygon : polygons)
            PolygonCalculatorInnerDrawerModule::DrawInnerPolygon(polygon, visualizer, _meshBuilder);
        WriteMesh(visualizer, instance.meshFilters[0], color);
    }
    if (wall) {
        _meshBuilder.Clear();
        for (const Polygon& polygon : polygons)
            PolygonCalculatorWallDrawerModule::DrawWalls(polygon, visualizer, _meshBuilder);
        WriteMesh(visualizer, instance.meshFilters[fill ? 1 : 0], color);
    }
    if (edge) {
        _meshBuilder.Clear();
        for (const Polygon& polygon : polygons)
            _polygonCalculatorEdgeCornerModule.DrawEdgesAndCorners(polygon, visualizer,
                                                                   _meshBuilder);
        const Ref<engine::MeshFilter>& filter = instance.meshFilters[edgeSection];
        // Only an edge on a child object is shifted. As section 0 it sits on the instance's own
        // transform, and setting the position there would overwrite the offset the instance was
        // placed with.
        if (edgeSection != 0)
            filter->GetTransform()->SetLocalPosition(engine::Vector3::Forward *
                                                     visualizer.edgeZOffset);
        WriteMesh(visualizer, filter, color);
    }
}

void PolygonCalculator::AddColorData(MeshBuilder& meshBuilder, const engine::Color& color) {
    // Runs once the geometry is complete, so that the colours match the final vertex count one to
    // one.
    meshBuilder.colors.Clear();
    for (int32_t i = 0; i < meshBuilder.vertices.Count(); ++i) meshBuilder.colors.Add(color);
}

void PolygonCalculator::WriteMesh(const PolygonVisualizer& visualizer,
                                  const Ref<engine::MeshFilter>& filter,
                                  const engine::Color& color) {
    AddColorData(_meshBuilder, color);
    if (!filter->SharedMesh()) filter->SetSharedMesh(engine::Object::Create<engine::Mesh>());
    const Ref<engine::Mesh>& mesh = filter->SharedMesh();
    MeshOutput::Write(_meshBuilder, mesh);
    // Follows the write, as normals are computed from the mesh's new triangles; tangents come last
    // because they build on the normals.
    if (visualizer.calculateNormals) mesh->RecalculateNormals();
    if (visualizer.calculateTangents) mesh->RecalculateTangents();
}
