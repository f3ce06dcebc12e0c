/*
 * Scrolls through worlds as side-by-side pages using just two reusable panels. The shared position
 * is _progress, where 1.0 means world 1 is centred and 1.5 is half-way to world 2. Drags, arrow
 * buttons and snaps change it and then call UpdateProgress, which assigns and places the panels.
 * SetParameters has to run first, as it gives the scroll manager its menu and creates the panels.
 * The screen itself mostly forwards pointer events and frame updates.
 */
#include "shell/intro/level_select_menu.h"

#include <algorithm>

#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "shell/context/game_context.h"

REFLECT_DEFINE(LevelSelectMenu)
REFLECT_DEFINE(LevelSelectMenu::ScrollManager)

using engine::Mathf;

// --- The scroll manager --------------------------------------------------------------------

int32_t LevelSelectMenu::ScrollManager::WorldCount() const {
    const engine::Ref<AGameContext> context = _menu ? _menu->GameContext() : nullptr;
    const engine::Ref<ALevelSet> catalogue = context ? context->LevelData() : nullptr;
    return catalogue ? std::max(0, catalogue->WorldCount()) : 0;
}

int32_t LevelSelectMenu::ScrollManager::PageOf(float progress) const {
    // Without worlds the last page is still 0, which keeps the clamp range valid. With 3 worlds, a
    // progress of 2.7 rounds to 3 and is clamped to page 2.
    const int32_t last = std::max(0, WorldCount() - 1);
    return std::clamp(Mathf::RoundToInt(progress), 0, last);
}

int32_t LevelSelectMenu::ScrollManager::CurrentPage() const { return PageOf(_progress); }

void LevelSelectMenu::ScrollManager::Initialize(const engine::Ref<LevelSelectMenu>& menu, int32_t) {
    // Panels and button handlers are set up on the first call only; later calls just change the
    // menu, so clicks are not subscribed twice.
    if (_worldPanels.IsNull() && _worldPanelRes) {
        const engine::Ref<engine::GameObject> res = _worldPanelRes->GetGameObject();
        // The template is switched off before copying, so it stays hidden itself and each copy has
        // to be activated below.
        res->SetActive(false);
        const auto resTransform = _worldPanelRes->GetTransform().As<engine::RectTransform>();
        // Two are enough, since no progress value shows more than two neighbouring pages.
        _worldPanels = engine::Array<engine::Ref<WorldSelectPanel>>(2);
        const auto clicked = WorldSelectPanel::LevelClicked::Handler::BindWeak(
            shared_from_this(), &ScrollManager::LevelButtonClicked);
        for (int32_t i = 0; i < 2; ++i) {
            const auto panel = engine::Instantiate(_worldPanelRes,
                                                   _worldPanelRes->GetTransform()->Parent(), false);
            panel->GetGameObject()->SetActive(true);
            if (const auto rect = panel->GetTransform().As<engine::RectTransform>();
                rect && resTransform) {
                rect->SetAnchoredPosition(resTransform->AnchoredPosition());
                rect->SetSizeDelta(resTransform->SizeDelta());
            }
            panel->onLevelButtonClicked = clicked;
            _worldPanels[i] = panel;
        }
        _consistancyCache = ConsistancyCache<engine::Ref<WorldSelectPanel>, float>(_worldPanels);
        // The buttons hold a weak pointer, so they do not keep the scroll manager alive and a
        // click after its end does nothing.
        const std::weak_ptr<ScrollManager> weak = weak_from_this();
        if (leftButton)
            leftButton->onClick += [weak] {
                if (const auto self = weak.lock()) self->ScrollLeft();
            };
        if (rightButton)
            rightButton->onClick += [weak] {
                if (const auto self = weak.lock()) self->ScroolRight();
            };
    }
    _menu = menu;
    UpdateProgress();
}

