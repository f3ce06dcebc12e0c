/*
 * Moves a row of pages by a single fractional progress and keeps a strip of tabs matched to it. A
 * drag changes the progress while Update measures its speed; the release picks a target page and
 * starts a timed action that Update also ticks. Each step of that action goes through SetProgress,
 * which places the pages and reports a change of the nearest one. The tabs poll the carousel every
 * frame instead of listening to it, and their clicks start the same kind of snap.
 */
#include "shell/menus/ui_page_collection.h"

#include <algorithm>

#include "engine/assets/instantiate.h"
#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "shell/menus/ui_layout.h"

REFLECT_DEFINE(UIPageCollection)
REFLECT_DEFINE(UIPageTabs)

using engine::Mathf;

int32_t UIPageCollection::ClampPage(float progress) const {
    return Mathf::Clamp(Mathf::RoundToInt(progress), 0, PageCount() - 1);
}

int32_t UIPageCollection::CurrentPage() const { return ClampPage(_progress); }

void UIPageCollection::SetCurrentPage(int32_t page) {
    SetProgress(static_cast<float>(Mathf::Clamp(page, 0, PageCount() - 1)));
}

void UIPageCollection::SetProgress(float progress) {
    const int32_t old = CurrentPage();
    _progress = progress;
    UpdateProgress();
    // Compared after the pages are placed, so the callback sees the new layout. Going from 1.4 to
    // 1.6 reports pages 1 and 2; going from 1.6 to 1.9 reports nothing.
    const int32_t now = CurrentPage();
    if (now != old && currentPageChanged) currentPageChanged(engine::RefTo(this), old, now);
}

engine::Vector2 UIPageCollection::GetPosition(float pageOffset,
                                              const engine::RectTransform& page) const {
    // Neighbours touch the carousel's edge when at rest: with a carousel 800 wide and a page 600
    // wide, offset 1 gives 700, and a centred page then begins at 400, just outside the view.
    const float width = GetTransform().As<engine::RectTransform>()->GetRect().width;
    return {(width + page.GetRect().width) * 0.5f * pageOffset, 0.0f};
}

void UIPageCollection::UpdateProgress() {
    for (size_t i = 0; i < _pages.size(); ++i) {
        const engine::Ref<engine::RectTransform>& page = _pages[i].page;
        if (page) page->SetAnchoredPosition(GetPosition(static_cast<float>(i) - _progress, *page));
    }
    const int32_t current = CurrentPage();
    if (leftButton) leftButton->SetInteractable(current > 0);
    if (rightButton) rightButton->SetInteractable(current < PageCount() - 1);
}

void UIPageCollection::SetPorgressAnimating(float targetProgress) {
    _targetProgress = targetProgress;
    // Solves distance = v * t + a * t * t / 2 for a. One page from rest in 0.5 s gives (4 - 0) /
    // 0.5 = 8 pages per second squared. The speed on arrival is 2 * distance / t - v, here 4, and
    // FitEnd sets it to zero.
    _acceleration =
        (2.0f * (targetProgress - _progress) / snapTime - 2.0f * _progressVelocity) / snapTime;
    _fitAction.Stop();
    _fitAction = _actionManager.DoTimedAction(
        snapTime, ActionManager::ActionUpdate::Bind(this, &UIPageCollection::FitStep),
        ActionManager::ActionComplete::Bind(this, &UIPageCollection::FitEnd));
}

void UIPageCollection::FitStep(const ActionManager::UpdateParams&) {
    const float dt = engine::Time::UnscaledDeltaTime();
    // Stepping by frames only approximates the curve; FitEnd puts the progress exactly on the
    // target.
    _progressVelocity += dt * _acceleration;
    SetProgress(_progress + dt * _progressVelocity);
}

void UIPageCollection::FitEnd(engine::Any, bool completed) {
    // A snap that did not complete must neither jump to its target nor clear the velocity that a
    // following snap starts from.
    if (!completed) return;
    _progressVelocity = 0.0f;
    SetProgress(_targetProgress);
}

void UIPageCollection::ScrollLeft() {
    if (_isDragging || CurrentPage() <= 0) return;
    // A button's snap starts from rest, whatever speed an earlier drag or snap left.
    _progressVelocity = 0.0f;
    SetPorgressAnimating(static_cast<float>(CurrentPage() - 1));
}

void UIPageCollection::ScroolRight() {
    if (_isDragging || CurrentPage() >= PageCount() - 1) return;
    _progressVelocity = 0.0f;
    // This counts from the nearest page, not from the target of a running snap: at progress 0.4 on
    // the way to page 1, another call aims at page 1 again.
    SetPorgressAnimating(static_cast<float>(CurrentPage() + 1));
}

void UIPageCollection::SetPageCount(int32_t count) {
    if (count == PageCount()) return;
    while (PageCount() > count) {
        // This copy keeps the page reachable after its entry is popped.
        const engine::Ref<engine::RectTransform> page = _pages.back().page;
        _pages.pop_back();
        if (page) engine::Object::Destroy(page->GetGameObject());
    }
    // Checked before the loop below, whose modulus needs at least one template.
    if (PageCount() < count && pageResources.LengthOrZero() == 0)
        throw engine::InvalidOperationException("Pages need at least one page template.");
    while (PageCount() < count) AddPage(PageCount() % pageResources.Length());
    UpdateProgress();
}

