/*
 * Checks how the decoration cells and nodes of a level become drawn objects. The grid that maps
 * cells to decoration indexes is tested alone with plain values. Two tests play JSON levels
 * through the fixture and look at the sprite renderers that appear below the player, and two
 * others call a visual or the sprite adapter directly with a parent made on the spot. The adapter
 * registry behind these calls is static, so its state carries over from one test to the next
 * unless it is reset.
 */
#include "level/components/decoration_components.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/texture2d.h"
#include "tests/level/components/visual_fixtures.h"

/// A renderer of its own kind, which the sprite adapter does not update.
class ForeignRenderer : public engine::Behaviour, public IDecorationRenderer {
public:
    // Hands out the transform of the object the behaviour sits on, so code that knows the renderer
    // just by its interface still reaches that object.
    engine::Ref<engine::Transform> Transform() const override { return GetTransform(); }
    REFLECT_DERIVED(ForeignRenderer, engine::Behaviour)
};
REFLECT_DEFINE(ForeignRenderer)

namespace {

using engine::Ref;
using engine::Vector3;

class DecorationComponents : public fixtures::ContentLevelTest, public ::testing::Test {
protected:
    /// The "_decorRenderer" group under the player.
    Ref<engine::Transform> Group() const {
        // A missing group is recorded as a failure but still returned, because gtest's ASSERT
        // macros cannot be used in a function that returns a value.
        const Ref<engine::Transform> group = player->GetTransform()->Find("_decorRenderer");
        EXPECT_TRUE(group);
        return group;
    }
    static Ref<engine::SpriteRenderer> RendererOf(const Ref<engine::Transform>& node) {
        return node->GetGameObject()->GetComponent<engine::SpriteRenderer>();
    }
};

// The inner braces fill the rectangle and the index follows: Atom(1, 1, 2, 2, 5) is a block of 2
// by 2 cells from (1, 1) that carries index 5.
Piece::Atom Atom(int32_t x, int32_t y, int32_t w, int32_t h, int32_t index) {
    return {{x, y, w, h}, index};
}

TEST(GridInfo, LaterAtomsPaintOverEarlierOnesAndIndexesComeAscending) {
    GridInfo grid;
    // Index 5 covers (1, 1) to (2, 2) and index 3 covers (0, 0) to (1, 1). Both claim (1, 1), and
    // the later atom, 3, gets it for now.
    grid.Init({Atom(1, 1, 2, 2, 5), Atom(0, 0, 2, 2, 3)});
    // A second Init adds to the grid instead of starting it afresh: (1, 1) turns back to 5, and
    // the other cells keep what the first call painted.
    grid.Init({Atom(1, 1, 1, 1, 5)});
    const struct {
        GridInfo::Int2 cell;
        int32_t index;
    } cells[] = {{{1, 1}, 5}, {{0, 0}, 3}, {{1, 0}, 3}, {{0, 1}, 3}, {{2, 2}, 5}};
    for (const auto& c : cells)
        EXPECT_EQ(grid.Data().At(c.cell).decorID, c.index) << c.cell.x << "," << c.cell.y;
    // An index is listed once however many cells hold it, and 3 comes before 5 although 5 was
    // painted first.
    EXPECT_EQ(grid.GetExistingIndexes(), (std::vector<int32_t>{3, 5}));

    GridInfo flipped;
    // The cells run from 4 - 3 = 1 up to but not including 4, so x = 4 itself stays empty.
    flipped.Init({Atom(4, 0, -3, 1, 0)});
    EXPECT_EQ(flipped.Data().Count(), 3) << "a negative width runs left of x";
    for (int32_t x = 1; x <= 3; ++x) EXPECT_TRUE(flipped.Data().ContainsKey({x, 0})) << x;
    // A null list has to be accepted. The count is read after Clear, so this shows that the call
    // returns, not what it leaves in the grid.
    flipped.Init(nullptr);
    flipped.Clear();
    EXPECT_EQ(flipped.Data().Count(), 0);
    EXPECT_TRUE(flipped.GetExistingIndexes().empty());

    // The row y is compared before x, so (5, 1) sorts before (0, 2) in spite of its larger x; x
    // decides within a row.
    EXPECT_LT((GridInfo::Int2{5, 1}).CompareTo({0, 2}), 0) << "rows first";
    EXPECT_EQ((GridInfo::Int2{3, 2}).CompareTo({3, 2}), 0);
    EXPECT_GT((GridInfo::Int2{4, 2}).CompareTo({3, 2}), 0);
}

TEST_F(DecorationComponents, NodesBecomeSpriteRenderersOfTheLevelsVisualSet) {
    PlayWithSet(R"({"0": {"definition": "DecorationComponent", "position": [1, 2, 0],
        "scale": [2, 2, 1], "nodes": [
          {"transformInfo": {"position": [3, 0, 0]}, "decorId": 0, "flipX": true,
           "color": [255, 0, 0, 128], "materialId": 0},
          {"transformInfo": {"position": [-1, 0, 0]}, "decorId": 1, "materialId": 4,
           "receiveShadows": true}]}})");
    const Ref<engine::Transform> group = Group();
    // The component's position and scale go to the group and are not multiplied into the nodes.
    // The bush keeps its local x of 3, which the group carries to 1 + 2 * 3 = 7 in the player's
    // space.
    EXPECT_TRUE(group->LocalPosition() == Vector3(1, 2, 0));
    EXPECT_TRUE(group->LocalScale() == Vector3(2, 2, 1));
    ASSERT_EQ(group->ChildCount(), 2);

    const Ref<engine::Transform> bush = group->GetChild(0);
    EXPECT_EQ(bush->GetGameObject()->Name(), "bush");
    EXPECT_TRUE(bush->LocalPosition() == Vector3(3, 0, 0));
    const Ref<engine::SpriteRenderer> red = RendererOf(bush);
    ASSERT_TRUE(red);
    EXPECT_EQ(red->Sprite(), engine::AssetDatabase::Load("decor/bush"));
    EXPECT_TRUE(red->FlipX());
    EXPECT_FALSE(red->FlipY());
    // Compared as bytes, since an alpha of 128 / 255 has no exact float value.
    EXPECT_TRUE(engine::Color32(red->Color()) == engine::Color32(255, 0, 0, 128));
    EXPECT_EQ(red->SharedMaterial(), engine::AssetDatabase::Load("decor/ground"));
    EXPECT_EQ(bush->GetGameObject()->GetComponent<SpriteRendererAdapter>()->spriteRenderer, red);

    const Ref<engine::SpriteRenderer> block = RendererOf(group->GetChild(1));
    EXPECT_EQ(block->GetGameObject()->Name(), "block");
    EXPECT_FALSE(block->SharedMaterial()) << "no material under key 4";
    EXPECT_TRUE(block->ReceiveShadows());
    const auto decoration = Get<DecorationComponent::Data>(0);
    // The level's set does not count as a resource of the component, so nothing is listed until
    // the component gets a set of its own.
    EXPECT_EQ(decoration->ResourceCount(), 0);
    // The cast picks the assignment of the base class, because a plain AssetReference can fill
    // just that part of visualSet.
    static_cast<engine::AssetReference&>(decoration->visualSet) =
        engine::AssetReference("decor/garden");
    EXPECT_EQ(decoration->ResourceCount(), 1) << "an own set loads with the level";
}