void LevelSelectMenu::ScrollManager::UpdateProgress() {
    if (!_menu) return;
    _menu->GetGameObject()->SetActive(true);
    const int32_t worlds = WorldCount();
    const int32_t page = CurrentPage();
    // The offset is the signed distance from the nearest page. At progress 1.3 that is page 1 at
    // 0.3, with page 2 beside it at -0.7. At 1.7 it is page 2 at -0.3, with page 1 at 0.7.
    const float offset = _progress - static_cast<float>(page);
    const auto p = static_cast<float>(page);
    if (worlds > 0) {
        _consistancyCache.AddRequirement(page, offset);
        // One panel is enough exactly on a page, or when the list is pulled beyond its first or
        // last world, where there is no neighbour to show.
        const bool single = Mathf::Approximately(_progress, p) || (page == 0 && _progress <= p) ||
                            (page == worlds - 1 && _progress > p);
        if (!single) {
            if (_progress > p) {
                _consistancyCache.AddRequirement(page + 1, offset - 1.0f);
            } else {
                _consistancyCache.AddRequirement(page - 1, offset + 1.0f);
            }
        }
    }
    // The arrows follow the nearest page, so they change state half-way through a scroll; with no
    // worlds both are off.
    if (leftButton) leftButton->SetInteractable(page > 0);
    if (rightButton) rightButton->SetInteractable(page < worlds - 1);
    const engine::Ref<AGameContext>& context = _menu->GameContext();
    auto pairs = _consistancyCache.ConsumePairs();
    while (pairs.MoveNext()) {
        const auto pair = pairs.Current();
        if (context && pair.resource)
            pair.resource->SetLevels(*context, pair.id, GetPosition(pair.requirement));
    }
    for (int32_t i = 0; i < _worldPanels.LengthOrZero(); ++i) {
        const engine::Ref<WorldSelectPanel>& panel = _worldPanels[i];
        if (!panel) continue;
        // A panel that no page needs is hidden, and the comparison avoids switching one that is
        // already in the right state.
        const bool used = _consistancyCache.IsResourceUsed(i);
        if (panel->GetGameObject()->ActiveSelf() != used) panel->GetGameObject()->SetActive(used);
    }
}

engine::Vector3 LevelSelectMenu::ScrollManager::GetPosition(float progress) const {
    // With a width of 800, an offset of 0.3 gives x = -240 and its neighbour at -0.7 gives 560,
    // exactly one width apart. Without a parent every page lands on the origin.
    const float width = parent ? parent->GetRect().width : 0.0f;
    return {-width * progress, 0.0f, 0.0f};
}

void LevelSelectMenu::ScrollManager::ScrollLeft() {
    if (_isDragging) return;
    const int32_t page = CurrentPage();
    if (page <= 0) return;
    // An arrow snap starts from rest, dropping any speed left from an earlier drag or snap.
    _progressVelocity = 0.0f;
    SetPorgressAnimating(static_cast<float>(page - 1));
}

void LevelSelectMenu::ScrollManager::ScroolRight() {
    if (_isDragging) return;
    const int32_t page = CurrentPage();
    if (page >= WorldCount() - 1) return;
    _progressVelocity = 0.0f;
    // Counts from the nearest page, not from the running target: pressed again at progress 1.3 it
    // still aims for 2, at 1.6 for 3.
    SetPorgressAnimating(static_cast<float>(page + 1));
}

void LevelSelectMenu::ScrollManager::SetPorgressAnimating(float targetProgress) {
    _targetProgress = targetProgress;
    // Solves distance = v*T + a*T*T/2 for a, so the target is reached after exactly snapTime. One
    // page in 0.5 s from rest needs 8 pages per second squared; a starting speed of 2 needs 0.
    // snapTime must be above 0.
    _acceleration = 2.0f * ((targetProgress - _progress) / snapTime - _progressVelocity) / snapTime;
    // The earlier snap has to end first, or two routines would both advance the same progress and
    // velocity.
    _fitAction.Stop();
    if (!_menu) return;
    _fitAction = _menu->ActionManager().DoRoutine(
        RoutineManager::RoutineUpdate::BindWeak(shared_from_this(),
                                                &LevelSelectMenu::ScrollManager::UpdateSnap),
        snapTime,
        RoutineManager::RoutineFinish::BindWeak(shared_from_this(),
                                                &LevelSelectMenu::ScrollManager::EndSnap));
}

void LevelSelectMenu::ScrollManager::UpdateSnap(float, const engine::Any&) {
    const float dt = engine::Time::UnscaledDeltaTime();
    // Adding up frame by frame only approximates the curve, so the last step can miss the target
    // slightly; EndSnap then sets the exact page.
    _progressVelocity += dt * _acceleration;
    _progress += dt * _progressVelocity;
    UpdateProgress();
}

