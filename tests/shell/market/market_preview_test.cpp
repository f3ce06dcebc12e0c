// The market's live preview (the visual made far away, its texture kept matched to the image,
// turning by drags, the visual told of purchases and equips) and the page background tinted by
// the page tabs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../economy/economy_fixture.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/instantiate.h"
#include "engine/core/screen.h"
#include "engine/core/test_world.h"
#include "engine/ui/event_data.h"
#include "shell/market/categorized_market_menu.h"
#include "shell/market/market_item_preview.h"
#include "shell/market/market_page.h"
#include "shell/market/page_color_ui.h"

namespace economy_test {
namespace {

/// A visual that notes what it is told.
class ProbeVisual : public engine::Behaviour, public IMarketVisual {
public:
    engine::Ref<engine::Camera> camera;
    // Holds one line per call in order of arrival, so a test can compare the whole sequence at
    // once.
    std::vector<std::string> calls;

    engine::Ref<engine::Camera> Camera() const override { return camera; }
    engine::Ref<engine::Transform> Visual() const override { return GetTransform(); }
    void Init(const engine::Ref<BaseLevelPlayer<>>& player) override {
        calls.push_back(player ? "init in a level" : "init");
    }
    void OnVisualUpdated(const engine::Ref<ItemSet>& set, int32_t id) override {
        calls.push_back((set ? set->Name() : std::string("none")) + " " + std::to_string(id));
    }

    // The camera is reflected and the call list is not. The texture test needs the visual made
    // from the template to have a camera too.
    REFLECT_DERIVED(economy_test::ProbeVisual, engine::Behaviour, camera)
};

/// Answers set values for the preview's keys.
class PreviewRemote : public AGameContext::DummyRemoteConfig {
public:
    bool rotate = true;
    float speed = 2.0f;
    // Any other key gets the caller's fallback, so the remaining settings keep their defaults.
    float GetFloat(const std::string& key, float fallback) override {
        return key == "market_item_rotate_speed" ? speed : fallback;
    }
    bool GetBool(const std::string& key, bool fallback) override {
        return key == "market_rotate_enabled" ? rotate : fallback;
    }
};

class Preview : public EconomyTest {
protected:
    Preview() {
        context->holdClaims = true;
        // The configuration is in place before the menu is loaded. Its member is declared further
        // down but already exists, because member initialisers run before the constructor's body.
        context->SetRemoteConfig(remote);
        // The template is loaded by a relative path, so the content root has to be set first.
        engine::AssetDatabase::SetContentRoot(GAME_CONTENT_DIR);
        // Tests change fields of the menu, so they work on an instance rather than on the loaded
        // asset.
        menu = engine::Instantiate(
            engine::AssetDatabase::Load<CategorizedMarketMenu>("templates/menus/wardrobe"));
        flow->EnsureRegistration(menu);
        preview = menu->GetExtension<MarketItem3DSimulator>();
    }

    /// A hidden template of the probe visual with its own camera.
    Ref<ProbeVisual> ProbeTemplate() {
        auto go = engine::GameObject::Create("Probe");
        go->SetActive(false);
        auto probe = go->AddComponent<ProbeVisual>();
        probe->camera = go->AddComponent<engine::Camera>();
        return probe;
    }
    void Open() {
        // A failed ASSERT leaves this helper alone, and the calling test goes on.
        ASSERT_TRUE(flow->PushMenu(menu, nullptr, true));
        Settle();
    }
    void Drag(float dx) {
        auto data = std::make_shared<engine::PointerEventData>();
        // The vertical 7 must have no effect: the expected turns follow from dx alone.
        data->delta = engine::Vector2(dx, 7);
        preview->OnDrag(data);
    }

