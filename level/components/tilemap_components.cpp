/*
 * Draws a tilemap as one mesh per decoration index and gives it box colliders. CreateRenderer
 * fills the shared grid from the atoms and hands it to the visualizer of each index that has one;
 * a RuleTile then makes a Tilemesh, which stamps its sprite into one mesh for the cells of that
 * index. Colliders come straight from the atoms, not from the grid. The grid is one static object
 * that the next build clears, so builds must not overlap and a visual must not count on its cells
 * later.
 */
#include "level/components/tilemap_components.h"

#include <string>

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics2d/collider2d.h"
#include "engine/render/material_property_block.h"
#include "engine/render/texture.h"
#include "level/components/component_support.h"
#include "level/runtime/level.h"

LEVEL_COMPONENT_DEFINE(TilemapComponent)
REFLECT_DEFINE(Tilemesh)
REFLECT_DEFINE(RuleTile::Rule)
REFLECT_DEFINE(RuleTile)

// ---- TilemapComponent --------------------------------------------------------------------------

GridInfo& TilemapComponent::Data::TempGridInfo() {
    static GridInfo grid;
    return grid;
}

void TilemapComponent::Data::Start(const InitArgs& initData) {
    const engine::Ref<engine::Transform> parent = initData.player->DecorationRoot();
    (void)CreateRenderer(initData.player->level, parent, position, false);
    GenerateColliders(initData.player->PhysicsRoot(), position);
}

std::shared_ptr<TilemapComponent::RendererList> TilemapComponent::Data::CreateRenderer(
    const engine::Ref<Level>& level, const engine::Ref<engine::Transform>& parent,
    const engine::Vector3& offset, bool final) {
    const engine::Ref<engine::Transform> root =
        engine::GameObject::Create("renderer")->GetTransform();
    auto list = std::make_shared<RendererList>(root);
    // The root gets no offset of its own: the offset goes to each visualizer, and RuleTile puts it
    // on the tile. Setting it here as well would shift those tiles twice.
    root->SetParent(parent, false);
    // Each tilemap draws its own cells only: the shared grid starts empty every time.
    GridInfo& grid = TempGridInfo();
    grid.Clear();
    grid.Init(atoms);
    // Without a level or a loaded set this is empty; each index then ends in the warning and the
    // list comes back without entries.
    const engine::Ref<DecorationSet> decorations =
        level ? level->decorationSet.LoadedAsset() : engine::Ref<DecorationSet>();
    for (const int32_t index : grid.GetExistingIndexes()) {
        const engine::Ref<IPieceVisualizer> visualizer =
            decorations ? decorations->GetPieceVisualizer(index) : engine::Ref<IPieceVisualizer>();
        if (!visualizer) {
            engine::Debug::LogWarning("The tiles of index " + std::to_string(index) +
                                      " have no tile visualizer and are not drawn " +
                                      ComponentInput::Place(*this) + ".");
            continue;
        }
        list->Data()[index] = visualizer->Visualize(grid, offset, index, true, root);
    }
    return list;
}

void TilemapComponent::Data::GenerateColliders(const engine::Ref<engine::Transform>& root,
                                               const engine::Vector3& offset) const {
    if (!root) return;
    const engine::Ref<engine::GameObject> object = root->GetGameObject();
    const engine::Vector2 base(offset.x, offset.y);
    for (const Piece::Atom& atom : atoms) {
        const auto box = object->AddComponent<engine::BoxCollider2D>();
        // The drawn cells sit around whole coordinates when the sprite is centred on its pivot,
        // hence the half step back. A rectangle from (2, 3) of size (4, 1) has its centre at (4,
        // 3.5) and gives (3.5, 3), the middle of cells 2 to 5 in row 3.
        box->SetOffset(base + atom.rectangle.center() - engine::Vector2(0.5f, 0.5f));
        box->SetSize(atom.rectangle.size());
    }
}

// ---- Tilemesh ----------------------------------------------------------------------------------

void Tilemesh::UpdateMesh(const GridInfo& gi, const engine::Ref<engine::Material>& mat,
                          int32_t decorIndex, const RuleTile& rule, const engine::Vector3& offset) {
    EnsureComponent(_mr);
    // The filter has to exist before the mesh is prepared, since GenerateMeshObj looks in it for a
    // mesh to refill.
    EnsureComponent(_mf);
    _mf->SetSharedMesh(PrepareMeshFromGridInfo(gi, decorIndex, rule));
    _mr->SetSharedMaterial(mat);
    GetTransform()->SetLocalPosition(offset);
    // The texture goes into the renderer's property block, not the material, so tiles with
    // different sprites can share one material. The block is read first so that other values in it
    // survive the write back.
    engine::MaterialPropertyBlock block;
    _mr->GetPropertyBlock(block);
    const engine::Ref<engine::Sprite>& stamp = rule.m_DefaultSprite;
    block.SetTexture("_MainTex", stamp ? stamp->Texture().As<engine::Texture>()
                                       : engine::Ref<engine::Texture>());
    _mr->SetPropertyBlock(block);
}

