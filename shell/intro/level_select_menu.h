// LevelSelectMenu: the screen that pages sideways through the worlds of the active catalogue.
// Two world panels are reused for the pages in view; the pages follow the finger while it
// drags and then glide to the nearest page with a constant acceleration, and the page buttons
// glide one page. Tapping a level's cell asks onLevelSelected to open it. Paging runs on
// unscaled time, so it works while the game's time stands still.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/any.h"
#include "engine/core/array.h"
#include "engine/core/delegate.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "foundation/containers/consistancy_cache.h"
#include "foundation/timing/routine_manager.h"
#include "level/runtime/level_set.h"
#include "shell/intro/world_select_panel.h"
#include "shell/menus/base_menu.h"

class AGameContext;

class LevelSelectMenu : public BaseMenu,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
public:
    /// The scroll position and the two panels that show it.
    class ScrollManager : public std::enable_shared_from_this<ScrollManager> {
    public:
        /// The viewport; its width is one page.
        engine::Ref<engine::RectTransform> parent;
        /// Page back and forward; may be none.
        engine::Ref<engine::Button> leftButton;
        engine::Ref<engine::Button> rightButton;
        /// Seconds of a glide.
        float snapTime = 0.3f;

        /// The page in view: the position rounded to the nearest page (halves to even), within
        /// the catalogue's worlds.
        int32_t CurrentPage() const;
        /// The first time: hides the panel template and makes the two panels from it, and wires
        /// the page buttons. Every time: binds `menu` and shows the position. `currentPage` is
        /// not used.
        void Initialize(const engine::Ref<LevelSelectMenu>& menu, int32_t currentPage);
        /// Shows the page in view and, when the position lies between two pages, its
        /// neighbour; the buttons take input only where there is a page to go to.
        void UpdateProgress();
        /// Glide one page back or forward; nothing while dragging or at the first or last page.
        void ScrollLeft();
        void ScroolRight();
        /// Glides to `targetProgress` in snapTime seconds with the constant acceleration that
        /// gets there from the current velocity; a running glide is stopped first.
        void SetPorgressAnimating(float targetProgress);
        /// Asks the screen's onLevelSelected for level `levelIndex` of the panel's world.
        void LevelButtonClicked(engine::Ref<WorldSelectPanel> panel, int32_t levelIndex);
        /// Moves the position against the pointer's horizontal movement (a screen width is a
        /// page).
        void OnDrag(const engine::Ref<LevelSelectMenu>& menu, const engine::PointerEvent& data);
        void SetProgress(float progress);
        /// A drag begins: the running glide stops.
        void OnPointerDown(const engine::PointerEvent& data);
        /// A drag ends: glides to the page the measured velocity points at.
        void OnPointerUp(const engine::PointerEvent& data);
        void EndSnap(bool completed, engine::Any data);
        void UpdateSnap(float progress, const engine::Any& data);
        /// While dragging, measures the velocity of the position.
        void Update();
        /// Where a page `progress` pages from the centre sits: (-width * progress, 0, 0).
        engine::Vector3 GetPosition(float progress) const;

        float Progress() const { return _progress; }
        float ProgressVelocity() const { return _progressVelocity; }
        bool IsDragging() const { return _isDragging; }
        const engine::Array<engine::Ref<WorldSelectPanel>>& WorldPanels() const {
            return _worldPanels;
        }

    private:
        /// The catalogue's number of worlds; 0 without a screen or catalogue.
        int32_t WorldCount() const;
        /// The nearest page to `progress` within the worlds.
        int32_t PageOf(float progress) const;

        engine::Ref<WorldSelectPanel> _worldPanelRes;
        engine::Array<engine::Ref<WorldSelectPanel>> _worldPanels = nullptr;
        float _progress = 0.0f;
        ConsistancyCache<engine::Ref<WorldSelectPanel>, float> _consistancyCache;
        float _lastProgress = 0.0f;
        float _targetProgress = 0.0f;
        float _progressVelocity = 0.0f;
        bool _isDragging = false;
        engine::Ref<LevelSelectMenu> _menu;
        RoutineManager::Routine _fitAction;
        float _acceleration = 0.0f;

        REFLECT(LevelSelectMenu::ScrollManager, parent, leftButton, rightButton,
                SERIALIZED(_worldPanelRes), snapTime)
    };

    using LevelSelected = engine::Func<bool, ALevelSet::ID>;
    using BackPressed = engine::Action<engine::Ref<LevelSelectMenu>>;

    engine::Ref<engine::Button> backButton;
    /// Asked to open a chosen level; answers whether it did.
    LevelSelected onLevelSelected;
    BackPressed onBackPressed;

    /// Keeps the context and shows the scroll position (the screen flow calls it as it
    /// prepares the screen).
    void SetParameters(const engine::Ref<AGameContext>& gameContext);
    const engine::Ref<AGameContext>& GameContext() const { return _gameContext; }
    ScrollManager& Scroll() { return *_scrollManager; }
    void BackAction();

    void OnBeginDrag(const engine::PointerEvent& eventData) override;
    void OnEndDrag(const engine::PointerEvent& eventData) override;
    void OnDrag(const engine::PointerEvent& eventData) override;

    void Awake() override;
    /// The menu's tick, then the scroll manager's.
    void Update() override;

private:
    std::shared_ptr<ScrollManager> _scrollManager = std::make_shared<ScrollManager>();
    engine::Ref<AGameContext> _gameContext;

    REFLECT_DERIVED(LevelSelectMenu, BaseMenu, backButton, SERIALIZED(_scrollManager))
};