    std::shared_ptr<PreviewRemote> remote = std::make_shared<PreviewRemote>();
    Ref<CategorizedMarketMenu> menu;
    Ref<MarketItem3DSimulator> preview;
};

TEST_F(Preview, TheAuthoredVisualIsMadeOnceFarAwayAndFilmedOrthographically) {
    Open();
    const Ref<engine::Component> instance = preview->Instance();
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->GetTransform()->Position(), engine::Vector3(100000, 0, 0));
    ASSERT_TRUE(preview->MarketVisual()->Camera());
    EXPECT_EQ(preview->MarketVisual()->Camera()->SortMode(),
              engine::TransparencySortMode::Orthographic);
    // A second preparation must return the same visual instead of making another.
    menu->Prepare();
    EXPECT_EQ(preview->Instance(), instance);
    preview->SetEnabled(false);
    EXPECT_FALSE(instance->GetGameObject()->ActiveSelf()) << "the visual shows with the preview";
    preview->SetEnabled(true);
    EXPECT_TRUE(instance->GetGameObject()->ActiveSelf());
}

TEST_F(Preview, DragsTurnTheVisualAboutTheWorldUpAxisUnlessTheRemoteForbidsIt) {
    // The template is swapped before the first opening, because the visual is made once and then
    // kept.
    preview->marketItem = ProbeTemplate();
    Open();
    const Ref<engine::Transform> visual = preview->MarketVisual()->Visual();
    const engine::Quaternion rest = visual->Rotation();
    Drag(15);
    // 15 pixels at 2 degrees each make 30, and the sign is reversed. Multiplying on the left of
    // the rest rotation turns about the world's axis, not the visual's own.
    EXPECT_EQ(visual->Rotation(), engine::Quaternion::AngleAxis(-30, engine::Vector3::Up) * rest)
        << "2 degrees per pixel from the remote";
    Drag(0);
    menu->Prepare();
    EXPECT_EQ(visual->Rotation(), rest) << "each preparation turns it back to rest";

    // The changed switch is followed by a preparation before the drag. With turning allowed, 40
    // pixels would have given -80 degrees.
    remote->rotate = false;
    menu->Prepare();
    Drag(40);
    EXPECT_EQ(visual->Rotation(), rest);
    EXPECT_FALSE(preview->PreviewEnabled());
}

TEST_F(Preview, TheVisualHearsOpeningsPurchasesAndEquips) {
    preview->marketItem = ProbeTemplate();
    progress()->SetTotalScore(10);
    Open();
    const auto probe = preview->MarketVisual().As<ProbeVisual>();
    const Ref<MarketPage> classic = menu->categoryManager.pages[0]->Page(0);
    classic->unlockButton->onClick.Invoke();
    // Runs a little past the unlock animation, so that the purchase and the equip have both
    // reached the visual.
    Run(menu->unlockAnimTime + 0.1f);
    // Opening gives the first two lines, where "none -1" is a null set with no item. The unlock
    // adds "hats 1" twice, for the purchase and for the equip.
    EXPECT_EQ(probe->calls,
              (std::vector<std::string>{"init in a level", "none -1", "hats 1", "hats 1"}));
}

TEST_F(Preview, TheTextureIsRemadeOnlyWhenTheImageSizeChangesByMoreThanFivePercent) {
    preview->marketItem = ProbeTemplate();
    menu->canvas->SetRenderMode(engine::RenderMode::ScreenSpaceOverlay);
    const auto rect = preview->GetTransform().As<engine::RectTransform>();
    Open();
    const auto image = preview->GetComponent<engine::RawImage>();
    // Measured against the texture 400 wide, 410 is 2.5 percent more and 392 is 2 percent less, so
    // both keep it, while 430 is 7.5 percent more and replaces it. An image of width 0 keeps the
    // last texture.
    const struct {
        float width;
        bool remade;
    } cases[] = {{400, true}, {410, false}, {392, false}, {430, true}, {0, false}};
    // Starts null, so the first texture counts as remade.
    Ref<engine::RenderTexture> last;
    for (const auto& c : cases) {
        rect->SetSizeDelta({c.width, 300});
        preview->CapturePreview();
        const Ref<engine::RenderTexture> texture = preview->Texture();
        ASSERT_TRUE(texture) << c.width;
        EXPECT_EQ(texture != last, c.remade) << c.width;
        if (c.remade) {
            EXPECT_EQ(texture->Width(), static_cast<int32_t>(c.width));
            EXPECT_EQ(texture->Height(), 300);
            EXPECT_EQ(texture->Depth(), 16);
        }
        // Image and camera must share one texture in each case, or the image would show something
        // the camera no longer draws into.
        EXPECT_EQ(image->Texture(), texture.AsObject());
        EXPECT_EQ(preview->MarketVisual()->Camera()->TargetTexture(), texture);
        last = texture;
    }
}

TEST(MarketPreviewRect, WithoutACameraTheCornersScaleByTheScreen) {
    engine::TestWorld world;
    const auto rect = engine::CreateUIObject("Rect");
    // The rect is centred on the origin, so its lower left corner is at -0.25 and -0.125. Without
    // a camera these are fractions of the screen's width and height.
    rect->SetSizeDelta({0.5f, 0.25f});
    const engine::Rect screen = MarketItem3DSimulator::RectTransformToScreenSpace(*rect, nullptr);
    const auto w = static_cast<float>(engine::Screen::Width());
    const auto h = static_cast<float>(engine::Screen::Height());
    EXPECT_FLOAT_EQ(screen.x, -0.25f * w);
    EXPECT_FLOAT_EQ(screen.y, -0.125f * h);
    EXPECT_FLOAT_EQ(screen.width, 0.5f * w);
    EXPECT_FLOAT_EQ(screen.height, 0.25f * h);
}

TEST(PageColor, TheBackgroundBlendsTheColoursOfTheTabsAroundTheProgress) {
    engine::TestWorld world(0.1f);
    const auto canvas = engine::CreateUIObject("Canvas");
    canvas->GetGameObject()->AddComponent<engine::Canvas>();
    const auto pagesRect = engine::CreateUIObject("Pages", canvas);
    auto pages = pagesRect->GetGameObject()->AddComponent<UIPageCollection>();
    pages->pageResources = {engine::CreateUIObject("Page", pagesRect)};
    pages->SetPageCount(3);
    const auto strip = engine::CreateUIObject("Tabs", canvas);
    // The strip stays inactive until the pages, the tab template and the background are assigned.
    strip->GetGameObject()->SetActive(false);
    auto tinted = strip->GetGameObject()->AddComponent<PageColorUI>();
    tinted->pageCollection = pages;
    const Ref<UIItem> tab = CellTemplate(strip, 0);
    // One ready tab is given for three pages; after the first step the strip holds three.
    tinted->tabs.predefinedItems = {tab};
    tinted->pageBackground = engine::CreateUIObject("Background", canvas)
                                 ->GetGameObject()
                                 ->AddComponent<engine::Image>();
    strip->GetGameObject()->SetActive(true);
    world.Step();
    ASSERT_EQ(tinted->tabs.Count(), 3);
    const engine::Color colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    // The tabs for the later pages are there after the step above, so colours can be given to them
    // here and no sooner.
    for (int32_t i = 0; i < 3; ++i) tinted->tabs[i]->images[0]->SetColor(colours[i]);

    // The whole part of the progress picks a tab and the fraction is the share of the next one:
    // 0.25 gives 0.75 red and 0.25 green. Below 0 and above 2 the end tab's colour is used
    // unmixed.
    const struct {
        float progress;
        engine::Color colour;
    } cases[] = {
        {1.0f, {0, 1, 0, 1}},          {1.5f, {0, 0.5f, 0.5f, 1}},
        {0.25f, {0.75f, 0.25f, 0, 1}}, {2.4f, {0, 0, 1, 1}},  // past the last tab
        {-0.5f, {1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        pages->SetProgress(c.progress);
        world.Step();
        EXPECT_EQ(tinted->pageBackground->GetColor(), c.colour) << c.progress;
    }
}

}  // namespace
}  // namespace economy_test

// The class lives in an unnamed namespace, so this definition has to stay in the same source file.
REFLECT_DEFINE(economy_test::ProbeVisual)