void UIPageCollection::AddPage(int32_t resourceIndex) {
    const engine::Ref<engine::RectTransform> page =
        engine::Instantiate(pageResources[resourceIndex], GetTransform(), false);
    // Awake deactivates the templates, so a copy has to be activated.
    page->GetGameObject()->SetActive(true);
    _pages.push_back({page, resourceIndex});
}

void UIPageCollection::OnBeginDrag(const engine::PointerEvent&) {
    _isDragging = true;
    _lastProgress = _progress;
    // A running snap would otherwise keep changing the progress during the drag.
    _fitAction.Stop();
}

void UIPageCollection::OnDrag(const engine::PointerEvent& eventData) {
    if (!_canvas) return;
    const engine::Ref<engine::RectTransform> canvasRect =
        _canvas->GetTransform().As<engine::RectTransform>();
    if (!canvasRect) return;
    const engine::Transform& self = *GetTransform();
    const engine::Vector2 now = UIExtensions::ToLocal(self, *canvasRect, eventData->position);
    const engine::Vector2 before =
        UIExtensions::ToLocal(self, *canvasRect, eventData->position - eventData->delta);
    // Subtracted because content follows the pointer: a move to the right leads towards lower
    // pages.
    _progress -= (now.x - before.x) / canvasRect->GetRect().width;
}

void UIPageCollection::OnEndDrag(const engine::PointerEvent&) {
    _isDragging = false;
    // Half of velocity times snapTime is the distance covered when slowing evenly to rest in that
    // time. At progress 1.2 with 4 pages per second and 0.3 s, 1.2 + 0.6 = 1.8 snaps to page 2.
    SetPorgressAnimating(
        static_cast<float>(ClampPage(_progress + _progressVelocity * snapTime * 0.5f)));
}

void UIPageCollection::Awake() {
    if (leftButton)
        leftButton->onClick += engine::Action<>::Handler::Bind(this, &UIPageCollection::ScrollLeft);
    if (rightButton)
        rightButton->onClick +=
            engine::Action<>::Handler::Bind(this, &UIPageCollection::ScroolRight);
    for (int32_t i = 0; i < pageResources.LengthOrZero(); ++i) {
        if (pageResources[i]) pageResources[i]->GetGameObject()->SetActive(false);
    }
    _canvas = GetComponentInParent<engine::Canvas>(true);
}

void UIPageCollection::OnEnable() { UpdateProgress(); }

// A frame of no unscaled time (a paused clock) measures no drag speed: the velocity is left as
// it was rather than divided by zero.
void UIPageCollection::Update() {
    const float dt = engine::Time::UnscaledDeltaTime();
    _actionManager.Update(dt);
    if (!_isDragging) return;
    const float velocity = dt > 0.0f ? (_progress - _lastProgress) / dt : 0.0f;
    // Smooths the measured speed: a 0.05 s frame moves it a fifth of the way to the new value, and
    // the cap stops frames over 0.25 s from overshooting. Holding the pointer still lets the speed
    // fade.
    _progressVelocity = Mathf::Lerp(_progressVelocity, velocity, std::min(1.0f, 4.0f * dt));
    _lastProgress = _progress;
}

bool UIPageTabs::IsSync() const {
    if (!pageCollection || tabs.Count() != pageCollection->PageCount()) return false;
    for (int32_t i = 0; i < tabs.Count(); ++i) {
        if (tabs.GetResourceId(i) != pageCollection->PageResourceId(i)) return false;
    }
    return true;
}

void UIPageTabs::SetTabState(int32_t tab, int32_t state) {
    // The range check lets callers pass -1 for no tab, or an index left from a longer strip.
    if (tab >= 0 && tab < tabs.Count()) tabs[tab]->SetState(state);
}

void UIPageTabs::HideSelectedTab() {
    SetTabState(_selectedTab, 0);
    _selectedTab = -1;
}

void UIPageTabs::ButtonClick(engine::Ref<UIItem> item, int32_t) {
    pageCollection->SetPorgressAnimating(static_cast<float>(item->tag));
}

void UIPageTabs::OnEnable() { HideSelectedTab(); }

void UIPageTabs::Update() {
    if (!pageCollection) return;
    if (!IsSync()) {
        // This only deactivates the tabs, and AddElement may hand the same ones back. That is why
        // the click handler is removed before it is added: otherwise a reused tab would call it
        // twice.
        tabs.SetCount(0);
        const UIItem::Button::ClickAction::Handler click =
            UIItem::Button::ClickAction::Handler::Bind(this, &UIPageTabs::ButtonClick);
        for (int32_t i = 0; i < pageCollection->PageCount(); ++i) {
            const engine::Ref<UIItem> tab = tabs.AddElement(pageCollection->PageResourceId(i));
            // ButtonClick reads the page index from here, so it must match the tab's position.
            tab->tag = i;
            // Each tab template needs at least one button, and only the first one is listened to.
            UIItem::Button& button = *tab->buttons[0];
            button.OnClick -= click;
            button.OnClick += click;
        }
    }
    const int32_t page = pageCollection->CurrentPage();
    if (page == _selectedTab) return;
    SetTabState(_selectedTab, 0);
    _selectedTab = page;
    SetTabState(_selectedTab, 1);
}
