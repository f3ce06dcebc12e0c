/*
 * Tests a clamped health value and the canvas that draws bars for damaged units. A HealthBarModule
 * enters its unit in a list held by the manager of a LevelPlayer, and a world step lets the canvas
 * match its bar cells to the listed units that are in view and below full health. The tests
 * therefore change a unit, step the world, and compare how many units are listed with how many
 * bars are shown.
 */
#include "shell/overlays/health_bars.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/assets/asset_database.h"
#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/image.h"
#include "level/runtime/level_player.h"
#include "tests/shell/controls/touch_fixture.h"

namespace controls_test {
namespace {

TEST(Health, StaysWithinZeroAndTheMaximum) {
    Health health(100);
    EXPECT_TRUE(health.Full());
    // The rows run in order on one Health, so each expectation builds on the rows before it: the
    // maximum of 40 from the second row still holds when -5 is clamped to 0 in the third.
    const struct {
        const char* step;
        std::function<void(Health&)> apply;
        float max, current;
        bool alive;
    } steps[] = {
        {"Current = 150", [](Health& h) { h.SetCurrent(150); }, 100, 100, true},
        {"Max = 40", [](Health& h) { h.SetMax(40); }, 40, 40, true},
        {"Current = -5", [](Health& h) { h.SetCurrent(-5); }, 40, 0, false},
        {"Max = 0", [](Health& h) { h.SetMax(0); }, 0, 0, false},
    };
    for (const auto& s : steps) {
        s.apply(health);
        EXPECT_EQ(health.Max(), s.max) << s.step;
        EXPECT_EQ(health.Current(), s.current) << s.step;
        EXPECT_EQ(health.Alive(), s.alive) << s.step;
    }
    // The last row left both values at 0, so a plain division would be 0 / 0, a NaN that equals
    // nothing.
    EXPECT_EQ(health.Percentage(), 0.0f) << "a maximum of 0 is no share of health";
    health.SetMax(80);
    // The current value must be set after the maximum, because a maximum of 0 would clamp 20 back
    // to 0; then 20 / 80 gives 0.25.
    health.SetCurrent(20);
    EXPECT_FLOAT_EQ(health.Percentage(), 0.25f);
    EXPECT_FALSE(health.Full());
}

/// An orthographic main camera at the origin looking along +z, 5 units up and down the screen's
/// middle, so a world unit is 204.8 pixels of the 2048-pixel-high screen; a health bar canvas
/// started in a bare level, its bar cells made from one template.
class HealthBarTest : public TouchTest {
protected:
    HealthBarTest() {
        auto cameraObject = engine::GameObject::Create("Main Camera");
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->SetOrthographic(true);
        player = engine::GameObject::Create("Level")->AddComponent<LevelPlayer>();

        auto canvasObject = engine::GameObject::Create("Health Bars");
        canvasObject->AddComponent<engine::Canvas>();
        bars = canvasObject->AddComponent<HealthBarCanvas>();
        auto cell = Box("Bar", 0, 0, 80, 10, canvasObject->GetTransform());
        auto fill = cell->GetGameObject()->AddComponent<engine::Image>();
        fill->SetType(engine::Image::Type::Filled);
        auto item = cell->GetGameObject()->AddComponent<UIItem>();
        // The fill image goes into slot 0, where the tests read a bar's fraction.
        item->images = {fill};
        bars->healthBars.itemRes = item;
        BaseComponent::InitArgs args;
        args.player = player;
        bars->Start(args);
        world.Step();
    }

    /// A unit with a 1-unit mesh at `at` whose bar is anchored one unit above it.
    HealthBarModule Unit(const engine::Vector3& at) {
        auto go = engine::GameObject::Create("Unit");
        go->GetTransform()->SetPosition(at);
        auto mesh = engine::Object::Create<engine::Mesh>();
        mesh->SetBounds({{0, 0, 0}, {1, 1, 1}});
        go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
        HealthBarModule module;
        module.mainRenderer = go->AddComponent<engine::MeshRenderer>();
        module.offset = {0, 1, 0};
        world.Step();  // the renderer is seen
        return module;
    }
    // The maximum is fixed at 100, so Damaged(40) stands for a fill of 0.4, and an argument of 100
    // or more would count as full health.
    static Health Damaged(float current) {
        Health health(100);
        health.SetCurrent(current);
        return health;
    }
    // Listed counts the units entered with the manager, Shown the cells the canvas has made for
    // them; the two differ while a listed unit has full health.
    int32_t Listed() const { return HealthBarCanvas::GetManager(player)->healths.Count(); }
    int32_t Shown() const { return bars->healthBars.Count(); }
    Ref<UIItem> Bar(int32_t k) const { return bars->healthBars[k]; }

