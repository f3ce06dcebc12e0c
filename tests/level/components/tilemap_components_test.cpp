/*
 * Plays small levels written as JSON and checks what their tilemaps leave in the scene. Drawing
 * and collision are checked apart: merged meshes hang below the player's decoration root, one
 * renderer object per tilemap with one tile object per drawn index, while the boxes sit together
 * on the physics root. The helpers read from the fixture's player, so a level has to be played
 * before they are called. The last test needs no level and drives a rule tile directly on a grid
 * built by hand.
 */
#include "level/components/tilemap_components.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics2d/collider2d.h"
#include "tests/level/components/visual_fixtures.h"

namespace {

using engine::Ref;
using engine::Vector2;
using engine::Vector3;

class TilemapComponents : public fixtures::ContentLevelTest, public ::testing::Test {
protected:
    // Returns the boxes of the whole level in one list, not per tilemap, because they are
    // components of the one physics root object.
    std::vector<Ref<engine::BoxCollider2D>> Boxes() const {
        return player->PhysicsRoot()->GetGameObject()->GetComponents<engine::BoxCollider2D>();
    }
    /// The tile objects of the tilemap under `key`, by decoration index.
    std::vector<Ref<engine::Transform>> Roots() const {
        std::vector<Ref<engine::Transform>> roots;
        const Ref<engine::Transform> decoration = player->DecorationRoot();
        for (int32_t i = 0; i < decoration->ChildCount(); ++i)
            roots.push_back(decoration->GetChild(i));
        return roots;
    }
    static Ref<engine::Mesh> MeshOf(const Ref<engine::Transform>& tile) {
        return tile->GetGameObject()->GetComponent<engine::MeshFilter>()->SharedMesh();
    }
};

// One tilemap at (10, 5) covers both paths: index 0 fills a row of three cells, index 1 a single
// cell above it. The mesh carries the tilemap's position in its transform, whereas the boxes carry
// it in their offset.
TEST_F(TilemapComponents, EachIndexBecomesOneMergedMeshAndEachRectangleABox) {
    PlayWithSet(R"({"0": {"definition": "TilemapComponent", "position": [10, 5, 0], "atoms": [
        {"rectangle": {"m_XMin": 0, "m_YMin": 0, "m_Width": 3, "m_Height": 1}, "decorationID": 0},
        {"rectangle": {"m_XMin": 0, "m_YMin": 1, "m_Width": 1, "m_Height": 1}, "decorationID": 1}]}})");
    const std::vector<Ref<engine::Transform>> roots = Roots();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->GetGameObject()->Name(), "renderer");
    ASSERT_EQ(roots[0]->ChildCount(), 2);
    const Ref<engine::Transform> row = roots[0]->GetChild(0);
    EXPECT_EQ(row->GetGameObject()->Name(), "tile");
    EXPECT_TRUE(row->LocalPosition() == Vector3(10, 5, 0));

    // The block sprite is a unit quad of 4 corners and 2 triangles, stamped at 3 cells.
    const Ref<engine::Mesh> mesh = MeshOf(row);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->VertexCount(), 12);
    const std::vector<int32_t> indices = mesh->GetTriangles(0);
    ASSERT_EQ(indices.size(), 18u);
    // Each cell adds 4 vertices and 6 indices, so the third cell starts at index 12 and vertex 8:
    // the quad's 0, 1, 2, 2, 3, 0 becomes 8, 9, 10, 10, 11, 8.
    EXPECT_EQ(std::vector<int32_t>(indices.begin() + 12, indices.end()),
              (std::vector<int32_t>{8, 9, 10, 10, 11, 8}))
        << "the third cell's indices are raised by 8";
    // Vertices are local to the tile object and cells are centred on whole numbers: the third
    // cell's centre (2, 0) less half a cell gives (1.5, -0.5), without the tilemap's (10, 5).
    EXPECT_TRUE(mesh->Vertices()[8] == Vector3(1.5f, -0.5f, 0)) << mesh->Vertices()[8].ToString();
    EXPECT_EQ(mesh->UV().size(), 12u);
    const Ref<Tilemesh> tiles = row->GetGameObject()->GetComponent<Tilemesh>();
    EXPECT_TRUE(tiles->spriteSize == Vector2(0.5f, 0.5f));
    EXPECT_EQ(tiles->MeshRenderer()->SharedMaterial(), engine::AssetDatabase::Load("decor/ground"));
    EXPECT_EQ(MeshOf(roots[0]->GetChild(1))->VertexCount(), 4);

    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0]->Size() == Vector2(3, 1));
    // The offset is position plus rectangle minimum plus (size - 1) / 2, since a cell's centre
    // lies on its coordinate: 10 + 0 + 1 = 11 for the row three cells wide, and 10 + 0 + 0 = 10
    // for the single cell.
    EXPECT_TRUE(boxes[0]->Offset() == Vector2(11, 5));
    EXPECT_TRUE(boxes[1]->Size() == Vector2(1, 1));
    EXPECT_TRUE(boxes[1]->Offset() == Vector2(10, 6));
    EXPECT_TRUE(boxes[0]->OverlapPoint({9.6f, 5.0f})) << "cell (0, 0) reaches to x - 0.5";
    EXPECT_FALSE(boxes[0]->OverlapPoint({9.4f, 5.0f}));
}