TEST_F(DecorationComponents, MissingSetsAndKeysShowTheMagentaStandIn) {
    PlayWithSet(R"({"0": {"definition": "DecorationComponent", "setId": 9,
        "nodes": [{"decorId": 0}, {"decorId": 1}]},
        "1": {"definition": "DecorationComponent", "nodes": [{"decorId": 7}]}})");
    int32_t standIns = 0;
    for (const auto& renderer :
         player->GetGameObject()->GetComponentsInChildren<engine::SpriteRenderer>()) {
        const Ref<engine::Sprite> sprite = renderer->Sprite();
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->Name(), " --  Error -- Missing");
        EXPECT_TRUE(sprite->GetRect().Size() == engine::Vector2(64, 64));
        EXPECT_TRUE(sprite->NormalizedPivot() == engine::Vector2(0, 0));
        const Ref<engine::Texture2D> texture = sprite->Texture().As<engine::Texture2D>();
        ASSERT_TRUE(texture);
        EXPECT_TRUE(texture->GetPixel(10, 50) == engine::Color::Magenta);
        ++standIns;
    }
    EXPECT_EQ(standIns, 3);
}

TEST_F(DecorationComponents, ADispatchBeforeAnySetWasLoadedMakesTheRegistry) {
    // Earlier tests may have filled the registry, so it is dropped first and the null check
    // confirms the starting point.
    VisualSet::ResetAdapters();
    ASSERT_EQ(VisualSet::Adapters(), nullptr);
    const Ref<engine::Sprite> sprite = engine::Sprite::Create({0, 0, 10, 10});
    sprite->SetName("dot");
    const Ref<engine::Transform> parent = engine::GameObject::Create("parent")->GetTransform();
    const Ref<IDecorationRenderer> renderer =
        Visual{sprite}.Visualize(nullptr, DecorationComponent::Node{}, false, parent);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->Transform()->GetGameObject()->Name(), "dot") << "drawn, not the stand-in";
    EXPECT_NE(VisualSet::Adapters(), nullptr);

    // An object no adapter draws shows the stand-in; an adapter cannot be registered twice.
    const Ref<engine::Material> other = engine::Object::Create<engine::Material>();
    const Ref<IDecorationRenderer> standIn =
        Visual{other}.Visualize(nullptr, DecorationComponent::Node{}, false, parent);
    EXPECT_EQ(standIn->Transform()->GetGameObject()->Name(), " --  Error -- Missing");
    EXPECT_THROW(VisualSet::Adapters()->RegisterAdapter(engine::TypeOf<engine::Sprite>(),
                                                        std::make_shared<SpriteAdapter>()),
                 engine::ArgumentException);
}

