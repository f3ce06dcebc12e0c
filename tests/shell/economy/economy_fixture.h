// Catalogues made in code, and a screen flow standing in a started level whose player can
// carry wallets: the ground the economy's tests stand on.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "../flow/flow_fixture.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "level/runtime/base_component.h"
#include "shell/economy/item_set.h"
#include "shell/economy/wallet_component.h"
#include "shell/flow/list_element.h"
#include "shell/menus/ui_item.h"

namespace economy_test {

using engine::Ref;

/// One item: its name, base cost, cost added per level and default level.
struct ItemRow {
    std::string name;
    int32_t cost = 0;
    float increase = 0.0f;
    int32_t defaultLevel = 0;
    engine::Array<float> values = nullptr;
};

/// A catalogue named `name` with `items` under ids 0, 1, ...
inline Ref<ItemSet> MakeSet(const std::string& name, bool stackable,
                            std::initializer_list<ItemRow> items, int32_t defaultItem = -1) {
    auto set = engine::Object::Create<ItemSet>();
    set->SetName(name);
    set->stackable = stackable;
    set->defaultItem = defaultItem;
    for (const ItemRow& row : items) {
        auto item = std::make_shared<ItemSet::Item>();
        item->name = row.name;
        item->cost = row.cost;
        item->costIncreaseForLevel = row.increase;
        item->defaultLevel = row.defaultLevel;
        item->values = row.values;
        (void)set->items->AddElement(item);
    }
    return set;
}

/// Starts `component` as a component of the level that `by` plays, under its transform.
inline void StartInLevel(BaseComponent& component, const Ref<LevelPlayer>& by) {
    BaseComponent::InitArgs args;
    args.components = by->RootComponents;
    args.parentTr = by->GetTransform();
    args.player = by;
    component.Start(args);
}

/// A hidden cell of type T (a UIItem) named `name` under `parent`, with `texts` rich texts, one
/// image and `buttons` clickable parts, each on a child of its own.
template <class T>
Ref<T> CellOf(const std::string& name, const Ref<engine::RectTransform>& parent, int32_t texts,
              int32_t buttons) {
    const auto rect = engine::CreateUIObject(name, parent);
    rect->GetGameObject()->SetActive(false);
    auto cell = rect->GetGameObject()->AddComponent<T>();
    engine::Array<Ref<engine::Text>> labels(texts);
    for (int32_t i = 0; i < texts; ++i)
        labels[i] =
            engine::CreateUIObject("Text", rect)->GetGameObject()->AddComponent<engine::Text>();
    cell->richTexts = labels;
    cell->images = {
        engine::CreateUIObject("Icon", rect)->GetGameObject()->AddComponent<engine::Image>()};
    engine::Array<std::shared_ptr<UIItem::Button>> parts(buttons);
    for (int32_t i = 0; i < buttons; ++i) {
        parts[i] = std::make_shared<UIItem::Button>();
        parts[i]->button =
            engine::CreateUIObject("Button", rect)->GetGameObject()->AddComponent<engine::Button>();
    }
    cell->buttons = parts;
    return cell;
}

/// A hidden list cell under `parent` with `texts` rich texts, one image and one clickable part
/// on the cell itself.
inline Ref<UIItem> CellTemplate(const Ref<engine::RectTransform>& parent, int32_t texts) {
    const auto cell = CellOf<UIItem>("Cell", parent, texts, 0);
    auto part = std::make_shared<UIItem::Button>();
    part->button = cell->GetGameObject()->AddComponent<engine::Button>();
    cell->buttons = {part};
    return cell;
}

/// A hidden shop cell under `parent` with a detail text, an image and both buttons.
inline Ref<ListElement> ShopCellTemplate(const Ref<engine::RectTransform>& parent) {
    const auto rect = engine::CreateUIObject("Shop Cell", parent);
    rect->GetGameObject()->SetActive(false);
    auto cell = rect->GetGameObject()->AddComponent<ListElement>();
    cell->detail =
        engine::CreateUIObject("Price", rect)->GetGameObject()->AddComponent<engine::Text>();
    cell->images = {
        engine::CreateUIObject("Icon", rect)->GetGameObject()->AddComponent<engine::Image>()};
    cell->mainButton =
        engine::CreateUIObject("Buy", rect)->GetGameObject()->AddComponent<engine::Button>();
    cell->secondaryButton =
        engine::CreateUIObject("Equip", rect)->GetGameObject()->AddComponent<engine::Button>();
    return cell;
}

/// The flow of the bare test scene, standing in its first level.
class EconomyTest : public flow_test::FlowTest {
protected:
    EconomyTest() { StartLevel(); }

    void StartLevel() {
        Boot("scenes/Bare");
        EXPECT_TRUE(flow->TryOpenLevel(flow_test::ID::New(0, 0)));
        Settle();
        Take();
        coins = MakeSet("coins", true, {{"Coin"}, {"Gem"}});
    }

    /// A started wallet of `coins` on a new object under the level player.
    Ref<WalletComponent> MakeWallet(bool persistent) {
        auto carrier = engine::GameObject::Create("Carrier");
        carrier->GetTransform()->SetParent(player()->GetTransform(), false);
        auto wallet = WalletComponent::Create(player(), carrier, coins, persistent);
        _world->Step();
        return wallet;
    }

    Ref<ItemSet> coins;
};

}  // namespace economy_test
