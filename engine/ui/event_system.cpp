/*
 * Turns each frame's touches or mouse state into pointer, click, drag, scroll and selection events
 * on game objects. Process updates one PointerEventData per finger or button, raycasts at its
 * position, then runs the press, move and drag steps, which share that object as their state.
 * Press comes first, so a drag or release acts on what the press recorded. Handlers run in the
 * middle of these steps and may change the selection or destroy the system, hence the guards and
 * copies around the calls. Only the front system of the shared list is processed.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/base/errors.h"
#include "engine/core/log.h"
#include "engine/core/player_loop.h"
#include "engine/core/tick_list.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/detail/canvas_update.h"
#include "engine/ui/raycaster.h"

REFLECT_DEFINE(engine::EventSystem)

namespace engine {

namespace {

constexpr float kDoubleClickSeconds = 0.3f;

// Holds the enabled systems as raw pointers, with the current one in front. EngineDisable must
// take a system out before it goes away.
std::vector<EventSystem*>& Systems() {
    static std::vector<EventSystem*> systems;
    return systems;
}

void ProcessCurrent() {
    if (auto current = EventSystem::Current()) current->Process();
}

// Returns true when `a` should be hit before `b`. Hits of different raycasters are compared by
// camera depth, then by the raycasters' two priorities; sorting layer, sorting order, depth,
// distance and index settle the rest.
bool RaycastComesFirst(const RaycastResult& a, const RaycastResult& b) {
    if (a.module.Get() != b.module.Get()) {
        const Ref<Camera> ca = a.module ? a.module->EventCamera() : Ref<Camera>();
        const Ref<Camera> cb = b.module ? b.module->EventCamera() : Ref<Camera>();
        if (ca && cb && ca->Depth() != cb->Depth()) return ca->Depth() > cb->Depth();
        const int32_t sa = a.module ? a.module->SortOrderPriority() : 0,
                      sb = b.module ? b.module->SortOrderPriority() : 0;
        if (sa != sb) return sa > sb;
        const int64_t ra = a.module ? a.module->RenderOrderPriority() : 0,
                      rb = b.module ? b.module->RenderOrderPriority() : 0;
        if (ra != rb) return ra > rb;
    }
    if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    // Depth counts drawing order within one canvas, so it means nothing between hits of different
    // raycasters.
    if (a.depth != b.depth && a.module.Get() == b.module.Get()) return a.depth > b.depth;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
}

// Climbs from `a` and tests each step against the whole chain of `b`, so the first match is the
// nearest shared object. That may be `a` or `b` itself; separate hierarchies give none.
Ref<GameObject> FindCommonRoot(const Ref<GameObject>& a, const Ref<GameObject>& b) {
    if (!a || !b) return {};
    for (Transform* ta = a->TransformRaw(); ta; ta = ta->ParentRaw()) {
        for (Transform* tb = b->TransformRaw(); tb; tb = tb->ParentRaw()) {
            if (ta == tb) return Ref<GameObject>(ta->Owner());
        }
    }
    return {};
}

/// Changes the pressed object, remembering the one before it as the last press.
void SetPress(PointerEventData& data, const Ref<GameObject>& value) {
    // Setting the same object again must not overwrite the last press. After a release the last
    // press is the object just let go, which the next press compares with to count clicks.
    if (data.pointerPress == value) return;
    data.lastPress = data.pointerPress;
    data.pointerPress = value;
}

}  // namespace

Ref<Camera> PointerEventData::EnterEventCamera() const {
    return pointerCurrentRaycast.module ? pointerCurrentRaycast.module->EventCamera()
                                        : Ref<Camera>();
}

Ref<Camera> PointerEventData::PressEventCamera() const {
    return pointerPressRaycast.module ? pointerPressRaycast.module->EventCamera() : Ref<Camera>();
}

Ref<EventSystem> EventSystem::Current() {
    const auto& list = Systems();
    return list.empty() ? Ref<EventSystem>() : Ref<EventSystem>(list.front());
}

void EventSystem::SetCurrent(const Ref<EventSystem>& system) {
    auto& list = Systems();
    auto it = std::find(list.begin(), list.end(), system.Get());
    // Moves the system to the front and keeps the order of the rest: choosing C in A, B, C gives
    // C, A, B. A system that is not enabled is not in the list and is ignored.
    if (it != list.end()) std::rotate(list.begin(), it, it + 1);
}

void EventSystem::EngineEnable() {
    auto& list = Systems();
    if (!list.empty()) Debug::LogWarning("There can be only one active Event System.");
    // A further system is still accepted, but waits at the back until those before it are disabled
    // or SetCurrent picks it.
    list.push_back(this);
    static bool registered = false;
    if (!registered) {
        registered = true;
        PlayerLoop::AddSystem(LoopPhase::Input, &ProcessCurrent, 0);
    }
    Input::RegisterWithPlayerLoop();
    detail::EnsureCanvasUpdates();
    UIBehaviour::EngineEnable();
}

void EventSystem::EngineDisable() {
    // Hovered objects get their exit events while the system is still listed.
    ClearPointers();
    _lifted.clear();
    auto& list = Systems();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    UIBehaviour::EngineDisable();
}

void EventSystem::SetPixelDragThreshold(int32_t pixels) {
    // Zero is allowed and lets any movement start a drag.
    if (pixels < 0) throw ArgumentOutOfRangeException("pixelDragThreshold");
    _dragThreshold = pixels;
}

void EventSystem::SetSelectedGameObject(const Ref<GameObject>& selected,
                                        const BaseEvent& eventData) {
    // A selection change asked for by a select or deselect handler is dropped, not queued;
    // otherwise the two events could nest without end.
    if (_selecting) return;
    if (selected == _selected) return;
    _selecting = true;
    const BaseEvent data = eventData ? eventData : std::make_shared<BaseEventData>();
    const Ref<GameObject> old = _selected;
    // The old object hears of its deselection while it is still the selected one. An empty
    // reference on either side simply reaches no handler.
    ExecuteEvents::Execute(old, data, &IDeselectHandler::OnDeselect);
    _selected = selected;
    ExecuteEvents::Execute(_selected, data, &ISelectHandler::OnSelect);
    _selecting = false;
}

void EventSystem::RaycastAll(const PointerEventData& eventData,
                             std::vector<RaycastResult>& raycastResults) {
    raycastResults.clear();
    TickListOf<BaseRaycaster>().ForEach([&](BaseRaycaster& raycaster) {
        if (raycaster.IsActive()) raycaster.Raycast(eventData, raycastResults);
    });
    // The stable sort leaves full ties in the order the raycasters reported them.
    std::stable_sort(raycastResults.begin(), raycastResults.end(), RaycastComesFirst);
}

bool EventSystem::IsPointerOverGameObject(int32_t pointerId) const {
    const PointerEvent data = GetPointerData(pointerId);
    return data && data->pointerEnter;
}

PointerEvent EventSystem::GetPointerData(int32_t pointerId) const {
    for (const auto& [id, data] : _pointers)
        if (id == pointerId) return data;
    return nullptr;
}

PointerEvent EventSystem::GetOrCreate(int32_t pointerId, bool& created) {
    created = false;
    if (PointerEvent data = GetPointerData(pointerId)) return data;
    created = true;
    auto data = std::make_shared<PointerEventData>();
    data->pointerId = pointerId;
    // Keeps the list ascending by pointer id, which this binary search itself relies on.
    auto at = std::lower_bound(_pointers.begin(), _pointers.end(), pointerId,
                               [](const auto& entry, int32_t id) { return entry.first < id; });
    _pointers.insert(at, {pointerId, data});
    return data;
}

void EventSystem::Remove(int32_t pointerId) {
    _pointers.erase(
        std::remove_if(_pointers.begin(), _pointers.end(),
                       [pointerId](const auto& entry) { return entry.first == pointerId; }),
        _pointers.end());
}

void EventSystem::ClearPointers() {
    // Exit handlers may change the pointer list, so the loop runs over a copy that also keeps the
    // data alive.
    const auto pointers = _pointers;
    for (const auto& [id, data] : pointers) HandlePointerExitAndEnter(data, nullptr);
    _pointers.clear();
}

void EventSystem::Raycast(const PointerEvent& data) {
    RaycastAll(*data, _hits);
    data->pointerCurrentRaycast = _hits.empty() ? RaycastResult{} : _hits.front();
    // Drops the results but keeps the vector's capacity for the next raycast.
    _hits.clear();
}

void EventSystem::Process() {
    if (!IsActive()) return;
    // A handler may destroy this system at once; keep it alive until the frame's pass ends.
    const auto self = shared_from_this();
    // While any finger is down the mouse is not processed.
    if (Input::TouchCount() > 0) {
        ProcessTouches();
    } else {
        ProcessMouse();
    }
}

void EventSystem::ProcessTouches() {
    // The count and the destroyed state are read again each round, since a handler may have
    // destroyed the system.
    for (int32_t i = 0; i < Input::TouchCount() && !IsDestroyed(); ++i) {
        const Touch touch = Input::GetTouch(i);
        bool created = false;
        PointerEvent data = GetOrCreate(touch.fingerId, created);
        if (created) {
            // A finger's data is removed when it lifts, so a second tap starts with new data. The
            // click history saved at the lift is carried over here, or double taps would never be
            // counted.
            for (auto it = _lifted.begin(); it != _lifted.end(); ++it) {
                if (it->pointerId != touch.fingerId) continue;
                data->lastPress = it->lastPress;
                data->clickTime = it->clickTime;
                data->clickCount = it->clickCount;
                _lifted.erase(it);
                break;
            }
        }
        data->Reset();
        const bool pressed = touch.phase == TouchPhase::Began;
        const bool released =
            touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        // A new or just pressed finger has no earlier position worth comparing, and a false jump
        // could count as a drag.
        data->delta = created || pressed ? Vector2::Zero : touch.position - data->position;
        data->position = touch.position;
        data->button = PointerEventData::InputButton::Left;
        data->scrollDelta = Vector2::Zero;
        Raycast(data);
        ProcessPress(data, pressed, released, true);
        // A released finger skips move and drag, because ProcessPress has already sent its exits;
        // moving it again would enter the object anew.
        if (!released) {
            ProcessMove(data);
            ProcessDrag(data);
        } else {
            // Replaces the older record, so there is at most one for each finger id. By now the
            // release has turned the pressed object into the last press.
            _lifted.erase(std::remove_if(
                              _lifted.begin(), _lifted.end(),
                              [&](const LiftedFinger& f) { return f.pointerId == touch.fingerId; }),
                          _lifted.end());
            _lifted.push_back({touch.fingerId, data->lastPress, data->clickTime, data->clickCount});
            Remove(touch.fingerId);
        }
    }
}

void EventSystem::ProcessMouse() {
    const Vector3 mouse = Input::MousePosition();
    const Vector2 position{mouse.x, mouse.y};
    // The first frame has no previous position, so it reports no movement.
    const Vector2 delta = _mouseSeen ? position - _lastMousePosition : Vector2::Zero;
    _lastMousePosition = position;
    _mouseSeen = true;
    // The order must match the button indices 0 left, 1 right and 2 middle, which are also used
    // for Input and for InputButton.
    const int32_t ids[3] = {kMouseLeftId, kMouseRightId, kMouseMiddleId};
    PointerEvent buttons[3];
    for (int b = 0; b < 3; ++b) {
        bool created = false;
        buttons[b] = GetOrCreate(ids[b], created);
        buttons[b]->Reset();
        buttons[b]->position = position;
        buttons[b]->delta = delta;
        // Only the left pointer carries the wheel, as only it is checked for scrolling below.
        buttons[b]->scrollDelta = b == 0 ? Input::MouseScrollDelta() : Vector2::Zero;
        buttons[b]->button = static_cast<PointerEventData::InputButton>(b);
    }
    Raycast(buttons[0]);
    for (int b = 1; b < 3; ++b) {
        // The three buttons share one position, so one raycast serves them all.
        buttons[b]->pointerCurrentRaycast = buttons[0]->pointerCurrentRaycast;
    }
    for (int b = 0; b < 3 && !IsDestroyed(); ++b) {
        ProcessPress(buttons[b], Input::GetMouseButtonDown(b), Input::GetMouseButtonUp(b), false);
        // Hover follows the left pointer alone, so moving the mouse does not send enter and exit
        // once per button.
        if (b == 0) ProcessMove(buttons[b]);
        ProcessDrag(buttons[b]);
    }
    const PointerEvent& left = buttons[0];
    if (left->IsScrolling() && !IsDestroyed()) {
        const Ref<GameObject> target = left->pointerCurrentRaycast.gameObject;
        const Ref<GameObject> handler = ExecuteEvents::GetEventHandler<IScrollHandler>(target);
        // If the nearest scroll handler is in a group that is not interactable, the scroll is
        // swallowed there and does not pass to a handler further up.
        if (!handler || CanvasGroup::AllowsInteraction(*handler)) {
            ExecuteEvents::ExecuteHierarchy(target, left, &IScrollHandler::OnScroll);
        }
    }
}

void EventSystem::DeselectIfSelectionChanged(const Ref<GameObject>& current,
                                             const BaseEvent& data) {
    // Compares by the nearest select handler, so pressing a child of the selected object keeps the
    // selection, while pressing anything else clears it.
    const Ref<GameObject> selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(current);
    if (selectable != _selected) SetSelectedGameObject(nullptr, data);
}

// Handles the press and the release of one pointer, which may both fall in the same frame. `over`
// is what the pointer touches and drives hover; `target` is empty under a blocked group and drives
// the press, click, drag and drop.
void EventSystem::ProcessPress(const PointerEvent& data, bool pressed, bool released, bool touch) {
    const Ref<GameObject> over = data->pointerCurrentRaycast.gameObject;
    // A group that is not interactable keeps the press from its handlers.
    const Ref<GameObject> target =
        over && CanvasGroup::AllowsInteraction(*over) ? over : Ref<GameObject>();
    if (pressed) {
        data->eligibleForClick = true;
        data->delta = Vector2::Zero;
        data->dragging = false;
        // Must be reset before the callbacks below, which may switch it off for this press.
        data->useDragThreshold = true;
        data->pressPosition = data->position;
        data->pointerPressRaycast = data->pointerCurrentRaycast;
        // Comes before pointer-down, so that a handler selecting its own object there is not
        // undone.
        DeselectIfSelectionChanged(target, data);
        // A finger has had no move step before its first press, so it enters the object here,
        // ahead of pointer-down.
        if (touch && data->pointerEnter != over) {
            HandlePointerExitAndEnter(data, over);
            data->pointerEnter = over;
        }
        Ref<GameObject> newPressed =
            ExecuteEvents::ExecuteHierarchy(target, data, &IPointerDownHandler::OnPointerDown);
        // An object that handles clicks but not pointer-down still takes the press this way, and
        // so can be clicked.
        if (!newPressed) newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(target);
        const float now = Time::UnscaledTime();
        // Presses on one object at 1.0, 1.2 and 1.6 seconds count 1, 2 and 1: the last gap of 0.4
        // exceeds the limit. The comparison must precede SetPress, which changes the last press.
        if (newPressed && newPressed == data->lastPress) {
            data->clickCount =
                now - data->clickTime < kDoubleClickSeconds ? data->clickCount + 1 : 1;
        } else {
            data->clickCount = 1;
        }
        SetPress(*data, newPressed);
        data->rawPointerPress = over;
        data->clickTime = now;
        data->pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(target);
        if (data->pointerDrag)
            ExecuteEvents::Execute(data->pointerDrag, data,
                                   &IInitializePotentialDragHandler::OnInitializePotentialDrag);
    }
    if (released) {
        // Pointer-up goes to the object that took the press, even if the pointer has since left
        // it.
        ExecuteEvents::Execute(data->pointerPress, data, &IPointerUpHandler::OnPointerUp);
        const Ref<GameObject> clickHandler =
            ExecuteEvents::GetEventHandler<IPointerClickHandler>(target);
        // A click needs the release to lead to the same object as the press, with no drag between.
        // Otherwise an active drag is dropped on what lies under the pointer, before the dragged
        // object hears that the drag ended.
        if (data->pointerPress && data->pointerPress == clickHandler && data->eligibleForClick) {
            ExecuteEvents::Execute(data->pointerPress, data, &IPointerClickHandler::OnPointerClick);
        } else if (data->pointerDrag && data->dragging) {
            ExecuteEvents::ExecuteHierarchy(target, data, &IDropHandler::OnDrop);
        }
        data->eligibleForClick = false;
        SetPress(*data, nullptr);
        data->rawPointerPress = nullptr;
        if (data->pointerDrag && data->dragging)
            ExecuteEvents::Execute(data->pointerDrag, data, &IEndDragHandler::OnEndDrag);
        data->dragging = false;
        data->pointerDrag = nullptr;
        if (touch) {
            // A lifted finger is over nothing, so everything it hovered gets an exit.
            HandlePointerExitAndEnter(data, nullptr);
        } else if (over != data->pointerEnter) {
            HandlePointerExitAndEnter(data, nullptr);
            HandlePointerExitAndEnter(data, over);
        }
    }
}

void EventSystem::ProcessMove(const PointerEvent& data) {
    HandlePointerExitAndEnter(data, data->pointerCurrentRaycast.gameObject);
}

void EventSystem::ProcessDrag(const PointerEvent& data) {
    if (!data->pointerDrag || !data->IsPointerMoving()) return;
    if (!data->dragging) {
        const float threshold = static_cast<float>(_dragThreshold);
        // Compares squares to avoid a root, measuring from the press and not from the last frame.
        // With a threshold of 10, an offset of (6, 7) gives 85 and waits, while (6, 8) gives 100
        // and starts the drag.
        if (data->useDragThreshold &&
            (data->pressPosition - data->position).SqrMagnitude() < threshold * threshold)
            return;
        ExecuteEvents::Execute(data->pointerDrag, data, &IBeginDragHandler::OnBeginDrag);
        data->dragging = true;
        // A drag is not a click, whoever handles it, and starts no multiple click.
        data->eligibleForClick = false;
        data->clickCount = 0;
    }
    // When another object takes the drag, such as a parent of the pressed one, the pressed object
    // gets its pointer-up now. Emptying the press keeps the release from sending a second one.
    if (data->pointerPress && data->pointerPress != data->pointerDrag) {
        ExecuteEvents::Execute(data->pointerPress, data, &IPointerUpHandler::OnPointerUp);
        SetPress(*data, nullptr);
        data->rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute(data->pointerDrag, data, &IDragHandler::OnDrag);
}

// Moves the hover from the current object to `newEnter`, where null means leaving everything. Only
// objects on one of the two paths are told: going from A to its sibling B exits A and enters B,
// while their shared parent stays hovered and hears nothing.
void EventSystem::HandlePointerExitAndEnter(const PointerEvent& data,
                                            const Ref<GameObject>& newEnter) {
    if (!newEnter || !data->pointerEnter) {
        // Iterates over a copy because an exit handler may cause the hovered list to change.
        const auto hovered = data->hovered;
        for (const auto& go : hovered)
            ExecuteEvents::Execute(go, data, &IPointerExitHandler::OnPointerExit);
        data->hovered.clear();
        if (!newEnter) {
            data->pointerEnter = nullptr;
            return;
        }
    }
    if (data->pointerEnter == newEnter && newEnter) return;
    const Ref<GameObject> commonRoot = FindCommonRoot(data->pointerEnter, newEnter);
    if (data->pointerEnter) {
        // Exits run from the old object outwards and stop below the shared ancestor; without one
        // they reach the top.
        for (Transform* t = data->pointerEnter->TransformRaw(); t; t = t->ParentRaw()) {
            const Ref<GameObject> go(t->Owner());
            if (commonRoot && go == commonRoot) break;
            ExecuteEvents::Execute(go, data, &IPointerExitHandler::OnPointerExit);
            auto& h = data->hovered;
            h.erase(std::remove(h.begin(), h.end(), go), h.end());
        }
    }
    // Set before the enter events, so handlers already see the new object as the one under the
    // pointer.
    data->pointerEnter = newEnter;
    for (Transform* t = newEnter->TransformRaw(); t; t = t->ParentRaw()) {
        const Ref<GameObject> go(t->Owner());
        if (commonRoot && go == commonRoot) break;
        ExecuteEvents::Execute(go, data, &IPointerEnterHandler::OnPointerEnter);
        data->hovered.push_back(go);
    }
}

}  // namespace engine