// Redraws without a rule: cells of every index are stamped with the sprite kept from the last call
// with a rule, and place and texture stay as they were. With no sprite kept, the mesh comes out
// empty.
void Tilemesh::UpdateMesh(const GridInfo& gi, const engine::Ref<engine::Material>& mat) {
    EnsureComponent(_mr);
    EnsureComponent(_mf);
    _mf->SetSharedMesh(PrepareMeshFromGridInfo(gi));
    _mr->SetSharedMaterial(mat);
}

engine::Ref<engine::Mesh> Tilemesh::PrepareMeshFromGridInfo(const GridInfo& gi, int32_t index,
                                                            const RuleTile& rule) {
    sprite = rule.m_DefaultSprite;
    return Stamp(gi, false, index);
}

engine::Ref<engine::Mesh> Tilemesh::PrepareMeshFromGridInfo(const GridInfo& gi) {
    return Stamp(gi, true, 0);
}

engine::Ref<engine::Mesh> Tilemesh::Stamp(const GridInfo& gi, bool anyIndex, int32_t index) {
    std::vector<engine::Vector3> vertices;
    std::vector<int32_t> triangles;
    std::vector<engine::Vector2> uvs;
    // A tile without a sprite stamps nothing: its mesh stays empty.
    if (sprite) {
        const engine::Bounds bounds = sprite->Bounds();
        spriteSize = {bounds.extents.x, bounds.extents.y};
        const auto corners = sprite->Vertices();
        const auto cornerUVs = sprite->UV();
        constexpr auto quad = engine::Sprite::Triangles();
        // Counts stamped cells, not visited ones, as it leads to the cell's first vertex. With 4
        // corners, index 2 of the third stamped cell becomes 2 + 2 * 4 = 10; counting skipped
        // cells too would point past the vertices.
        int32_t k = 0;
        for (const auto& cell : gi.Data()) {
            if (!anyIndex && cell.value.decorID != index) continue;
            const auto x = static_cast<float>(cell.key.x), y = static_cast<float>(cell.key.y);
            for (size_t i = 0; i < corners.size(); ++i) {
                vertices.emplace_back(corners[i].x + x, corners[i].y + y, 0.0f);
                uvs.push_back(cornerUVs[i]);
            }
            for (const int32_t t : quad)
                triangles.push_back(t + k * static_cast<int32_t>(corners.size()));
            ++k;
        }
    }
    return GenerateMeshObj(vertices, triangles, uvs);
}

engine::Ref<engine::Mesh> Tilemesh::GenerateMeshObj(const std::vector<engine::Vector3>& vertices,
                                                    const std::vector<int32_t>& triangles,
                                                    const std::vector<engine::Vector2>& uvs) {
    engine::Ref<engine::Mesh> mesh = _mf ? _mf->SharedMesh() : engine::Ref<engine::Mesh>();
    if (!mesh) mesh = engine::Object::Create<engine::Mesh>();
    // Large grids need wide indices.
    if (vertices.size() > static_cast<size_t>(engine::Mesh::kMaxVertices16Bit))
        mesh->SetIndexFormat(engine::IndexFormat::UInt32);
    // Cleared before the new lists go in, so that old triangles do not refer to vertices a smaller
    // grid no longer has. The vertices go first because the triangles index them.
    mesh->Clear();
    mesh->SetVertices(vertices);
    mesh->SetTriangles(triangles, 0);
    mesh->SetUVs(0, uvs);
    return mesh;
}

// ---- RuleTile ----------------------------------------------------------------------------------

engine::Ref<IPieceRenderer> RuleTile::Visualize(const GridInfo& gi, const engine::Vector3& offset,
                                                int32_t decorIndex, bool final,
                                                const engine::Ref<engine::Transform>& parent) {
    const engine::Ref<engine::GameObject> tile = engine::GameObject::Create("tile");
    tile->GetTransform()->SetParent(parent, false);
    const auto mesh = tile->AddComponent<Tilemesh>();
    mesh->UpdateMesh(gi, material, decorIndex, *this, offset);
    return mesh;
}

void RuleTile::UpdateVisuals(const engine::Ref<engine::Object>& obj, const GridInfo& gi) {
    engine::Ref<Tilemesh> mesh = obj.As<Tilemesh>();
    if (!mesh)
        if (const auto component = obj.As<engine::Component>())
            mesh = component->GetGameObject()->GetComponent<Tilemesh>();
    if (!mesh) engine::ThrowNullReference();
    // The material already shown is kept, even an empty one; the rule's own is used when there is
    // no renderer yet.
    mesh->UpdateMesh(gi, mesh->MeshRenderer() ? mesh->MeshRenderer()->SharedMaterial() : material);
}

void RuleTile::UpdateVisuals(const engine::Ref<engine::Object>& obj, const GridInfo& gi,
                             int32_t decorIndex) {
    throw engine::NotImplementedException("The method or operation is not implemented.");
}

void RuleTile::UpdateData(const engine::Ref<IPieceRenderer>& renderer, const GridInfo& gi,
                          const engine::Vector3& offset, int32_t decorIndex, bool final) {
    // Expects a Tilemesh such as Visualize returns; another kind of renderer raises. The redraw
    // repeats the full update, so a changed sprite, material or offset shows as well.
    const engine::Ref<Tilemesh> mesh = renderer.As<Tilemesh>();
    if (!mesh) engine::ThrowNullReference();
    mesh->UpdateMesh(gi, material, decorIndex, *this, offset);
}
