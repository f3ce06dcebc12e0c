// Pay zones of units: the continuous zone drains a share of the cost each tick and keeps a
// partial payment across sessions, a saved payment that covers a lowered cost buys at once, and
// the standing zone pays after its wait unless the payer leaves.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "idle/upgraders/on_stand_continuous_unit_upgrader.h"
#include "idle/upgraders/on_stand_unit_upgrader.h"
#include "idle/upgraders/popup_opener.h"
#include "idle/upgraders/unit_upgrade_popup.h"
#include "tests/idle/units/units_fixture.h"

namespace idle_economy_test {
namespace {

// Shared set-up for the pay zone tests. A test builds its unit with ZonedUnit, fetches the zone
// with ZoneOf and only then brings in a payer, so the unit already shows its rank when someone
// enters. Tests that reload call Session before each unit, because the saved payment is read back
// through it.
class Upgraders : public UnitTest {
protected:
    /// A Stop unit of three ranks costing `costs`, with a pay zone of T, a 2-unit trigger box,
    /// around its origin.
    template <class T>
    std::shared_ptr<UnitSpawnerComponent::Data> ZonedUnit(const std::vector<int32_t>& costs) {
        // The default rank -1 is clamped to 0, so the unit starts on its first rank and costs[1]
        // is the first price asked: with {0, 100, 200} that is 100, then 200.
        auto unit =
            Spawner(3, IUnit::UpgradeStyle::Stop, -1, costs, [](const Ref<AnimationBasedUnit>& u) {
                auto zone = GameObject::Create("pay zone");
                // False keeps the zone's local pose, so the box stays centred on the unit and
                // reaches 1 unit to each side. Moving a payer to x = 10 is therefore enough to
                // leave it.
                zone->GetTransform()->SetParent(u->GetTransform(), false);
                auto box = zone->AddComponent<engine::BoxCollider>();
                box->SetSize({2, 2, 2});
                box->SetIsTrigger(true);
                zone->AddComponent<T>()->contextOwner = u;
            });
        // The unit shows its rank one physics step after its start; before that there is no
        // current rank to upgrade from.
        world.Step(2);
        return unit;
    }
    template <class T>
    static Ref<T> ZoneOf(const std::shared_ptr<UnitSpawnerComponent::Data>& unit) {
        return unit->Instance()->GetComponentInChildren<T>(true);
    }
    // A missing cluster gives -1, so a test that expects 0 coins cannot pass on a null amount.
    static int32_t CoinsIn(const std::shared_ptr<ItemCluster>& amount) {
        return amount ? amount->GetCount(0) : -1;
    }
    /// Steps until the unit leaves `rank` or `frames` ran out, listing what the wallet paid in
    /// each frame that it paid.
    std::vector<int32_t> Payments(const std::shared_ptr<UnitSpawnerComponent::Data>& unit,
                                  const Ref<WalletComponent>& wallet, int32_t frames) {
        // The rank is checked before each step, so the payment that completes the upgrade is still
        // listed, while a unit not at rank 0 gives an empty list without stepping.
        std::vector<int32_t> paid;
        int32_t last = wallet->GetAmount(0);
        for (int32_t i = 0; i < frames && unit->Rank() == 0; ++i) {
            world.Step();
            const int32_t now = wallet->GetAmount(0);
            if (now != last) paid.push_back(last - now);
            last = now;
        }
        return paid;
    }
    // The unit ends before the wallet and the player's context go, so it still has its session
    // while it shuts down.
    void EndSession(const std::shared_ptr<UnitSpawnerComponent::Data>& unit,
                    const Ref<WalletComponent>& wallet) {
        EndUnit(unit);
        engine::Object::DestroyImmediate(wallet->GetGameObject());
        engine::Object::DestroyImmediate(player->Context()->GetGameObject());
    }
};

using Continuous = OnStandContinuousUnitUpgrader;

TEST_F(Upgraders, AStandingPayerBuysACostOf100InSevenTicksAndMustEnterAgainForTheNext) {
    Session();
    auto unit = ZonedUnit<Continuous>({0, 100, 200});
    auto zone = ZoneOf<Continuous>(unit);
    ASSERT_EQ(CoinsIn(zone->ProgressData().LeftAmount()), 100);
    std::vector<Ref<WalletComponent>> upgradedBy;
    zone->onUpgrade += [&](Ref<Continuous>, Ref<WalletComponent> w) { upgradedBy.push_back(w); };
    auto wallet = Payer("payer", {}, 500);
    // Six ticks of 16 make 96, and the seventh takes only the 4 still owed, so the payer is never
    // charged more than the cost.
    EXPECT_EQ(Payments(unit, wallet, 100), (std::vector<int32_t>{16, 16, 16, 16, 16, 16, 4}));
    EXPECT_EQ(unit->Rank(), 1);
    EXPECT_EQ(wallet->GetAmount(0), 400);
    ASSERT_EQ(upgradedBy.size(), 1u);
    EXPECT_EQ(upgradedBy[0], wallet);
    EXPECT_EQ(CoinsIn(zone->ProgressData().LeftAmount()), 200) << "the next rank's cost";
    // The payer still stands in the box, yet the upgrade has dropped it from the zone's payers.
    // That is why the 60 further steps take nothing.
    EXPECT_EQ(zone->PayerCount(), 0);
    EXPECT_FALSE(zone->IsUnderTransaction());
    world.Step(60);
    EXPECT_EQ(wallet->GetAmount(0), 400) << "standing on pays nothing toward the next rank";
}

TEST_F(Upgraders, APartialPaymentIsKeptAcrossAReloadAndBuysALoweredCostOnEntry) {
    Session();
    auto first = ZonedUnit<Continuous>({0, 100, 200});
    auto poor = Payer("poor", {}, 30);
    // The second tick takes the 14 coins left in the wallet instead of 16. The rank stays 0, so
    // this call runs through all 100 frames.
    EXPECT_EQ(Payments(first, poor, 100), (std::vector<int32_t>{16, 14}));
    EXPECT_EQ(first->Rank(), 0);
    EXPECT_EQ(CoinsIn(ZoneOf<Continuous>(first)->ProgressData().CurrentAmount()), 30);
    EndSession(first, poor);

    Session();
    auto second = ZonedUnit<Continuous>({0, 100, 200});
    auto zone = ZoneOf<Continuous>(second);
    EXPECT_EQ(CoinsIn(zone->ProgressData().CurrentAmount()), 30) << "read back";
    EXPECT_EQ(CoinsIn(zone->ProgressData().LeftAmount()), 70);
    // No payer was made in this session, so the unit and the context are removed by hand instead
    // of through EndSession.
    EndUnit(second);
    engine::Object::DestroyImmediate(player->Context()->GetGameObject());

    // The saved 30 cover the rank once its cost is lowered to 25.
    Session();
    auto lowered = ZonedUnit<Continuous>({0, 25, 200});
    zone = ZoneOf<Continuous>(lowered);
    // 30 saved against a cost of 25 leaves 0 to pay, not -5.
    EXPECT_EQ(CoinsIn(zone->ProgressData().LeftAmount()), 0);
    auto visitor = Payer("visitor", {}, 5);
    world.Step(2);
    EXPECT_EQ(lowered->Rank(), 1) << "bought on entry, without a tick to wait for";
    EXPECT_EQ(visitor->GetAmount(0), 5) << "nothing more is taken";
    // The 5 coins paid beyond the lowered cost are not carried over to the next rank.
    EXPECT_EQ(CoinsIn(zone->ProgressData().CurrentAmount()), 0) << "the saved payment is spent";
}

// The wait of 2 s is 100 frames. Staying 120 frames buys the rank and leaves 150 - 100 = 50;
// staying 75 frames, 1.5 s, buys nothing; 60 coins never start the wait, since the whole cost must
// be in the wallet.
TEST_F(Upgraders, AStandingZonePaysAfterItsWaitUnlessThePayerLeavesFirst) {
    const struct {
        int32_t money;
        int32_t stayFrames;  // 0.02 s each; the wait is 2 s
        int32_t rank, left;
    } cases[] = {{150, 120, 1, 50}, {150, 75, 0, 150}, {60, 120, 0, 60}};
    // A second payer with money enough enters during the wait (or, for the payer who cannot
    // pay, with nothing in its wallet).
    for (const auto& c : cases) {
        auto unit = ZonedUnit<OnStandUnitUpgrader>({0, 100, 200});
        auto zone = ZoneOf<OnStandUnitUpgrader>(unit);
        auto wallet = Payer("payer", {}, c.money);
        world.Step(2);
        EXPECT_EQ(zone->WaitingToPay(), c.money >= 100) << c.money;
        auto second = Payer("second", {}, c.money >= 100 ? 500 : 0);
        world.Step(c.stayFrames);
        wallet->GetComponent<engine::Rigidbody>()->MovePosition({10, 0, 0});
        second->GetComponent<engine::Rigidbody>()->MovePosition({10, 0, 0});
        // Counted from entry, 75 + 60 frames pass the 100 of the wait, so a wait that went on
        // after the payer left would show up as a purchase here.
        world.Step(60);
        EXPECT_EQ(unit->Rank(), c.rank) << c.money << " " << c.stayFrames;
        EXPECT_EQ(wallet->GetAmount(0), c.left) << c.money << " " << c.stayFrames;
        EXPECT_EQ(second->GetAmount(0), c.money >= 100 ? 500 : 0) << "a second payer is ignored";
        EXPECT_FALSE(zone->WaitingToPay());
        // Everything placed is removed before the next case, so that no old zone or payer overlaps
        // the new ones at the origin.
        EndUnit(unit);
        engine::Object::DestroyImmediate(wallet->GetGameObject());
        engine::Object::DestroyImmediate(second->GetGameObject());
    }
}

TEST_F(Upgraders, AnOpenerClosesWhenAnyTaggedTriggerLeaves) {
    auto unit = ZonedUnit<PopupOpener<>>({0, 100, 200});
    auto opener = ZoneOf<PopupOpener<>>(unit);
    auto first = Character("first", {}, PopupOpener<>::c_tag);
    first->SetActive(true);
    world.Step(2);
    EXPECT_TRUE(opener->IsOpen());
    auto second = Character("second", {}, PopupOpener<>::c_tag);
    second->SetActive(true);
    world.Step(2);
    // Only the first character is moved out. One exit is enough to close, whoever remains inside.
    first->GetComponent<engine::Rigidbody>()->MovePosition({10, 0, 0});
    world.Step(2);
    EXPECT_FALSE(opener->IsOpen()) << "closed while the second is still inside";
}

TEST_F(Upgraders, APopupPaysFromTheEnteringWalletAndSitsBetweenTheCameraAndTheOpener) {
    auto unit = ZonedUnit<PopupOpener<>>({0, 100, 200});
    auto opener = ZoneOf<PopupOpener<>>(unit);
    auto eye = GameObject::Create("camera");
    eye->SetTag("MainCamera");
    eye->AddComponent<engine::Camera>();
    eye->GetTransform()->SetPosition({0, 0, -10});
    auto popup = GameObject::Create("popup")->AddComponent<UnitUpgradePopup>();
    popup->cameraOffset = 2.0f;
    // The payer stands at z = 20, far outside the box, so the opener does not react by itself and
    // the test calls the popup's steps by hand.
    auto wallet = Payer("payer", {0, 0, 20}, 150);
    const auto trigger = wallet->GetComponent<engine::Collider>();
    EXPECT_FALSE(popup->ShouldOpen(*opener, opener->GetComponent<engine::Collider>()));
    // This is the only call that is handed the payer's collider, so it must come before OnOpen and
    // UpgradeAction for the popup to know which wallet pays. The opener's own collider, which has
    // no wallet, is refused above.
    ASSERT_TRUE(popup->ShouldOpen(*opener, trigger));
    popup->OnOpen(*opener);
    ASSERT_EQ(popup->Unit(), unit->UnitInstance());
    popup->UpgradeAction();
    // The first press pays 100 of the 150 coins; the second finds 50 against a cost of 200 and
    // changes nothing.
    popup->UpgradeAction();
    EXPECT_EQ(unit->Rank(), 1) << "the second rank costs 200";
    EXPECT_EQ(wallet->GetAmount(0), 50);
    popup->SetCurrentState(BaseMenu::State::Open);  // as its opener shows it
    world.Step();
    const Vector3 at = popup->GetTransform()->Position();
    // The camera is at z = -10 and the opener at the origin, so an offset of 2 from the camera
    // toward the opener gives z = -8.
    EXPECT_NEAR((at - Vector3{0, 0, -8}).Magnitude(), 0.0f, 1e-4f) << at.ToString();
    popup->OnClose(*opener);
    EXPECT_FALSE(popup->EnteringWallet());
}

}  // namespace
}  // namespace idle_economy_test
