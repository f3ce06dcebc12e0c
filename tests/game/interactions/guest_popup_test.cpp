// The guest popup: the variant each option shows by the number of visits, the option
// backgrounds by level, the choice reported to the handle on close, and premium options that
// wait for their rewarded advert.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/raycaster.h"
#include "engine/ui/text.h"
#include "game/interactions/guest_popup.h"
#include "tests/game/game_fixture.h"

namespace cargo_test {
namespace {

using engine::Ref;
using Option = GuestInteractions::InteractionOption;
using Variant = GuestInteractions::CustomInteraction;

/// Hears the popup's close.
class ProbeHandle : public engine::Behaviour, public GuestPopup::IHandle {
public:
    // Holds one entry per OnClose call in call order, so a test can check how often the popup
    // reported as well as what. Only the title of the interaction is kept, so an interaction
    // without one compares as an empty string.
    std::vector<std::pair<int32_t, std::string>> closes;
    void OnClose(int32_t index, const Variant& interaction) override {
        closes.emplace_back(index, interaction.title);
    }
    REFLECT_DERIVED(cargo_test::ProbeHandle, engine::Behaviour)
};

/// Answers rewarded adverts when the test says so.
class ProbeRewards : public engine::Behaviour, public IAdManager {
public:
    // The callback of the latest rewarded request, held until Answer runs it. Another request
    // before the answer would overwrite it.
    IAdManager::RewardedFinish pending;
    int32_t shows = 0;
    bool IsAdsActive() const override { return true; }
    void SetIsAdsActive(bool) override {}
    bool IsInterstitialAvailable() override { return false; }
    void ShowInterstitial(InterstitialStateChange, const std::string&) override {}
    // Accepts the request by returning true but leaves its result open, which keeps the popup
    // waiting until the test calls Answer.
    bool ShowRewarded(engine::Action<>, RewardedFinish finish, const std::string&) override {
        pending = std::move(finish);
        ++shows;
        return true;
    }
    // The exchange empties `pending` before the callback runs, so one request is answered once,
    // and a callback that asks for another advert stores its new finish without losing it here.
    void Answer(RewardedResult result) { std::exchange(pending, {}).Invoke(result); }
    REFLECT_DERIVED(cargo_test::ProbeRewards, engine::Behaviour)
};

Variant Titled(const std::string& title) {
    Variant variant;
    variant.title = title;
    return variant;
}

// The order of the titles matters because the popup picks a variant by its position. An empty list
// makes an option without variants, which Open must refuse.
Option MakeOption(std::vector<std::string> titles, bool premium = false) {
    Option option;
    std::vector<Variant> variants;
    for (const auto& title : titles) variants.push_back(Titled(title));
    option.types = engine::Array<Variant>(variants.begin(), variants.end());
    option.premium = premium;
    return option;
}

/// A cell with a title, an icon, a background and a button.
Ref<UIItem> MakeCell(const std::string& name, const Ref<engine::GameObject>& parent) {
    auto go = engine::GameObject::Create(name);
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    auto title = engine::GameObject::Create("title")->AddComponent<engine::Text>();
    title->GetTransform()->SetParent(go->GetTransform(), false);
    auto icon = engine::GameObject::Create("icon")->AddComponent<engine::Image>();
    icon->GetTransform()->SetParent(go->GetTransform(), false);
    auto cell = go->AddComponent<UIItem>();
    cell->texts = engine::Array<Ref<engine::Text>>{title};
    // Index 0 is the icon on the child and index 1 is the image on the cell itself, which
    // Background() reads. Swapping them would make the background checks look at the icon.
    cell->images = engine::Array<Ref<engine::Image>>{icon, go->AddComponent<engine::Image>()};
    auto part = std::make_shared<UIItem::Button>();
    part->button = go->AddComponent<engine::Button>();
    cell->buttons = engine::Array<std::shared_ptr<UIItem::Button>>{part};
    return cell;
}

// Boots the game context and prepares one popup that has already been active, a handle that
// records closes and an advert manager that answers on demand. A test passes its options to Open,
// clicks by option index and reads the result from the handle or the cells.
class GuestPopupTest : public CargoContextTest {
protected:
    GuestPopupTest() {
        Boot();
        for (const char* name : {"plain", "gold", "diamond"}) {
            auto sprite = engine::Object::Create<engine::Sprite>();
            // The position in `sprites` becomes the index in the popup's bgSprites: 0 is plain, 1
            // is gold and 2 is diamond.
            sprite->SetName(name);
            sprites.push_back(sprite);
        }
        // MakePopup fills bgSprites from `sprites`, so the loop above has to run before it.
        popup = MakePopup();
        // Wakes the popup and its cells before any Open. The test that needs them to wake during
        // the opening replaces this popup with a fresh one.
        popup->GetGameObject()->SetActive(true);
        handle = engine::GameObject::Create("handle")->AddComponent<ProbeHandle>();
        rewards = context->GetGameObject()->AddComponent<ProbeRewards>();
        // Puts the probe in place of the context's advert manager, so that a click on a premium
        // option ends up in ShowRewarded above.
        context->adManager = rewards;
    }

