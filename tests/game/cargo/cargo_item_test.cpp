// Furniture pieces: material swaps of upgrades, variants of one category replacing each other,
// and the placed look.
#include "game/cargo/cargo_item.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "engine/render/mesh_renderer.h"

namespace cargo_test {
namespace {

using engine::GameObject;
using engine::Ref;

// Each call makes a separate material, so the slot comparisons can tell a, b and c apart.
Ref<engine::Material> MakeMaterial(const std::string& name) {
    auto material = engine::Object::Create<engine::Material>();
    material->SetName(name);
    return material;
}

// The upgrade names slot 1. The renderer with three slots goes from a, b, c to a, velvet, c, while
// the one with a single slot gets velvet in its only slot although index 1 is past its end.
TEST(CargoItem, AnUpgradeSwapsOnlyItsMaterialSlotAndItsParts) {
    engine::TestWorld world;
    auto go = GameObject::Create("sofa");
    auto item = go->AddComponent<CargoItem>();
    auto renderer = go->AddComponent<engine::MeshRenderer>();
    const auto a = MakeMaterial("a"), b = MakeMaterial("b"), c = MakeMaterial("c");
    const auto velvet = MakeMaterial("velvet");
    renderer->SetSharedMaterials({a, b, c});
    auto single = GameObject::Create("cushion")->AddComponent<engine::MeshRenderer>();
    single->SetSharedMaterials({a});
    auto cover = GameObject::Create("cover");
    auto bare = GameObject::Create("bare");

    CargoItem::Upgrade upgrade;
    upgrade.objectToEnable = cover->GetTransform();
    upgrade.objectToDisable = bare->GetTransform();
    // In order: the renderers to change, the slot index, the material to put back when the upgrade
    // is off and the one to show when it is on.
    upgrade.materials = {CargoItem::MaterialPath{{renderer, single}, 1, b, velvet}};
    item->upgrades = {upgrade};

    item->SetUpgradeActive(0, true);
    EXPECT_EQ(renderer->SharedMaterials(), (std::vector<Ref<engine::Material>>{a, velvet, c}));
    EXPECT_EQ(single->SharedMaterials(), (std::vector<Ref<engine::Material>>{velvet}));
    EXPECT_TRUE(cover->ActiveSelf());
    EXPECT_FALSE(bare->ActiveSelf());
    // Switching off restores b in slot 1 from the upgrade's own data and reverses the two parts:
    // the cover is hidden and the bare part shown.
    item->DisableAllUpgrades();
    EXPECT_EQ(renderer->SharedMaterials(), (std::vector<Ref<engine::Material>>{a, b, c}));
    EXPECT_FALSE(cover->ActiveSelf());
    EXPECT_TRUE(bare->ActiveSelf());
    item->SetUpgradeActive(5, true);  // no such upgrade: nothing
}

// Within a category at most one variant is on. Turning on variant 2 and then variant 0 must switch
// 2 off without a separate call.
TEST(CargoItem, AVariantReplacesTheOneOnBeforeAndTheItemStartsWithNone) {
    engine::TestWorld world;
    auto go = GameObject::Create("lamp");
    // Kept inactive while the variants are filled in, so that the item's start-up, which turns
    // them off, runs at the activation below and finds them all.
    go->SetActive(false);
    auto item = go->AddComponent<CargoItem>();
    std::vector<Ref<GameObject>> parts;
    CargoItem::CustomUpgrades colours;
    colours.upgrades = engine::Array<CargoItem::Upgrade>(3);
    for (int i = 0; i < 3; ++i) {
        parts.push_back(GameObject::Create("variant " + std::to_string(i)));
        colours.upgrades[i].objectToEnable = parts.back()->GetTransform();
    }
    item->customUpgrades = {colours};
    go->SetActive(true);
    for (const auto& part : parts) EXPECT_FALSE(part->ActiveSelf()) << "off at creation";

    EXPECT_TRUE(item->SetCustomUpgradeActive(0, 2, true));
    EXPECT_TRUE(parts[2]->ActiveSelf());
    EXPECT_TRUE(item->SetCustomUpgradeActive(0, 0, true));
    EXPECT_FALSE(parts[2]->ActiveSelf());
    EXPECT_TRUE(parts[0]->ActiveSelf());
    EXPECT_EQ(item->customUpgrades[0].ActiveItemIndex(), 0);
    // The valid variants are 0 to 2 and the only category is 0, so 3 and 1 are each one past the
    // end. A refusal must also leave the current choice alone, which the last check confirms for
    // variant 0.
    EXPECT_FALSE(item->SetCustomUpgradeActive(0, 3, true)) << "a variant it lacks";
    EXPECT_FALSE(item->SetCustomUpgradeActive(1, 0, true)) << "a category it lacks";
    EXPECT_TRUE(parts[0]->ActiveSelf());
}

TEST(CargoItem, PlacingShowsTheOpenPartsAndTellsTheListeners) {
    engine::TestWorld world;
    auto item = GameObject::Create("box bed")->AddComponent<CargoItem>();
    auto closed = GameObject::Create("closed");
    auto open = GameObject::Create("open");
    // Hidden beforehand, so that finding it active later can only come from the placing.
    open->SetActive(false);
    item->placeStateHandler->closeObjects = {closed};
    item->placeStateHandler->openObjects = {open};
    int heard = 0;
    // The right item adds 1 and a wrong one 100, so the single comparison with 1 checks both the
    // number of calls and the argument.
    item->onPlaced += [&](Ref<CargoItem> placed) { heard += placed == item ? 1 : 100; };
    item->OnPlaced({});
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(closed->ActiveSelf());
    EXPECT_TRUE(open->ActiveSelf());
}

}  // namespace
}  // namespace cargo_test
