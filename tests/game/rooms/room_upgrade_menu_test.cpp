// The room's upgrade menu in the first house of the cargo game, on the game's own content: the
// player who stands still on an open room's upgrade panel gets the level's one menu with the
// room's title and income; a tap on a cell buys that upgrade (or, short of money, offers it for a
// rewarded advert) and the room's income follows; the close button closes the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/sdk/simulated_services.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rect_transform_utility.h"
#include "game/context/cargo_analytics.h"
#include "game/director/game_component_idle_shopping.h"
#include "game/player/character_controller.h"
#include "game/rooms/room_manager.h"
#include "game/rooms/room_script.h"
#include "tests/engine/cargo_scene_boot.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using Room = RoomSpawnerComponent::Data;

class RoomUpgradeMenu : public testing_support::CargoSceneTest {
protected:
    RoomUpgradeMenu() : CargoSceneTest("room_menu_test") {}

    /// Boots the cargo scene straight into the first house and finds its player and rooms.
    void Start() {
        ASSERT_NO_FATAL_FAILURE(LoadContext("scenes/Cargo"));
        adverts = context->GetGameObject()->AddComponent<ProbeAdverts>();
        context->adManager = adverts;
        context->startLevelOverride = ALevelSet::ID::New(0, 0);
        ASSERT_NO_FATAL_FAILURE(OpenLevel());
        _world->Step(2);
        const auto found = engine::Object::FindObjectsOfType<CharacterController>();
        ASSERT_EQ(found.size(), 1u);
        chr = found.front();
        for (const auto& content : RoomManager::Get(player)->Rooms()) {
            if (content.room.value && content.room.value->name == "Living Room")
                living = content.room.value;
            if (content.room.value && content.room.value->name == "Bedroom")
                bedroom = content.room.value;
        }
        ASSERT_TRUE(living && living->IsUnlocked());
        ASSERT_TRUE(bedroom && !bedroom->IsUnlocked());
    }
    RoomScript::UpgradeModule& Module(const std::shared_ptr<Room>& room) const {
        return *room->Room()->upgradeModule;
    }
    int32_t Level(const std::shared_ptr<Room>& room, int32_t item) const {
        return IncrementalMenu::GetIncrementalLevel(
            *context, ItemSet::ItemPath(Module(room).ReelItemSet(), item));
    }
    /// Steers the player through the director's joystick, relative to the house camera.
    void Steer(const engine::Vector3& direction) override {
        const auto director = GameComponentIdleShopping::Get(player);
        ASSERT_TRUE(director && director->Controls());
        SteerByJoystick(*director, direction);
    }
    /// Walks towards `target` on the ground plane until within `near`, then lets go.
    bool WalkTo(const engine::Vector3& target, float near = 0.3f) {
        return WalkOnGround(target, near, 20.0f, nullptr);
    }
    /// Presses and lets go of the screen at the centre of `button`, as a finger would.
    void Tap(const engine::Ref<engine::Button>& button) {
        const auto rect = button->GetComponent<engine::RectTransform>();
        const auto corners = rect->GetWorldCorners();
        const auto root = rect->GetComponentInParent<engine::Canvas>()->RootCanvasRaw();
        const engine::Ref<engine::Camera> camera =
            root->WorldCamera() ? root->WorldCamera() : engine::Camera::Main();
        const engine::Vector2 at = engine::RectTransformUtility::WorldToScreenPoint(
            camera, (corners[0] + corners[2]) * 0.5f);
        engine::InputInjector::TouchDown(3, at);
        _world->Step();
        engine::InputInjector::TouchUp(3);
        _world->Step();
    }
    void TapCell(const engine::Ref<IncrementalMenu>& menu, int32_t cell) {
        Tap(menu->buttons[cell]->buttons[0]->button);
    }
    /// Walks onto the room's upgrade panel and stands still there until the menu is open.
    engine::Ref<IncrementalMenu> OpenMenuOf(const std::shared_ptr<Room>& room) {
        EXPECT_TRUE(WalkTo(room->Room()->roomUpgradeRoot->Position()));
        const engine::Ref<IncrementalMenu> menu = Module(room).Menu();
        EXPECT_TRUE(menu);
        if (!menu) return menu;
        for (float t = 0; t < 3.0f && menu->CurrentState() != BaseMenu::State::Open;
             t += _world->FrameTime())
            _world->Step();
        EXPECT_EQ(menu->CurrentState(), BaseMenu::State::Open);
        return menu;
    }
    std::string MenuText(const engine::Ref<IncrementalMenu>& menu, int32_t index) const {
        return menu->GetComponent<UIItem>()->texts[index]->GetText();
    }
    std::string PanelIncome(const std::shared_ptr<Room>& room) const {
        return Module(room).incomeAmountText.text->GetText() + " " +
               Module(room).incomeCooldownText.text->GetText();
    }
    /// Whether the publisher heard of a money change of `amount` from `source`.
    static bool MoneyReported(const std::string& source, int32_t amount) {
        for (const auto& call : engine::sdk::CallLog::Calls("publisherAnalytics"))
            if (call.name == "MoneyTransaction" && call.arguments.size() == 5 &&
                call.arguments[2] == std::to_string(amount) && call.arguments[4] == source)
                return true;
        return false;
    }

    engine::Ref<ProbeAdverts> adverts;
    std::shared_ptr<Room> living, bedroom;
};

