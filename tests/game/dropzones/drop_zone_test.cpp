// Furniture slots: the mask bits, the mask saved and rebuilt across a reload, prices by the
// slot's multiplier, customisation groups and their saved variants, and the checks of the
// level's data.
#include "game/dropzones/drop_zone_component.h"

#include <gtest/gtest.h>

#include "game/cargo/cargo_stack_component.h"
#include "game/dropzones/drop_zone_manager_component.h"
#include "game/dropzones/item_drop_zone.h"
#include "services/analytics/game_context_with_analytics.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using Zone = DropZoneComponent::Data;
using Path = DropZoneComponent::ItemPath;

// The saved mask holds the root in bit 0, sub-item n in bit n + 1 and upgrade n in bit 32 + n.
// Sub-item 30 thus lands in bit 31, right below upgrade 0, and upgrade 31 takes bit 63, the sign
// bit, which makes the value INT64_MIN. Existing saves depend on this layout.
TEST(DropZoneMask, EveryPieceAndUpgradeHasItsOwnBit) {
    const struct {
        Path path;
        int32_t upgrade;
        int64_t mask;
    } cases[] = {{Path::Root(), -1, 1},
                 {Path::GetSubItemPath(0), -1, 2},
                 {Path::GetSubItemPath(30), -1, int64_t{1} << 31},
                 {Path::InValid(), 0, int64_t{1} << 32},
                 {Path::InValid(), 31, INT64_MIN}};
    for (const auto& c : cases) {
        // New data for each case, so a mask shows one bit and nothing from the case before.
        DropZoneComponent::SaveData data;
        if (c.upgrade < 0)
            data.SetIsUnlocked(c.path, true);
        else
            data.SetUpgradeUnlocked(c.upgrade, true);
        EXPECT_EQ(data.SaveValue(), c.mask) << c.path._value << " " << c.upgrade;
    }
    DropZoneComponent::SaveData none;
    // Unchecked, index 31 would land in bit 32 and unlock upgrade 0, and upgrade 32 would need a
    // bit past the 64 there are. Both are ignored and the mask stays 0.
    none.SetIsUnlocked(Path::GetSubItemPath(31), true);  // past the last sub-item
    none.SetUpgradeUnlocked(32, true);
    EXPECT_EQ(none.SaveValue(), 0);
}

class DropZones : public CargoContextTest {
protected:
    DropZones() {
        Boot();
        // Save keys contain the id of the level the context opened last, so the tests build their
        // expected keys from it.
        level = GameContextWithAnalytics::LastOpenedId(*context).ToString();
    }
    std::string level;
};

// The exact prices all end in a half, which is where rounding rules differ. Going to the even
// neighbour turns 151.5 into 152 and 1.5 into 2, but 4.5 into 4, 2.5 into 2 and 50.5 into 50;
// rounding halves up would give 5, 3 and 51.
TEST_F(DropZones, PricesScaleByTheSlotAndRoundHalvesToEven) {
    auto player = Play("levels/zones");
    const struct {
        int32_t key, subItem, income;
    } cases[] = {{6, -1, 152} /* 151.5 */, {6, 0, 158} /* 157.5 */, {6, 1, 4} /* 4.5 */,
                 {7, 1, 2} /* 1.5 */,      {7, 2, 2} /* 2.5 */,     {7, -1, 50} /* 50.5 */};
    for (const auto& c : cases)
        EXPECT_EQ(At<Zone>(player, c.key)->GetIncome(c.subItem), c.income) << c.key << c.subItem;
    int32_t cost = 0, income = 0;
    // Cost and income come back through the two output arguments and follow the same rounding: 4.5
    // goes down to 4 and 7.5 goes up to 8.
    At<Zone>(player, 6)->GetUpgradeMoney(0, cost, income);
    EXPECT_EQ(cost, 4);    // 4.5
    EXPECT_EQ(income, 8);  // 7.5
}