    /// A popup whose object has never been active.
    Ref<GuestPopup> MakePopup() {
        auto go = engine::GameObject::Create("Guest Popup");
        // The object sleeps while its components are added and their fields are filled, so nothing
        // wakes with half of its references set.
        go->SetActive(false);
        auto made = go->AddComponent<GuestPopup>();
        made->canvas = go->AddComponent<engine::Canvas>();
        made->raycaster = go->AddComponent<engine::GraphicRaycaster>();
        // The position gives the kind of cell: item 0 serves standard options and item 1 premium
        // ones, which a test checks through GetResourceId.
        made->options.predefinedItems =
            engine::Array<Ref<UIItem>>{MakeCell("standard", go), MakeCell("premium", go)};
        made->bgSprites = engine::Array<Ref<engine::Sprite>>(sprites.begin(), sprites.end());
        made->closeButton = engine::GameObject::Create("close")->AddComponent<engine::Button>();
        return made;
    }

    void Open(const std::vector<Option>& options, int32_t visits, int32_t level) {
        popup->Open(flow, engine::Array<Option>(options.begin(), options.end()), visits, level,
                    handle);
        // Opening takes some frames, and clicks are meant for a menu that has reached Open. A
        // failed assertion here leaves only this helper, not the test that called it.
        _world->Step(4);
        ASSERT_EQ(popup->CurrentState(), BaseMenu::State::Open);
    }
    Ref<UIItem> Cell(int32_t index) const { return popup->options[index]; }
    std::string Title(int32_t index) const { return Cell(index)->texts[0]->GetText(); }
    std::string Background(int32_t index) const {
        return Cell(index)->images[1]->GetSprite()->Name();
    }
    // Fires the button's event directly, without a pointer or a raycast.
    void Click(int32_t index) const { Cell(index)->buttons[0]->button->onClick.Invoke(); }

