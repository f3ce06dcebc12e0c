// The openers of a furniture slot: standing still opens the slot's upgrade market with the zone
// camera on it and the character held, leaving or buying the last upgrade closes it again, the
// notifier lights exactly when the next upgrade is affordable, and the wardrobe's open trigger
// keeps its authored proportions however often it is refreshed.
#include "game/dropzones/item_drop_zone.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "foundation/relays/contact_relays.h"
#include "game/dropzones/drop_zone_manager_component.h"
#include "game/market/upgrade_market_menu.h"
#include "game/player/character_controller.h"
#include "shell/economy/ui_money_extension.h"
#include "shell/economy/wallet_component.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using Zone = DropZoneComponent::Data;

bool ZoneShown(const engine::Ref<engine::Transform>& t) { return t->GetGameObject()->ActiveSelf(); }

// Fixture with one character, a main wallet and the zone camera, all ready before a test begins.
// The work is done in SetUp because ASSERT_* returns from the function it stands in, which a
// constructor does not allow.
class ZoneOpeners : public CargoContextTest {
protected:
    // Zone 3: a crate whose one upgrade (the lid) costs 3; zone 4: a sofa with a cover for 40
    // and a blanket for an advert, and a wardrobe group; a player stands apart from both.
    void SetUp() override {
        Boot();
        EnsureMainCamera();
        player = Play("levels/zone_openers");
        const auto found = engine::Object::FindObjectsOfType<CharacterController>();
        ASSERT_EQ(found.size(), 1u);
        chr = found.front();
        trigger = chr->GetComponent<engine::CapsuleCollider>();
        // The wallet is made, given a step to initialise and only then set as the player's main
        // wallet.
        wallet = MakeWallet(player, true);
        _world->Step();
        UIMoneyExtension::SetMainWallet(player, wallet);
        camera = DropZoneManagerComponent::Get(player);
        ASSERT_TRUE(camera);
        // The zone camera is not there right after loading; two more steps pass before it is
        // required.
        _world->Step(2);
        ASSERT_TRUE(camera->Camera());
    }
    // Gives the live slot in the scene, while At gives its data. The tests use the data for unlock
    // state and the instance for openers and visuals.
    engine::Ref<ItemDropZone> ZoneAt(int32_t key) const {
        return At<Zone>(player, key)->DropZoneInstance();
    }
    /// Walks the character into the slot's opener and lets it stand there.
    void StandAt(const engine::Ref<ItemDropZone>& zone) {
        // Reports the contact to the prompt directly with the character's own collider and leaves
        // the character where it is. It therefore counts as standing still, and one second of
        // running is enough for the delayed opening.
        zone->upgradeManager->popupDelayer->OnTriggerEnter({}, trigger);
        _world->RunFor(1.0f);
    }
    void Record(const engine::Ref<ItemDropZone>& zone) {
        // Keeps each reported change in order, true for opened and false for closed, so tests can
        // compare the whole sequence.
        zone->UpgradeStateChanged += [this](bool open) { states.push_back(open); };
    }

    engine::Ref<BaseLevelPlayer<>> player;
    engine::Ref<CharacterController> chr;
    engine::Ref<engine::Collider> trigger;
    engine::Ref<WalletComponent> wallet;
    std::shared_ptr<DropZoneManagerComponent::Data> camera;
    std::vector<bool> states;
};