// Both tilemaps use decoration index 0, so cells gathered by index alone would mix. The counts
// tell them apart: 4 cells give 16 vertices, 1 cell gives 4, and a second mesh drawn from both
// would have 20.
TEST_F(TilemapComponents, ALaterTilemapDrawsOnlyItsOwnCells) {
    PlayWithSet(R"({
        "0": {"definition": "TilemapComponent", "atoms": [
            {"rectangle": {"m_XMin": 0, "m_YMin": 0, "m_Width": 4, "m_Height": 1}, "decorationID": 0}]},
        "1": {"definition": "TilemapComponent", "atoms": [
            {"rectangle": {"m_XMin": 0, "m_YMin": 5, "m_Width": 1, "m_Height": 1}, "decorationID": 0}]}})");
    const auto roots = Roots();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(MeshOf(roots[0]->GetChild(0))->VertexCount(), 16);
    EXPECT_EQ(MeshOf(roots[1]->GetChild(0))->VertexCount(), 4)
        << "the first tilemap's cells are not drawn again";
}

TEST_F(TilemapComponents, AnIndexWithoutVisualizerIsSkippedAndLogged) {
    const engine::LogCapture log;
    PlayWithSet(R"({"0": {"definition": "TilemapComponent", "atoms": [
        {"rectangle": {"m_XMin": 0, "m_YMin": 0, "m_Width": 1, "m_Height": 1}, "decorationID": 3},
        {"rectangle": {"m_XMin": 1, "m_YMin": 0, "m_Width": 1, "m_Height": 1}, "decorationID": 1}]},
        "1": {"definition": "TilemapComponent"}})");
    const auto roots = Roots();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->ChildCount(), 1) << "index 1 is drawn, index 3 is not";
    // Exactly one warning for the whole level: the skipped index is reported once, and the second
    // tilemap, which has no atoms, adds none.
    ASSERT_EQ(log.Count(engine::LogType::Warning), 1u);
    EXPECT_NE(log.Entries()[0].message.find("index 3"), std::string::npos)
        << log.Entries()[0].message;
    EXPECT_EQ(Boxes().size(), 2u) << "the colliders do not depend on the drawing";
    EXPECT_EQ(roots[1]->ChildCount(), 0) << "no atoms: an empty renderer";
}

// The grid has two cells of index 0 and one of index 2, so the vertex count shows which cells were
// drawn: 4 for index 2, 8 for index 0, 12 for all three.
TEST(RuleTile, RedrawsAllCellsWithItsSpriteAndRefusesTheIndexedRedraw) {
    engine::TestWorld world;
    RuleTile rule;
    rule.m_DefaultSprite = engine::Sprite::Create({0, 0, 100, 100});
    GridInfo grid;
    grid.Init({{{0, 0, 2, 1}, 0}, {{0, 1, 1, 1}, 2}});
    const Ref<engine::Transform> parent = engine::GameObject::Create("root")->GetTransform();
    const Ref<IPieceRenderer> renderer = rule.Visualize(grid, {}, 2, true, parent);
    const Ref<Tilemesh> mesh = renderer.As<Tilemesh>();
    EXPECT_EQ(mesh->MeshFilter()->SharedMesh()->VertexCount(), 4);
    // Without an index the redraw ignores the one given to Visualize and takes the whole grid.
    rule.UpdateVisuals(mesh, grid);
    EXPECT_EQ(mesh->MeshFilter()->SharedMesh()->VertexCount(), 12) << "every cell";
    // UpdateData goes back to a single index, here 0 with its 2 cells, and also moves the tile
    // object to the position passed in.
    rule.UpdateData(renderer, grid, {1, 0, 0}, 0, true);
    EXPECT_EQ(mesh->MeshFilter()->SharedMesh()->VertexCount(), 8);
    EXPECT_TRUE(mesh->GetTransform()->LocalPosition() == Vector3(1, 0, 0));
    EXPECT_THROW(rule.UpdateVisuals(mesh, grid, 0), engine::NotImplementedException);
    EXPECT_FALSE(rule.SupportCollider());
}

}  // namespace