    Ref<GuestPopup> popup;
    Ref<ProbeHandle> handle;
    Ref<ProbeRewards> rewards;
    std::vector<Ref<engine::Sprite>> sprites;
};

TEST_F(GuestPopupTest, EachOptionShowsTheVariantOfTheVisitAndItsBackgroundByLevel) {
    // The variant follows the visits modulo the number of variants: with three of them, 3 visits
    // give 3 mod 3 = 0 and show A again. The premium background is gold at level 0 and diamond
    // from level 1 on, so level 5, beyond the list of sprites, stays on the last one.
    const struct {
        int32_t visits;
        int32_t level;
        const char* variant;
        const char* premiumBackground;
    } cases[] = {
        {0, 0, "A", "gold"},
        {1, 2, "B", "diamond"},
        {3, 5, "A", "diamond"},
        {2, 1, "C", "diamond"},
    };
    for (const auto& c : cases) {
        Open({MakeOption({"A", "B", "C"}), MakeOption({"P"}, true)}, c.visits, c.level);
        // The same popup is opened in each round, so a count above 2 would mean that cells of the
        // round before were left in the list.
        ASSERT_EQ(popup->options.Count(), 2);
        EXPECT_EQ(Title(0), c.variant) << c.visits;
        EXPECT_EQ(Background(0), "plain");
        EXPECT_EQ(Title(1), "P");
        EXPECT_EQ(Background(1), c.premiumBackground) << "level " << c.level;
        EXPECT_EQ(popup->options.GetResourceId(1), 1) << "the premium cell";
        popup->CloseAction();
        _world->Step(4);
    }
    ASSERT_EQ(handle->closes.size(), 4u) << "one report per close";
    // An index of -1 with an empty interaction is how the handle learns that the guest got no
    // choice.
    for (const auto& close : handle->closes)
        EXPECT_EQ(close, std::make_pair(-1, std::string())) << "closed without a choice";
}

TEST_F(GuestPopupTest, AChosenStandardOptionIsReportedWithItsVariantOnceThePopupClosed) {
    // One visit picks index 1 of the two variants, so the second option offers "Sing" and not
    // "Dance".
    Open({MakeOption({"Wave"}), MakeOption({"Dance", "Sing"})}, 1, 0);
    Click(1);
    // The choice closes the popup without a call to CloseAction; these frames let the closing
    // finish before the state and the report are read.
    _world->Step(4);
    EXPECT_EQ(popup->CurrentState(), BaseMenu::State::Closed);
    ASSERT_EQ(handle->closes.size(), 1u);
    EXPECT_EQ(handle->closes[0], std::make_pair(1, std::string("Sing")));
}

TEST_F(GuestPopupTest, APremiumOptionIsChosenOnlyOnceItsAdvertIsClaimed) {
    Open({MakeOption({"Wave"}), MakeOption({"Party"}, true)}, 0, 0);
    Click(1);
    EXPECT_FALSE(popup->Interactable()) << "waiting for the advert";
    // A skipped advert must give the input back, keep the popup open and report nothing, so that
    // the same option can be tried again.
    rewards->Answer(RewardedResult::Skipped);
    _world->Step(4);
    EXPECT_TRUE(popup->Interactable());
    EXPECT_EQ(popup->CurrentState(), BaseMenu::State::Open);
    EXPECT_TRUE(handle->closes.empty());

    // Answer has emptied the stored callback, so this click must request a new advert for the next
    // answer to have any effect.
    Click(1);
    rewards->Answer(RewardedResult::Finished);
    _world->Step(4);
    ASSERT_EQ(handle->closes.size(), 1u);
    EXPECT_EQ(handle->closes[0], std::make_pair(1, std::string("Party")));
}

TEST_F(GuestPopupTest, APopupFirstShownByItsOpeningClaimsOneAdvertPerClick) {
    // Its cells wake when the popup is pushed, after it has set them up.
    popup = MakePopup();
    Open({MakeOption({"Wave"}), MakeOption({"Party"}, true)}, 0, 0);
    Click(1);
    // A count of 2 would show that a single click was handled twice, as happens when a listener is
    // bound both in the set-up and on waking.
    EXPECT_EQ(rewards->shows, 1);
    rewards->Answer(RewardedResult::Finished);
    _world->Step(4);
    ASSERT_EQ(handle->closes.size(), 1u);
    EXPECT_EQ(handle->closes[0], std::make_pair(1, std::string("Party")));
}

TEST_F(GuestPopupTest, AnOptionWithoutVariantsIsRefusedBeforeAnythingShows) {
    // Without variants there is no valid index for any number of visits. No frame is stepped
    // before the state is read, so the refusal must come before the menu begins to open.
    EXPECT_THROW(popup->Open(flow, engine::Array<Option>{MakeOption({})}, 3, 0, handle),
                 engine::ArgumentException);
    EXPECT_EQ(popup->CurrentState(), BaseMenu::State::Closed);
}

}  // namespace
}  // namespace cargo_test

// Stands outside the namespaces and names each class in full, matching the REFLECT_DERIVED line
// inside it.
REFLECT_DEFINE(cargo_test::ProbeHandle)
REFLECT_DEFINE(cargo_test::ProbeRewards)