TEST_F(ZoneOpeners, StandingStillOpensTheSlotsMenuAndLeavingClosesIt) {
    const auto zone = ZoneAt(4);
    const auto& opener = zone->upgradeManager;
    EXPECT_TRUE(ZoneShown(opener->root));
    EXPECT_TRUE(ZoneShown(opener->upgradeImages[0]->GetTransform()));
    EXPECT_FALSE(ZoneShown(opener->upgradesCompletedImage->GetTransform()));
    // The trigger is derived from the slot's outline: 1.2 times its width and depth, with a fixed
    // height of 2.4. Changing the outline changes where the player has to stand.
    const engine::Vector2 area = zone->visualModule->Size();
    EXPECT_LT((opener->openTrigger->Size() - engine::Vector3(1.2f * area.x, 2.4f, 1.2f * area.y))
                  .Magnitude(),
              1e-4f);
    const auto relay = opener->openTrigger->GetComponent<TriggerCallbacks>();
    ASSERT_TRUE(relay);
    EXPECT_EQ(relay->listener, opener->popupDelayer) << "the opener's trigger feeds its prompt";

    Record(zone);
    int opened = 0;
    // Counts openings and checks what they pass on: the slot that was entered and the menu its
    // opener uses.
    opener->onMenuOpen += [&](engine::Ref<ItemDropZone> z, engine::Ref<UpgradeMarketMenu> m) {
        EXPECT_EQ(z, zone);
        EXPECT_EQ(m, opener->Menu());
        ++opened;
    };
    StandAt(zone);
    const auto menu = opener->Menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->CurrentState(), BaseMenu::State::Open);
    EXPECT_EQ(menu->Zone(), At<Zone>(player, 4));
    EXPECT_EQ(menu->GetTransform()->Parent(), player->GetTransform());
    // The menu is shared, so the zone it shows is set at each opening. Its Zone() is only
    // meaningful for the slot opened last.
    EXPECT_EQ(ZoneAt(3)->upgradeManager->Menu(), menu) << "one menu serves every slot";
    EXPECT_EQ(opened, 1);
    // One request holds the character while the menu is open. Each way of closing has to release
    // it exactly once, which is why the count is checked again after leaving and after the close
    // button.
    EXPECT_EQ(chr->StopWalkRequestCount(), 1);
    EXPECT_TRUE(camera->Camera()->IsActivated());
    ASSERT_TRUE(camera->Zoom()) << "the main camera's size is eased while the menu is open";
    // Only the target is compared, since the actual size eases towards it: zoomAmount while open
    // and 1, the normal size, once closed.
    EXPECT_FLOAT_EQ(camera->Zoom()->TargetRatio, camera->zoomAmount);
    EXPECT_EQ(states, std::vector<bool>{true});

    opener->popupDelayer->OnTriggerExit({}, trigger);
    _world->RunFor(1.0f);
    EXPECT_EQ(menu->CurrentState(), BaseMenu::State::Closed);
    EXPECT_EQ(chr->StopWalkRequestCount(), 0) << "the character walks again";
    EXPECT_FALSE(camera->Camera()->IsActivated());
    EXPECT_FLOAT_EQ(camera->Zoom()->TargetRatio, 1.0f);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));

    // The menu's own close button goes the same way.
    StandAt(zone);
    ASSERT_EQ(menu->CurrentState(), BaseMenu::State::Open);
    menu->FireHandleClose();
    _world->RunFor(1.0f);
    EXPECT_EQ(menu->CurrentState(), BaseMenu::State::Closed);
    EXPECT_EQ(chr->StopWalkRequestCount(), 0);
}

