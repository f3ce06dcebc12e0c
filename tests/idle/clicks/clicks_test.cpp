// Taps on world objects through the click controls: a unit bought by a tap on it, presses that
// hit no world object reaching the interface below, press-and-release on the same object only,
// one finger at a time, the nearest object on the ray, and selection by clicks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/screen.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "idle/clicks/base_selectable.h"
#include "idle/clicks/click_controls.h"
#include "idle/upgraders/on_click_upgrader.h"
#include "shell/economy/ui_money_extension.h"
#include "shell/menus/ui_layout.h"
#include "tests/idle/units/units_fixture.h"

namespace idle_economy_test {
namespace {

using engine::InputInjector;

/// Records the pointer operations it receives.
class ProbeClickable : public AClickable {
public:
    // Entries stand in call order, so a comparison with a whole vector catches a wrong order or an
    // extra call as well as a missing one.
    std::vector<std::string> log;
    void HandlePointerDown() override { log.push_back("down"); }
    void HandleClick() override {
        log.push_back("click");
        // The base handler still has to run: the test that counts clicks through `onClick` sees
        // none without this call.
        AClickable::HandleClick();
    }
    void HandlePointerUp() override { log.push_back("up"); }

    // Pairs with REFLECT_DEFINE at the end of the file; the two must name the same class.
    REFLECT_DERIVED(idle_economy_test::ProbeClickable, AClickable)
};

/// A 1024 x 2048 screen seen by a main camera 10 units in front of the origin, looking along +z,
/// with an overlay canvas holding a button in its bottom-left corner under the full-screen
/// click controls of the level.
class Clicks : public UnitTest {
protected:
    Clicks() {
        // Input and screen are global state, so touches left over from an earlier test are dropped
        // before the scene is built.
        InputInjector::Reset();
        engine::Screen::SetResolution(1024, 2048);
        events = GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        auto eye = GameObject::Create("Camera");
        eye->SetTag("MainCamera");
        camera = eye->AddComponent<engine::Camera>();
        eye->GetTransform()->SetPosition({0, 0, -10});
        auto root = GameObject::Create("Canvas");
        auto canvas = root->AddComponent<engine::Canvas>();
        root->AddComponent<engine::GraphicRaycaster>();
        auto canvasRect = root->GetComponent<engine::RectTransform>();
        auto buttonRect = engine::CreateUIObject("Button", canvasRect);
        // Anchors and pivot at zero pin the rectangle to the corner, so it covers 0 to 200 on both
        // axes and a tap at (100, 100) hits its middle.
        buttonRect->SetAnchorMin({0, 0});
        buttonRect->SetAnchorMax({0, 0});
        buttonRect->SetPivot({0, 0});
        buttonRect->SetSizeDelta({200, 200});
        buttonRect->GetGameObject()->AddComponent<engine::Image>();
        button = buttonRect->GetGameObject()->AddComponent<engine::Button>();
        button->onClick += [this] { ++buttonClicks; };
        // Created after the button under the same canvas, so the controls lie over it. A press on
        // the button therefore meets the controls first and has to be let through.
        auto controlsRect = engine::CreateUIObject("Click controls", canvasRect);
        // Anchors from 0 to 1 with a zero size delta stretch the rectangle over its parent at
        // whatever resolution is set.
        controlsRect->SetAnchorMin({0, 0});
        controlsRect->SetAnchorMax({1, 1});
        controlsRect->SetSizeDelta({0, 0});
        // The raycaster hits graphics, so the controls need one to receive presses although they
        // have nothing to draw.
        controlsRect->GetGameObject()->AddComponent<NonDrawingGraphic>();
        controls = controlsRect->GetGameObject()->AddComponent<ClickControls>();
        controls->canvas = canvas;
        BaseComponent::InitArgs args;
        args.player = player;
        controls->Start(args);
        world.Step();
    }
    // Puts the global input and screen back, so that the next test does not inherit a held finger
    // or this resolution.
    ~Clicks() override {
        InputInjector::Reset();
        engine::Screen::Reset();
    }

