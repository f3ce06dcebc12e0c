// Item-set spawners started in a level of the screen flow: the equipped item's template placed
// at the spawner's pose, the transform taken from an item's first content, and the starts that
// fail for want of an equipped template or a shell level player.
#include "shell/economy/item_set_spawner_component.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "economy_fixture.h"
#include "engine/base/errors.h"
#include "engine/render/sprite_renderer.h"

namespace economy_test {
namespace {

/// A spawner whose authored scale the test sets.
class PlacingSpawner : public ItemSetSpawnerComponent::Data {
public:
    // The value goes straight into `_scale`, and a start then multiplies it with the template's
    // own scale, axis by axis.
    void SetScale(const engine::Vector3& scale) { _scale = scale; }
};

// Every test here gets a fresh set of three items that cover the kinds of first content: a whole
// object, a component, and a sprite, which has no transform. Item 0 is the default, so a test that
// wants another item has to equip it before the start.
class ItemSetSpawners : public EconomyTest {
protected:
    ItemSetSpawners() {
        // Item 0 stands for itself as a whole object, item 1 through a component.
        hat = engine::GameObject::Create("Hat");
        // Neither template has a scale of one, so a placement that dropped the template's scale
        // would show in the expected products.
        hat->GetTransform()->SetLocalScale({2, 2, 2});
        auto cape = engine::GameObject::Create("Cape");
        cape->GetTransform()->SetLocalScale({1, 3, 1});
        capeRenderer = cape->AddComponent<engine::SpriteRenderer>();
        skins = MakeSet("skins", false, {{"Hat"}, {"Cape"}, {"Nothing"}}, 0);
        (*skins->items)[0]->contents = {hat};
        (*skins->items)[1]->contents = {capeRenderer};
        (*skins->items)[2]->contents = {engine::Sprite::Create(engine::Rect(0, 0, 1, 1))};
    }

    /// A spawner of `set` at (1, 2, 3), turned 90 degrees about y, scaled (1, 2, 3).
    static std::shared_ptr<PlacingSpawner> MakeSpawner(const Ref<ItemSet>& set) {
        auto spawner = std::make_shared<PlacingSpawner>();
        spawner->set = set;
        spawner->position = {1, 2, 3};
        spawner->SetRotation(engine::Quaternion::Euler(0, 90, 0));
        spawner->SetScale({1, 2, 3});
        return spawner;
    }

    Ref<engine::GameObject> hat;
    Ref<engine::SpriteRenderer> capeRenderer;
    Ref<ItemSet> skins;
};

TEST_F(ItemSetSpawners, TheEquippedItemsTemplateIsPlacedAtThePoseOverItsOwnScale) {
    const struct {
        int32_t equipped;
        const char* name;
        engine::Vector3 scale;
    } cases[] = {{0, "Hat(Clone)", {2, 4, 6}}, {1, "Cape(Clone)", {1, 6, 3}}};
    for (const auto& c : cases) {
        // Equipping comes before the start because the start looks up the equipped item; a later
        // change would not reach this spawner's instance.
        progress()->GetItemSet(*skins)->SetEquippedItem(c.equipped);
        const auto spawner = MakeSpawner(skins);
        StartInLevel(*spawner, player());
        const Ref<engine::Transform>& placed = spawner->Instance();
        ASSERT_TRUE(placed) << c.name;
        EXPECT_EQ(placed->GetGameObject()->Name(), c.name);
        // The instance hangs under the player, so its local pose below can be compared directly
        // with the spawner's own position and rotation.
        EXPECT_EQ(placed->Parent(), player()->GetTransform()) << c.name;
        EXPECT_TRUE(placed->LocalPosition() == engine::Vector3(1, 2, 3)) << c.name;
        EXPECT_TRUE(placed->LocalRotation() == engine::Quaternion::Euler(0, 90, 0)) << c.name;
        // Scales multiply per axis with the spawner's (1, 2, 3): the hat's (2, 2, 2) gives (2, 4,
        // 6), and the cape's (1, 3, 1) gives (1, 6, 3).
        EXPECT_TRUE(placed->LocalScale() == c.scale) << c.name;
        EXPECT_TRUE(placed->GetGameObject()->ActiveSelf()) << c.name;
    }
    // Scaling has to happen on the copy. Were the template itself scaled, each further start would
    // multiply the result again.
    EXPECT_TRUE(hat->GetTransform()->LocalScale() == engine::Vector3(2, 2, 2)) << "untouched";
}

TEST_F(ItemSetSpawners, AnItemsTemplateIsTheTransformOfItsFirstContent) {
    EXPECT_EQ(PlacingSpawner::GetPrefab((*skins->items)[0]), hat->GetTransform())
        << "a whole object";
    EXPECT_EQ(PlacingSpawner::GetPrefab((*skins->items)[1]), capeRenderer->GetTransform())
        << "a component";
    // A sprite yields an empty reference instead of an exception here; a start with the same item
    // turns that into an ArgumentException, as the next test shows.
    EXPECT_FALSE(PlacingSpawner::GetPrefab((*skins->items)[2])) << "an asset of another kind";
    // A new item has a null contents array, while the zero-length array set below exists but has
    // no element 0, so the two cases fail with different exceptions.
    auto empty = std::make_shared<ItemSet::Item>();
    EXPECT_THROW((void)PlacingSpawner::GetPrefab(empty), engine::NullReferenceException)
        << "no contents";
    empty->contents = engine::Array<Ref<engine::Object>>(0);
    EXPECT_THROW((void)PlacingSpawner::GetPrefab(empty), engine::IndexOutOfRangeException);
    EXPECT_THROW((void)PlacingSpawner::GetPrefab(nullptr), engine::NullReferenceException);
}

TEST_F(ItemSetSpawners, AStartWithoutAnEquippedTemplateOrAShellPlayerFailsAndPlacesNothing) {
    // This player is a LevelPlayer but not the shell's kind, which the last case needs.
    const auto plain = engine::GameObject::Create("Plain")->AddComponent<LevelPlayer>();
    const auto placedUnder = [](const Ref<LevelPlayer>& by) {
        return by->GetTransform()->ChildCount();
    };
    // The count is taken before the failing starts, so children the player already has do not
    // disturb the comparison.
    const int32_t before = placedUnder(player());

    const auto noneEquipped = MakeSet("bare", false, {{"Hat"}});  // no default item
    const auto spawner = MakeSpawner(noneEquipped);
    EXPECT_THROW(StartInLevel(*spawner, player()), engine::NullReferenceException);
    // The default item is a valid template, so the sprite item must be equipped explicitly to
    // reach this failure.
    progress()->GetItemSet(*skins)->SetEquippedItem(2);
    const auto notATemplate = MakeSpawner(skins);
    EXPECT_THROW(StartInLevel(*notATemplate, player()), engine::ArgumentException)
        << "the equipped item is a sprite: nothing to copy";
    const auto noSet = MakeSpawner(nullptr);
    EXPECT_THROW(StartInLevel(*noSet, player()), engine::NullReferenceException);
    // One comparison covers all three failed starts: none of them may leave a child under the
    // player.
    EXPECT_EQ(placedUnder(player()), before);
    EXPECT_FALSE(spawner->Instance());

    // A valid template is equipped again, so the player's type is the one thing left that can make
    // this start fail.
    progress()->GetItemSet(*skins)->SetEquippedItem(0);
    const auto outside = MakeSpawner(skins);
    EXPECT_THROW(StartInLevel(*outside, plain), engine::InvalidCastException);
    EXPECT_EQ(placedUnder(plain), 0);
}

}  // namespace
}  // namespace economy_test