TEST_F(DecorationComponents, UpdatingARendererSetsItInPlaceOrReplacesIt) {
    const Ref<engine::Sprite> sprite = engine::Sprite::Create({0, 0, 10, 10});
    const Ref<engine::Transform> parent = engine::GameObject::Create("parent")->GetTransform();
    SpriteAdapter adapter;
    DecorationComponent::Node node;
    Ref<IDecorationRenderer> renderer = adapter.Visualize(nullptr, sprite, node, false, parent);
    // UpdateVisualization takes the renderer by reference and may swap it, so a second handle is
    // needed to tell an update in place from a replacement.
    const Ref<IDecorationRenderer> first = renderer;
    node.flipY = true;
    adapter.UpdateVisualization(nullptr, renderer, sprite, node, parent);
    EXPECT_EQ(renderer, first);
    EXPECT_TRUE(RendererOf(renderer->Transform())->FlipY());

    const Ref<engine::Transform> stray = engine::GameObject::Create("stray")->GetTransform();
    const auto foreign = stray->GetGameObject()->AddComponent<ForeignRenderer>();
    // The handle now leads to an object without a sprite renderer. The node still has flipY set,
    // so the replacement must show it too.
    renderer = foreign;
    adapter.UpdateVisualization(nullptr, renderer, sprite, node, parent);
    // The reference tests false once its object is destroyed, so the old object must be gone and
    // not merely let go.
    EXPECT_FALSE(stray) << "a renderer of another kind is replaced";
    ASSERT_TRUE(renderer);
    EXPECT_TRUE(RendererOf(renderer->Transform())->FlipY());
}

}  // namespace