    /// An active T on a unit cube at `at`.
    template <class T>
    Ref<T> Cube(const std::string& name, const Vector3& at) {
        // `Node` hands the object over inactive. The collider and the clickable are added first
        // and activation comes last, so the clickable wakes with its collider in place.
        auto go = Node(name, at);
        go->AddComponent<engine::BoxCollider>();
        auto clickable = go->AddComponent<T>();
        go->SetActive(true);
        return clickable;
    }
    engine::Vector2 OnScreen(const Vector3& world) const {
        // The z of the projected point is a depth and is dropped; a touch needs x and y alone.
        const Vector3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // Press and release fall in separate frames, so the controls see the finger held before it is
    // lifted. Finger 0 is used throughout.
    void Tap(const engine::Vector2& at) {
        InputInjector::TouchDown(0, at);
        world.Step();
        InputInjector::TouchUp(0);
        world.Step();
    }

    Ref<engine::EventSystem> events;
    Ref<engine::Camera> camera;
    Ref<engine::Button> button;
    Ref<ClickControls> controls;
    int32_t buttonClicks = 0;
};

TEST_F(Clicks, ATapOnAUnitBuysItsNextRankAndAPressOnAButtonReachesTheButton) {
    // The third number is the starting choice of rank and the list holds the prices: rank 1 costs
    // 100 and rank 2 costs 200.
    auto unit = Spawner(3, IUnit::UpgradeStyle::Stop, -1, {0, 100, 200},
                        [](const Ref<AnimationBasedUnit>& u) {
                            // The box is what the ray from the camera hits; the upgrader beside it
                            // takes the click and passes it to the unit it is bound to.
                            u->GetGameObject()->AddComponent<engine::BoxCollider>();
                            u->GetGameObject()->AddComponent<OnClickUpgrader>()->unitComponent = u;
                        });
    // 150 is enough for rank 1 but leaves 50, which is short of the 200 for rank 2, so one wallet
    // covers both a purchase and a refusal.
    auto wallet = Payer("main wallet", {0, 0, 20}, 150);
    UIMoneyExtension::SetMainWallet(player, wallet);
    world.Step(2);
    auto upgrader = unit->Instance()->GetComponent<OnClickUpgrader>();
    EXPECT_TRUE(upgrader->HasEnoughMoney());
    // The upgrader is the single registered object; the button belongs to the interface and is not
    // counted.
    EXPECT_EQ(controls->RegisteredCount(), 1);

    Tap(OnScreen({0, 0, 0}));
    EXPECT_EQ(unit->Rank(), 1);
    EXPECT_EQ(wallet->GetAmount(0), 50);
    EXPECT_FALSE(upgrader->HasEnoughMoney()) << "the next rank costs 200";
    EXPECT_EQ(buttonClicks, 0);

    Tap({100, 100});
    EXPECT_EQ(buttonClicks, 1) << "nothing clickable there: the press passes through";
    // A refused purchase must leave both the rank and the money untouched, hence the two checks.
    Tap(OnScreen({0, 0, 0}));
    EXPECT_EQ(unit->Rank(), 1) << "50 do not buy a rank of 200";
    EXPECT_EQ(wallet->GetAmount(0), 50);
}

TEST_F(Clicks, OnlyAPressAndAReleaseOnTheSameObjectByOneFingerClick) {
    auto probe = Cube<ProbeClickable>("probe", {0, 0, 0});
    // The camera is at z -10, so the ray to (0, 3, 0) rises 3 over 10 units and passes y 1.5 at z
    // -5, the centre of this cube. The ray to `probe` runs along y 0, below the cube's lower face
    // at y 1, and stays clear.
    auto nearer = Cube<ProbeClickable>("nearer", {0, 1.5f, -5});
    auto behind = Cube<ProbeClickable>("behind", {0, 3, 0});
    int32_t clicks = 0;
    probe->onClick += [&](Ref<AClickable>) { ++clicks; };
    world.Step();
    const engine::Vector2 at = OnScreen({0, 0, 0});

    InputInjector::TouchDown(0, at);
    world.Step();
    // The finger slides off the object while held. The release still reports "up" to the pressed
    // object, but no click follows.
    InputInjector::TouchMove(0, {100, 100});
    world.Step();
    InputInjector::TouchUp(0);
    world.Step();
    EXPECT_EQ(probe->log, (std::vector<std::string>{"down", "up"})) << "released elsewhere";

    probe->log.clear();
    InputInjector::TouchDown(0, at);
    world.Step();
    // Finger 1 goes down and up on the same object while finger 0 holds it. Neither event may
    // reach the log, and the first finger's press must survive them.
    InputInjector::TouchDown(1, at);
    world.Step();
    InputInjector::TouchUp(1);
    world.Step();
    EXPECT_EQ(probe->log, (std::vector<std::string>{"down"})) << "a second finger is ignored";
    InputInjector::TouchUp(0);
    world.Step();
    // "up" comes before "click", an order that the handlers of a clickable can rely on.
    EXPECT_EQ(probe->log, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_EQ(clicks, 1);

    // Both cubes lie on one ray from the camera: the nearer one is clicked.
    Tap(OnScreen({0, 3, 0}));
    EXPECT_EQ(nearer->log, (std::vector<std::string>{"down", "up", "click"}));
    EXPECT_TRUE(behind->log.empty());
}

TEST_F(Clicks, SelectablesFollowTheirClickBehaviourAndLeaveTheSelectionWhenDisabled) {
    auto toggle = Cube<BaseSelectable>("toggle", {0, -3, 0});
    toggle->onClickBehaviour = BaseSelectable::OnClickBehaviour::Toggle;
    // Keeps the default behaviour, which the test contrasts with Toggle. At y 3 and y -3 the cubes
    // lie on different rays, so neither covers the other.
    auto select = Cube<BaseSelectable>("select", {0, 3, 0});
    int32_t changes = 0;
    toggle->onSelectionStateChanged += [&](Ref<BaseSelectable>) { ++changes; };
    select->onSelectionStateChanged += [&](Ref<BaseSelectable>) { ++changes; };
    world.Step();
    auto manager = SelectionManager::Get(player);

    Tap(OnScreen({0, -3, 0}));
    EXPECT_TRUE(toggle->Selected());
    Tap(OnScreen({0, -3, 0}));
    EXPECT_FALSE(toggle->Selected());
    // Selecting and deselecting count as one change each.
    EXPECT_EQ(changes, 2);

    Tap(OnScreen({0, 3, 0}));
    Tap(OnScreen({0, 3, 0}));
    EXPECT_TRUE(select->Selected());
    EXPECT_EQ(changes, 3) << "a click on a selected Select selectable does nothing";
    // Selecting the toggle pushes the other one out, so the manager holds one entry and not two.
    Tap(OnScreen({0, -3, 0}));
    EXPECT_TRUE(toggle->Selected());
    EXPECT_FALSE(select->Selected()) << "one selection at a time";
    ASSERT_EQ(manager->Selection().size(), 1u);

    // Disabling takes the object out of the selection and off the controls: the registered count
    // falls from 2 to 1, and a later tap at its place changes nothing.
    toggle->SetEnabled(false);
    EXPECT_FALSE(toggle->Selected());
    EXPECT_TRUE(manager->Selection().empty());
    EXPECT_EQ(controls->RegisteredCount(), 1);
    Tap(OnScreen({0, -3, 0}));
    EXPECT_FALSE(toggle->Selected());
}

}  // namespace
}  // namespace idle_economy_test

// Stands outside the namespaces and so spells the full name; the unnamed namespace does not show
// in it.
REFLECT_DEFINE(idle_economy_test::ProbeClickable)