void LevelSelectMenu::ScrollManager::EndSnap(bool completed, engine::Any) {
    // An interrupted snap must not jump: by then a drag or a newer snap owns _progress, and
    // _targetProgress may already be the new one.
    if (!completed) return;
    _progress = _targetProgress;
    UpdateProgress();
}

void LevelSelectMenu::ScrollManager::LevelButtonClicked(engine::Ref<WorldSelectPanel> panel,
                                                        int32_t levelIndex) {
    // The world comes from the clicked panel, because the two panels are reassigned to different
    // worlds while scrolling.
    if (!_menu || !panel || !_menu->onLevelSelected) return;
    (void)_menu->onLevelSelected(ALevelSet::ID::New(panel->WorldIndex(), levelIndex));
}

void LevelSelectMenu::ScrollManager::OnDrag(const engine::Ref<LevelSelectMenu>&,
                                            const engine::PointerEvent& data) {
    const int32_t width = engine::Screen::Width();
    if (!data || width <= 0) return;
    // Subtracted because dragging left moves to later worlds: a delta of -250 on a screen 1000
    // wide adds 0.25. The result is not clamped, so the list can be pulled past its ends until the
    // release snaps it back.
    _progress -= data->delta.x / static_cast<float>(width);
    UpdateProgress();
}

void LevelSelectMenu::ScrollManager::SetProgress(float progress) {
    _progress = progress;
    UpdateProgress();
}

void LevelSelectMenu::ScrollManager::OnPointerDown(const engine::PointerEvent&) {
    _isDragging = true;
    // Gives Update a fresh starting point, so its first measurement leaves out movement from
    // before the drag.
    _lastProgress = _progress;
    _fitAction.Stop();
}

void LevelSelectMenu::ScrollManager::OnPointerUp(const engine::PointerEvent&) {
    _isDragging = false;
    // Aims for where the flick would come to rest if it slowed evenly over snapTime. From 1.2 at 2
    // pages per second with 0.5 s, that is 1.7, so page 2; released without speed it returns to
    // page 1. The velocity is kept, so the snap continues the finger's motion.
    SetPorgressAnimating(
        static_cast<float>(PageOf(_progress + _progressVelocity * snapTime * 0.5f)));
}

void LevelSelectMenu::ScrollManager::Update() {
    if (!_isDragging) return;
    const float dt = engine::Time::UnscaledDeltaTime();
    // A frame of no length would divide by zero below.
    if (dt <= 0.0f) return;
    const float measured = (_progress - _lastProgress) / dt;
    // Smooths the finger's speed so that one uneven frame does not decide the flick. A frame of
    // 0.05 s moves it a fifth of the way to the measured value; from 0.25 s on, the measurement
    // replaces it.
    _progressVelocity = Mathf::Lerp(_progressVelocity, measured, std::min(1.0f, 4.0f * dt));
    _lastProgress = _progress;
}

// --- The screen ----------------------------------------------------------------------------

void LevelSelectMenu::Awake() {
    BaseMenu::Awake();
    if (backButton)
        backButton->onClick += engine::Action<>::Handler::Bind(this, &LevelSelectMenu::BackAction);
}

void LevelSelectMenu::BackAction() { onBackPressed.Invoke(engine::RefTo(this)); }

void LevelSelectMenu::SetParameters(const engine::Ref<AGameContext>& gameContext) {
    // Stored before Initialize, which ends in UpdateProgress and there reads the context back
    // through this menu.
    _gameContext = gameContext;
    _scrollManager->Initialize(engine::RefTo(this), 0);
}

void LevelSelectMenu::OnBeginDrag(const engine::PointerEvent& eventData) {
    // The scroll manager's press begins with the drag, so a plain tap does not interrupt a running
    // snap.
    _scrollManager->OnPointerDown(eventData);
}

void LevelSelectMenu::OnDrag(const engine::PointerEvent& eventData) {
    _scrollManager->OnDrag(engine::RefTo(this), eventData);
}

void LevelSelectMenu::OnEndDrag(const engine::PointerEvent& eventData) {
    _scrollManager->OnPointerUp(eventData);
}

void LevelSelectMenu::Update() {
    BaseMenu::Update();
    _scrollManager->Update();
}