TEST_F(DropZones, TheMaskIsSavedAndThePlacedFurnitureRebuiltOnTheNextLoad) {
    auto player = Play("levels/zones");
    const auto supply = CargoStackComponent::Get(player);
    auto sofa = At<Zone>(player, 1);
    auto predefined = At<Zone>(player, 2);
    EXPECT_TRUE(predefined->PlacedItem()) << "a predefined slot shows its root at once";
    // -1 is the fallback for a missing key. The root of a predefined slot comes from the level
    // data, so showing it writes nothing.
    EXPECT_EQ(Progress()->GetLong(predefined->SaveKey(), -1), -1) << "but saves nothing";
    EXPECT_FALSE(sofa->PlacedItem());

    // The root is placed before sub-item 1, which hangs under it.
    sofa->TakeCargo(supply->InstantiateCargo(*sofa, -1), false, true);
    sofa->TakeCargo(supply->InstantiateCargo(*sofa, 1), false, true);
    sofa->UnlockUpgrade(1);
    predefined->TakeCargo(supply->InstantiateCargo(*predefined, 0), false, true);
    EXPECT_EQ(sofa->SaveKey(), "dz_" + level + "_1");
    // 0b101 is the root (bit 0) and sub-item 1 (bit 2); upgrade 1 adds bit 33. Sub-item 0 was
    // skipped, so bit 1 stays clear.
    EXPECT_EQ(Progress()->GetLong(sofa->SaveKey(), -1), 0b101 | (int64_t{1} << 33));
    // Only sub-item 0 (bit 1) was placed here, yet bit 0 is saved along with it, which gives 3.
    EXPECT_EQ(Progress()->GetLong(predefined->SaveKey(), -1), 0b11)
        << "the predefined root is saved with the first piece placed in it";
    // The first run has to end before the level is played again, so that everything seen below is
    // rebuilt from the save.
    End(player);

    player = Play("levels/zones");
    // Fetched again, because the zone data of the first run belongs to the player that was ended.
    sofa = At<Zone>(player, 1);
    ASSERT_TRUE(sofa->PlacedItem());
    const auto root = sofa->PlacedItem()->GetTransform();
    EXPECT_EQ(root->Parent(), player->GetTransform());
    EXPECT_TRUE(root->LocalPosition() == engine::Vector3(2, 0, 1));
    EXPECT_FALSE(sofa->CanTakeCargo(sofa->PlacedItem()));
    // Cover and Blanket belong to the sofa and count as children even while inactive; only the
    // pillow was added by the save.
    ASSERT_EQ(root->ChildCount(), 3) << "Cover, Blanket and the pillow";
    const auto pillow = root->Find("Pillow");
    ASSERT_TRUE(pillow) << "sub-item 1 is rebuilt under its root";
    EXPECT_LT((pillow->LocalPosition() - engine::Vector3(-0.5f, 0.4f, 0)).Magnitude(), 1e-5f);
    EXPECT_FALSE(root->Find("Cushion"));
    EXPECT_FALSE(root->Find("Cover")->GetGameObject()->ActiveSelf()) << "upgrade 0 stays off";
    EXPECT_TRUE(root->Find("Blanket")->GetGameObject()->ActiveSelf()) << "upgrade 1 is on";
    EXPECT_FALSE(sofa->DropZoneInstance()->visualModule->sprite->Enabled()) << "outline hidden";
    EXPECT_TRUE(At<Zone>(player, 2)->IsUnlocked(0));
}