    Ref<engine::Camera> camera;
    Ref<LevelPlayer> player;
    Ref<HealthBarCanvas> bars;
};

TEST_F(HealthBarTest, AUnitAtFullHealthIsListedButOnlyAHitShowsItsBar) {
    HealthBarModule unit = Unit({1, 1, 10});
    unit.SetEnabled(player, Health(100));
    world.Step();
    EXPECT_EQ(Listed(), 1);
    EXPECT_EQ(Shown(), 0) << "full health takes no bar";
    unit.UpdateHealth(Damaged(40));
    world.Step();
    ASSERT_EQ(Shown(), 1);
    EXPECT_FLOAT_EQ(Bar(0)->images[0]->FillAmount(), 0.4f);
    const engine::Vector3 at = Bar(0)->GetTransform()->LocalPosition();
    // The anchor is the unit's (1, 1) plus the module's offset of 1 in y, so x is 1 * 204.8 and y
    // is 2 * 204.8, measured from the screen's middle. The unit's depth of 10 has no effect under
    // an orthographic camera.
    EXPECT_NEAR(at.x, 204.8f, 1e-2f) << "over the anchor at (1, 2)";
    EXPECT_NEAR(at.y, 409.6f, 1e-2f);
    EXPECT_EQ(at.z, 0.0f);
}

TEST_F(HealthBarTest, AUnitOutOfViewLosesItsBarOnTheNextPassAndComesBackOnce) {
    HealthBarModule unit = Unit({0, 0, 10});
    HealthBarModule other = Unit({-2, 0, 10});
    unit.SetEnabled(player, Damaged(50));
    other.SetEnabled(player, Damaged(25));
    world.Step();
    EXPECT_EQ(Shown(), 2);
    unit.mainRenderer->GetTransform()->SetPosition({0, 0, -10});  // behind the camera
    world.Step();  // the renderer turns invisible after this pass
    world.Step();
    ASSERT_EQ(Shown(), 1);
    // Cells are renumbered as bars go, so the remaining bar is at index 0; its fill of 25 / 100
    // tells that it belongs to the other unit.
    EXPECT_FLOAT_EQ(Bar(0)->images[0]->FillAmount(), 0.25f) << "the other unit keeps its bar";
    unit.mainRenderer->GetTransform()->SetPosition({0, 0, 10});
    // Two steps again for the same lag: visibility is updated after the bars, so the first step
    // makes the renderer visible and the second brings back its bar.
    world.Step(2);
    EXPECT_EQ(Shown(), 2) << "seen again, listed again";

    // Re-enabling while still listed, as a unit does that comes back to life at once.
    unit.SetDisabled();
    unit.SetEnabled(player, Damaged(60));
    world.Step();
    // The two units make 2; a second entry for the re-enabled one would make 3.
    EXPECT_EQ(Listed(), 2) << "listed once";
    EXPECT_EQ(Shown(), 2);
}

TEST_F(HealthBarTest, DisabledOrDestroyedUnitsLeaveTheList) {
    HealthBarModule unit = Unit({0, 0, 10});
    HealthBarModule gone = Unit({2, 0, 10});
    unit.SetEnabled(player, Damaged(50));
    gone.SetEnabled(player, Damaged(50));
    world.Step();
    EXPECT_EQ(Shown(), 2);
    unit.SetDisabled();
    // SetDisabled is not called for this unit: its renderer goes away under the module, and the
    // next pass has to drop the entry by itself.
    engine::Object::DestroyImmediate(gone.mainRenderer->GetGameObject());
    world.Step();
    EXPECT_EQ(Listed(), 0);
    EXPECT_EQ(Shown(), 0);
    // A health of 10 out of 100 would earn an enabled unit a bar, so this shows that an update
    // alone does not list the unit again.
    unit.UpdateHealth(Damaged(10));
    world.Step();
    EXPECT_EQ(Shown(), 0) << "a disabled bar stays away whatever its health";
}

TEST_F(HealthBarTest, TheAuthoredCanvasFillsItsBarCells) {
    // The template is loaded by a relative path, so the content root has to be set before Load.
    engine::AssetDatabase::SetContentRoot(GAME_CONTENT_DIR);
    auto authored = engine::Instantiate(
        engine::AssetDatabase::Load<HealthBarCanvas>("templates/overlays/health_bars"));
    ASSERT_TRUE(authored);
    BaseComponent::InitArgs args;
    args.player = player;
    authored->Start(args);
    HealthBarModule unit = Unit({0, 0, 10});
    unit.SetEnabled(player, Damaged(75));
    world.Step();
    // The count is read from the authored canvas itself, since Shown() reports on the fixture's
    // canvas, which was started for the same player.
    ASSERT_EQ(authored->healthBars.Count(), 1);
    // In the authored cell the filled image sits on an object of its own named Fill, while the
    // fixture's template carries it on the cell itself.
    const Ref<engine::Image> fill = authored->healthBars[0]->images[0];
    EXPECT_EQ(fill->GetGameObject()->Name(), "Fill");
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.75f);
}

}  // namespace
}  // namespace controls_test