TEST_F(RoomUpgradeMenu, StandingStillOnThePanelOpensTheMenuWhoseCellsBuyTheRoomsIncomeLevels) {
    Start();
    auto& module = Module(living);
    ASSERT_GT(module.BaseIncome, 0.0f) << "the living room starts with a placed piece";
    ASSERT_TRUE(chr->wallet->Change(ItemCluster::ItemContent(0, 1000), "test"));

    // Arriving does not open it yet: the loader fills while the player stands still.
    ASSERT_TRUE(WalkTo(living->Room()->roomUpgradeRoot->Position()));
    const engine::Ref<IncrementalMenu> menu = module.Menu();
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->GetGameObject()->ActiveSelf());
    EXPECT_EQ(OpenMenuOf(living), menu);
    engine::Ref<IncrementalMenu> kept;
    EXPECT_TRUE(player->TryGetExtra(std::string(RoomScript::UpgradeModule::c_menuKey), kept));
    EXPECT_EQ(kept, menu);
    EXPECT_EQ(Module(bedroom).Menu(), menu) << "the level has one upgrade menu";
    EXPECT_EQ(MenuText(menu, 0), "Living Room");
    EXPECT_EQ(MenuText(menu, 1), PanelIncome(living));
    ASSERT_EQ(menu->buttons.Count(), 2);

    // A tap on each cell buys its level at its price; the room's income and texts follow.
    const auto& copy = *module.ReelItemSet();
    const int32_t amount = module.incomeUpdater->IncomeAmount;
    const float cooldown = module.incomeUpdater->IncomeCooldown();
    const std::string incomeText = MenuText(menu, 1);
    const int32_t wallet = chr->wallet->GetAmount(0);
    const int32_t incomePrice = copy.Find(0)->GetCost(0), speedPrice = copy.Find(1)->GetCost(0);
    engine::sdk::CallLog::Clear();
    TapCell(menu, 0);
    EXPECT_EQ(Level(living, 0), 1);
    EXPECT_EQ(Level(living, 1), 0) << "one tap, one cell";
    EXPECT_GT(module.incomeUpdater->IncomeAmount, amount);
    EXPECT_EQ(chr->wallet->GetAmount(0), wallet - incomePrice);
    EXPECT_TRUE(MoneyReported("incremental-Income", -incomePrice));
    TapCell(menu, 1);
    EXPECT_EQ(Level(living, 1), 1);
    EXPECT_LT(module.incomeUpdater->IncomeCooldown(), cooldown);
    EXPECT_EQ(chr->wallet->GetAmount(0), wallet - incomePrice - speedPrice);
    EXPECT_TRUE(MoneyReported("incremental-Speed", -speedPrice));
    EXPECT_NE(MenuText(menu, 1), incomeText);
    EXPECT_EQ(MenuText(menu, 1), PanelIncome(living));
    EXPECT_EQ(menu->buttons[0]->richTexts[0]->GetText(), "Level 2");

    // The close button closes it; standing on the panel again opens it again.
    Tap(menu->closeButton);
    _world->RunFor(0.5f);
    EXPECT_EQ(menu->CurrentState(), BaseMenu::State::Closed);
    EXPECT_EQ(menu->handleClose.Count(), 0);
    ASSERT_TRUE(WalkTo(living->Room()->roomUpgradeRoot->Position() + engine::Vector3(0, 0, -3)));
    EXPECT_EQ(OpenMenuOf(living), menu);

    // The levels bought are there in the next session.
    const int32_t paid = module.incomeUpdater->IncomeAmount;
    Restart();
    Start();
    EXPECT_EQ(Level(living, 0), 1);
    EXPECT_EQ(Level(living, 1), 1);
    EXPECT_EQ(Module(living).incomeUpdater->IncomeAmount, paid);
}

TEST_F(RoomUpgradeMenu, ShortOfMoneyALevelIsOfferedForAnAdvertAndOnlyAWatchedOneGrantsIt) {
    const struct {
        RewardedResult answer;
        int32_t level;
    } cases[] = {{RewardedResult::Skipped, 0}, {RewardedResult::Finished, 1}};
    for (const auto& c : cases) {
        Start();
        const int32_t wallet = chr->wallet->GetAmount(0);
        ASSERT_LT(wallet, Module(living).ReelItemSet()->Find(0)->GetCost(0));
        const engine::Ref<IncrementalMenu> menu = OpenMenuOf(living);
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->buttons[0]->CurrentState(), IncrementalMenu::kOfferAdvert);
        EXPECT_TRUE(living->Room()->ShouldOfferAdd(menu, menu->Paths()[0], 0));

        adverts->rewardedReady = true;
        engine::sdk::CallLog::Clear();
        TapCell(menu, 0);
        ASSERT_EQ(adverts->rewarded.size(), 1u);
        EXPECT_FALSE(menu->Interactable()) << "the menu waits for the advert";
        adverts->rewarded[0].Invoke(c.answer);
        _world->Step();
        EXPECT_TRUE(menu->Interactable());
        EXPECT_EQ(Level(living, 0), c.level);
        EXPECT_EQ(chr->wallet->GetAmount(0), wallet) << "nothing paid";
        const auto events = EventsSent();
        const std::string& claimed = CargoAnalytics::Get(*context)->incrementalClaimedEvent.name;
        EXPECT_EQ(std::count(events.begin(), events.end(), claimed), c.level);
        Restart();
    }
}

}  // namespace
}  // namespace cargo_test
