/*
 * Keeps two parallel lists in step, so index i means the same tab and panel in both. SetCount
 * prepares every cell and stores its index in `tag`; a click comes back through TabClicked, which
 * reads that tag and goes through SelectTab to SetSelectedTab. SetSelectedTab is where
 * `_selectedTab` changes and listeners are told.
 */
#include "shell/menus/ui_tab_collection.h"

#include "engine/core/game_object.h"

REFLECT_DEFINE(UITabCollection)

void UITabCollection::SetCount(int32_t count) {
    _tabs.SetCount(count);
    _contents.SetCount(count);
    const UIItem::Button::ClickAction::Handler click =
        UIItem::Button::ClickAction::Handler::Bind(this, &UITabCollection::TabClicked);
    for (int32_t i = 0; i < count; ++i) {
        _contents[i]->GetGameObject()->SetActive(false);
        const engine::Ref<UIItem> tab = _tabs[i];
        tab->tag = i;
        UIItem::Button& button = *tab->buttons[0];
        // Removing before adding keeps one subscription per button when SetCount runs again over a
        // tab that already has the handler; otherwise one click would arrive several times.
        button.OnClick -= click;
        button.OnClick += click;
        tab->SetState(0);
    }
    if (_tabScroll) _tabScroll->SetNormalizedPosition(engine::Vector2::Zero);
    // Calls the setter directly, because SelectTab would do nothing if tab 0 was already selected,
    // leaving its panel hidden by the loop above. With a count of 0 the event is still raised,
    // with index 0.
    SetSelectedTab(0);
}

void UITabCollection::SelectTab(int32_t tab) {
    if (tab != _selectedTab) SetSelectedTab(tab);
}

void UITabCollection::TabClicked(engine::Ref<UIItem> item, int32_t) { SelectTab(item->tag); }

void UITabCollection::SetSelectedTab(int32_t value) {
    // The bound check covers both kNoTab, the largest int32_t, and an old index cut off by a
    // smaller count: going from 5 tabs to 2 with tab 4 selected skips this block.
    if (_selectedTab < _tabs.Count()) {
        _contents[_selectedTab]->GetGameObject()->SetActive(false);
        _tabs[_selectedTab]->SetState(0);
    }
    // Stored before the event is raised, so a listener that asks SelectedTab() gets the new index.
    _selectedTab = value;
    if (value < _tabs.Count()) {
        _contents[value]->GetGameObject()->SetActive(true);
        _tabs[value]->SetState(1);
    }
    OnSelectionChange.Invoke(engine::RefTo(this), value);
}
