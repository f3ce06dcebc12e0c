// EventSystem: turns this frame's touches (or, without touches, the mouse) into pointer
// events on the objects that the enabled raycasters find, and keeps the selected object.
// The current system processes input in the player loop's input phase. A press on an object in
// a group that is not interactable reaches no handler (it still blocks what lies below).
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>
#include "engine/reflect/reflect.h"

#include "engine/ui/event_data.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

class EventSystem : public UIBehaviour {
public:
    static constexpr int32_t kMouseLeftId = -1;
    static constexpr int32_t kMouseRightId = -2;
    static constexpr int32_t kMouseMiddleId = -3;

    /// The system that processes input: the first enabled one (none when there is none).
    static Ref<EventSystem> Current();
    /// Makes an enabled system the current one.
    static void SetCurrent(const Ref<EventSystem>& system);

    /// Pixels a pointer must move from its press before a drag begins; 10 by default,
    /// negative values are an argument error.
    int32_t PixelDragThreshold() const { return _dragThreshold; }
    void SetPixelDragThreshold(int32_t pixels);
    bool SendNavigationEvents() const { return _sendNavigationEvents; }
    void SetSendNavigationEvents(bool value) { _sendNavigationEvents = value; }
    Ref<GameObject> FirstSelectedGameObject() const { return _firstSelected; }
    void SetFirstSelectedGameObject(const Ref<GameObject>& go) { _firstSelected = go; }

    Ref<GameObject> CurrentSelectedGameObject() const { return _selected; }
    /// True while a selection change sends its events.
    bool AlreadySelecting() const { return _selecting; }
    /// Deselects the old object and selects `selected` (none to clear), sending the deselect
    /// and select events; ignored while a selection change is running.
    void SetSelectedGameObject(const Ref<GameObject>& selected,
                               const BaseEvent& eventData = nullptr);

    /// Every hit of the enabled raycasters at `eventData.position`, best first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& raycastResults);
    /// Whether the pointer (a finger id, or -1 for the mouse) is over an object.
    bool IsPointerOverGameObject(int32_t pointerId = kMouseLeftId) const;
    /// The event data of a pointer this system knows (a held finger, a mouse button); none
    /// otherwise.
    PointerEvent GetPointerData(int32_t pointerId) const;

    /// Processes this frame's input; the player loop calls it on the current system.
    void Process();

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    PointerEvent GetOrCreate(int32_t pointerId, bool& created);
    void Remove(int32_t pointerId);
    void ProcessTouches();
    void ProcessMouse();
    void ProcessPress(const PointerEvent& data, bool pressed, bool released, bool touch);
    void ProcessMove(const PointerEvent& data);
    void ProcessDrag(const PointerEvent& data);
    void HandlePointerExitAndEnter(const PointerEvent& data, const Ref<GameObject>& newEnter);
    void DeselectIfSelectionChanged(const Ref<GameObject>& current, const BaseEvent& data);
    void Raycast(const PointerEvent& data);
    void ClearPointers();

    std::vector<std::pair<int32_t, PointerEvent>> _pointers;
    /// The last press of each lifted finger, so that quick taps count as multiple clicks.
    struct LiftedFinger {
        int32_t pointerId;
        Ref<GameObject> lastPress;
        float clickTime;
        int32_t clickCount;
    };
    std::vector<LiftedFinger> _lifted;
    std::vector<RaycastResult> _hits;
    Vector2 _lastMousePosition;
    bool _mouseSeen = false;
    Ref<GameObject> _selected;
    Ref<GameObject> _firstSelected;
    bool _selecting = false;
    int32_t _dragThreshold = 10;
    bool _sendNavigationEvents = true;

    REFLECT_DERIVED(EventSystem, UIBehaviour, SERIALIZED(_firstSelected),
                    SERIALIZED(_dragThreshold), SERIALIZED(_sendNavigationEvents))
};

}  // namespace engine