TEST_F(ZoneOpeners, BuyingTheLastUpgradeWhileOpenClosesTheMenuAndShowsItDone) {
    const auto zone = ZoneAt(3);
    const auto& opener = zone->upgradeManager;
    const auto registry = ItemDropZone::Manager::Get(player);
    // Taken before the purchase, so the check at the end depends on the change and not on how many
    // slots the level has.
    const int32_t ready = registry->ReadyCount();
    Record(zone);
    StandAt(zone);
    const auto menu = opener->Menu();
    ASSERT_EQ(menu->CurrentState(), BaseMenu::State::Open);
    // 10 is enough for the crate's lid at 3. The step lets the new balance take effect before the
    // button is pressed.
    ASSERT_TRUE(wallet->Change({0, 10}, ""));
    _world->Step();
    menu->options[0]->buttons[0]->button->onClick.Invoke();
    _world->RunFor(1.0f);
    EXPECT_TRUE(At<Zone>(player, 3)->IsUpgradeUnlocked(0));
    EXPECT_TRUE(ZoneShown(opener->upgradesCompletedImage->GetTransform()));
    EXPECT_FALSE(ZoneShown(opener->upgradeImages[0]->GetTransform()));
    // With nothing left to buy, both the trigger and the prompt are switched off, so standing
    // there again cannot open an empty menu.
    EXPECT_FALSE(opener->openTrigger->Enabled());
    EXPECT_FALSE(opener->popupDelayer->IsActive());
    EXPECT_EQ(menu->CurrentState(), BaseMenu::State::Closed);
    EXPECT_EQ(chr->StopWalkRequestCount(), 0);
    EXPECT_FALSE(camera->Camera()->IsActivated());
    ASSERT_FALSE(states.empty());
    // Only the last report matters here: however many changes the purchase causes, the slot must
    // end up closed.
    EXPECT_FALSE(states.back());
    EXPECT_EQ(registry->ReadyCount(), ready - 1) << "the crate leaves the ready set";
}

TEST_F(ZoneOpeners, TheNotifierLightsExactlyWhenTheNextUpgradeIsAffordable) {
    const auto registry = ItemDropZone::Manager::Get(player);
    const auto sofa = ZoneAt(4)->upgradeManager->notifierRoot;
    const auto crate = ZoneAt(3)->upgradeManager->notifierRoot;
    // The next upgrades cost 40 for the sofa and 3 for the crate, and an exact match is enough. 40
    // lights both, 39 and 3 light only the crate, and 2 lights neither. When disabled, even 100
    // lights nothing.
    const struct {
        bool enabled;
        int32_t money;
        bool sofa, crate;
    } cases[] = {{true, 40, true, true},  {true, 39, false, true},    {true, 3, false, true},
                 {true, 2, false, false}, {false, 100, false, false}, {true, 0, false, false}};
    for (const auto& c : cases) {
        // The amount is passed in directly, so the cases do not depend on the balance of the
        // wallet.
        registry->UpdateNotifierIcons(c.enabled, c.money);
        EXPECT_EQ(ZoneShown(sofa), c.sofa) << c.enabled << " " << c.money;
        EXPECT_EQ(ZoneShown(crate), c.crate) << c.enabled << " " << c.money;
    }
}

TEST_F(ZoneOpeners, TheWardrobeTriggerKeepsItsProportionsAcrossRefreshes) {
    const auto zone = ZoneAt(4);
    const auto& wardrobe = zone->wardrobeOpenManager;
    EXPECT_TRUE(ZoneShown(wardrobe->root));
    EXPECT_TRUE(wardrobe->Group());
    EXPECT_FALSE(ZoneShown(ZoneAt(3)->wardrobeOpenManager->root)) << "no group, no wardrobe";
    // The size has to be worked out from the outline each time. If every refresh scaled the
    // previous size by 1.2, these five would widen the trigger about 2.5 times (1.2 to the fifth
    // power).
    for (int i = 0; i < 5; ++i) zone->RefreshWardrobeMenu(wardrobe->Group(), true);
    const engine::Vector2 area = zone->visualModule->Size();
    // The same margin of 1.2 as the upgrade opener, but with a height of 3.0.
    EXPECT_LT((wardrobe->openTrigger->Size() - engine::Vector3(1.2f * area.x, 3.0f, 1.2f * area.y))
                  .Magnitude(),
              1e-4f);
    EXPECT_TRUE(wardrobe->popupDelayer->IsActive());
    // The group is still passed in, so it is the flag alone that hides the wardrobe.
    zone->RefreshWardrobeMenu(wardrobe->Group(), false);
    EXPECT_FALSE(ZoneShown(wardrobe->root));
}

}  // namespace
}  // namespace cargo_test