TEST_F(DropZones, AGroupThatCustomisesTogetherSharesItsFlagAndItsVariants) {
    auto player = Play("levels/zones");
    const auto supply = CargoStackComponent::Get(player);
    // Zones 3 and 4 share one set of variants. Zone 5 unlocks together with them but keeps
    // variants of its own.
    auto a = At<Zone>(player, 3), b = At<Zone>(player, 4), own = At<Zone>(player, 5);
    for (const auto& zone : {a, b, own})
        zone->TakeCargo(supply->InstantiateCargo(*zone, -1), false, true);
    EXPECT_EQ(a->CustomizationGroup(), b->CustomizationGroup());
    EXPECT_NE(a->CustomizationGroup(), own->CustomizationGroup());
    // Two separate group objects use one save key for the unlock, which is why unlocking through
    // one zone below also unlocks zone 5.
    EXPECT_EQ(a->CustomizationGroup()->SaveKey(), own->CustomizationGroup()->SaveKey())
        << "one unlock flag for the group";

    a->UnlockCustomization();
    EXPECT_TRUE(Progress()->GetBool("unlock_" + level + "_lamps", false));
    EXPECT_TRUE(own->IsCustomizationUnlocked());
    // The first argument is the category and the second the variant chosen in it.
    a->UpdateCustomization(0, 2);
    const auto shade = [](const std::shared_ptr<Zone>& zone, const char* name) {
        return zone->PlacedItem()->GetTransform()->Find(name)->GetGameObject()->ActiveSelf();
    };
    EXPECT_TRUE(shade(a, "Blue"));
    EXPECT_TRUE(shade(b, "Blue")) << "the other zone of the group follows";
    EXPECT_FALSE(shade(own, "Blue")) << "a zone with its own variants does not";
    const auto* saved = Progress()->GetBytes("u_" + level + "_lamps");
    ASSERT_NE(saved, nullptr);
    // The array holds one byte per category. Category 0 now has variant 2, and category 1 is
    // written along although nobody chose it.
    EXPECT_EQ(saved->Length(), 2);
    EXPECT_EQ((*saved)[0], 2);
    EXPECT_EQ(Progress()->GetBytes("u_" + level + "_5"), nullptr) << "never written yet: absent";
}

TEST_F(DropZones, AShortSavedVariantArrayReadsMissingCategoriesAsZeroAndGrowsOnWrite) {
    const std::string key = "u_" + level + "_lamps";
    // Written before the level is played, so the zone meets the short array while loading.
    Progress()->SetBytes(key, {1});  // saved when the lamp had one category
    Progress()->SetBool("unlock_" + level + "_lamps", true);
    auto player = Play("levels/zones");
    const auto supply = CargoStackComponent::Get(player);
    auto a = At<Zone>(player, 3);
    a->TakeCargo(supply->InstantiateCargo(*a, -1), false, true);
    const auto find = [&](const char* name) {
        return a->PlacedItem()->GetTransform()->Find(name)->GetGameObject()->ActiveSelf();
    };
    EXPECT_TRUE(find("Green"));
    EXPECT_TRUE(find("Oak")) << "the missing category reads as variant 0";
    // Writing category 1 has to lengthen the array from one byte to two and keep the variant 1
    // already stored for category 0, giving {1, 1}.
    a->UpdateCustomization(1, 1);
    // Fetched after the write, since the stored array has changed its length.
    const auto* saved = Progress()->GetBytes(key);
    ASSERT_EQ(saved->Length(), 2);
    EXPECT_EQ((*saved)[0], 1);
    EXPECT_EQ((*saved)[1], 1);
    EXPECT_TRUE(find("Steel"));
}

// A mask has room for 31 sub-items (bits 1 to 31), so an item with 32 is one too many and could
// not be saved.
TEST_F(DropZones, FaultyLevelDataIsRefusedWithTheLevelAndTheComponentNamed) {
    const struct {
        const char* level;
        const char* message;
    } cases[] = {
        {"levels/too_many_parts",
         "Level 'too_many_parts': DropZoneComponent 3: the item 'Too Many' has 32 sub-items"},
        {"levels/unlinked_zone_camera",
         "Level 'unlinked_zone_camera': DropZoneManagerComponent 2: output 0 must lead to a "
         "camera component"},
    };
    for (const auto& c : cases) {
        // Each case starts from an empty log, so a message left by the level before cannot satisfy
        // the check.
        _log.Clear();
        // No frames are run: the fault has to be reported while the level loads.
        auto player = Play(c.level, 0);
        EXPECT_TRUE(_log.Contains(c.message)) << c.level;
        End(player);
    }
}

}  // namespace
}  // namespace cargo_test
