// UIPageCollection: a carousel of pages swiped horizontally. The progress is a fractional page
// position (page i is centred at progress i); a drag moves it by one page per canvas width, and
// the release snaps to the nearest page ahead of the drag's velocity with a constant
// acceleration that ends at rest on the page. UIPageTabs keeps a strip of tabs, one per page,
// in step with a carousel.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "foundation/timing/action_manager.h"
#include "shell/menus/ui_collection.h"
#include "shell/menus/ui_item.h"

class UIPageCollection : public engine::Behaviour,
                         public engine::IBeginDragHandler,
                         public engine::IDragHandler,
                         public engine::IEndDragHandler {
public:
    using PageChangeAction = engine::Delegate<void(engine::Ref<UIPageCollection> pages,
                                                   int32_t oldPage, int32_t newPage)>;

    /// One live page and the template it was made from.
    struct PageReference {
        engine::Ref<engine::RectTransform> page;
        int32_t resId = 0;
    };

    /// Scroll one page; may be none.
    engine::Ref<engine::Button> leftButton;
    engine::Ref<engine::Button> rightButton;
    /// Page templates, used in turn.
    engine::Array<engine::Ref<engine::RectTransform>> pageResources = nullptr;
    /// Seconds a snap lasts.
    float snapTime = 0.3f;
    /// Called when the nearest page changes.
    PageChangeAction currentPageChanged;

    int32_t PageCount() const { return static_cast<int32_t>(_pages.size()); }
    /// Destroys pages from the end, or adds pages made from the templates in turn (page k from
    /// template k mod their number), until there are `count`.
    void SetPageCount(int32_t count);
    /// The progress rounded to the nearest page (halves to even), within the pages.
    int32_t CurrentPage() const;
    /// Moves to the page at once.
    void SetCurrentPage(int32_t page);
    float CurrentProgress() const { return _progress; }
    /// Places the pages for `progress`; currentPageChanged hears a change of the nearest page.
    void SetProgress(float progress);
    /// Snaps to `targetProgress` over snapTime, starting with the current velocity.
    void SetPorgressAnimating(float targetProgress);
    /// A snap to the page before (after) the current one; nothing while dragging or at the end.
    void ScrollLeft();
    void ScroolRight();
    /// Appends an active copy of template `resourceIndex`.
    void AddPage(int32_t resourceIndex);
    /// Places every page and sets the buttons' interactivity.
    void UpdateProgress();
    /// The anchored position of a page `pageOffset` pages from the progress.
    engine::Vector2 GetPosition(float pageOffset, const engine::RectTransform& page) const;

    /// Page `index`'s component T, with its template index.
    template <class T>
    engine::Ref<T> GetPage(int32_t index, int32_t& pageResourceId) const {
        const PageReference& page = _pages.at(static_cast<size_t>(index));
        pageResourceId = page.resId;
        return page.page->template GetComponent<T>();
    }
    template <class T>
    engine::Ref<T> GetPage(int32_t index) const {
        int32_t resId = 0;
        return GetPage<T>(index, resId);
    }
    /// The template index of page `index`.
    int32_t PageResourceId(int32_t index) const {
        return _pages.at(static_cast<size_t>(index)).resId;
    }

    bool IsDragging() const { return _isDragging; }
    /// Pages per second.
    float ProgressVelocity() const { return _progressVelocity; }

    void OnBeginDrag(const engine::PointerEvent& eventData) override;
    void OnDrag(const engine::PointerEvent& eventData) override;
    void OnEndDrag(const engine::PointerEvent& eventData) override;

    void Awake() override;
    void OnEnable() override;
    /// Ticks the carousel's timer with unscaled time; while dragging, follows the velocity.
    void Update() override;

private:
    void FitStep(const ActionManager::UpdateParams& params);
    void FitEnd(engine::Any data, bool completed);
    /// The nearest page to `progress` (halves to even), within 0..count - 1.
    int32_t ClampPage(float progress) const;

    std::vector<PageReference> _pages;
    float _targetProgress = 0.0f;
    bool _isDragging = false;
    float _progressVelocity = 0.0f;
    float _acceleration = 0.0f;
    ActionManager _actionManager;
    ActionManager::Action _fitAction;
    float _progress = 0.0f;
    float _lastProgress = 0.0f;
    engine::Ref<engine::Canvas> _canvas;

    REFLECT_DERIVED(UIPageCollection, engine::Behaviour, leftButton, rightButton, pageResources,
                    snapTime)
};

class UIPageTabs : public engine::Behaviour {
public:
    engine::Ref<UIPageCollection> pageCollection;
    /// One predefined tab template per page template.
    UICollection<UIItem> tabs;

    /// One tab per page, each made from the template of its page's template.
    bool IsSync() const;
    /// The selected tab shows as unselected; the next frame selects the current page's tab.
    void HideSelectedTab();
    /// A tab's click: the carousel snaps to the tab's page.
    void ButtonClick(engine::Ref<UIItem> item, int32_t button);
    int32_t SelectedTab() const { return _selectedTab; }

    void OnEnable() override;
    /// Rebuilds the tabs when they are out of step, then selects the current page's tab.
    void Update() override;

private:
    void SetTabState(int32_t tab, int32_t state);

    int32_t _selectedTab = -1;

    REFLECT_DERIVED(UIPageTabs, engine::Behaviour, pageCollection, tabs)
};
