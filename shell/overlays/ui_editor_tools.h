// UIEditorTools: dispatches the presses and drags on its object to tools, each picked by a rule
// (a modifier key that must be held, a pointer, and whether it starts on press or on drag) and
// by its own predicates. One tool is active at a time, for the pointer that started it; a drag
// that no tool keeps is handed to the nearest drag handler above the object.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/event_handlers.h"

class UIEditorTools : public engine::Behaviour,
                      public engine::IPointerDownHandler,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IPointerUpHandler {
public:
    enum class Mode { Press = 0, Drag = 1 };
    /// Modifier keys as flags.
    enum EventModifiers : int32_t {
        None = 0,
        Shift = 1,
        Control = 2,
        Alt = 4,
        Command = 8,
        Numeric = 16,
        CapsLock = 32,
        FunctionKey = 64,
    };

    struct ActivationRule {
        /// One modifier that must be held; none, or several flags, always count as held.
        int32_t eventModifiers = None;
        /// The pointer id that may start the tool; below 0 any pointer.
        int32_t mouseButton = 0;
        Mode mode = Mode::Press;
    };

    using Predicate = std::function<bool(const engine::PointerEvent&)>;
    using Callback = std::function<void(const engine::PointerEvent&)>;

    struct Tool {
        std::string name;
        ActivationRule rule;
        /// Whether a press may start the tool; empty: yes.
        Predicate onPress;
        /// Whether the tool goes on with a drag; false ends it.
        Predicate onDrag;
        Callback onRelease;
    };

    struct ActiveTool {
        /// Index of the active tool; -1 for none.
        int32_t Id = -1;
        int32_t PointerId = 0;
    };

    std::vector<Tool> tools;

    void Add(Tool tool) { tools.push_back(std::move(tool)); }
    /// The tool active for the event's pointer; false (with an empty tool) when there is none.
    [[nodiscard]] bool TryGetActiveTool(const engine::PointerEvent& eventData, Tool& tool) const;

    /// Starts the first press tool whose rule holds and whose onPress agrees, unless a tool is
    /// active for the pointer. A rule with the FunctionKey modifier raises NotSupportedException.
    void OnPointerDown(const engine::PointerEvent& eventData) override;
    /// Lets the active tool go on or end, then starts the first drag tool that takes the drag
    /// when none is active.
    void OnBeginDrag(const engine::PointerEvent& eventData) override;
    /// Lets the active tool go on or end; a drag no tool keeps goes to the nearest drag handler
    /// above the object.
    void OnDrag(const engine::PointerEvent& eventData) override;
    /// Ends the pointer's tool with its onRelease.
    void OnPointerUp(const engine::PointerEvent& eventData) override;

private:
    bool IsActiveFor(const engine::PointerEvent& eventData) const;
    /// Whether `rule` starts a tool in `mode` for the event.
    static bool Holds(const ActivationRule& rule, Mode mode, const engine::PointerEvent& eventData);
    static bool ModifierHeld(int32_t modifiers);
    /// Ends the active tool when its onDrag refuses the event.
    void DragStep(const engine::PointerEvent& eventData);
    void Release(const engine::PointerEvent& eventData);

    ActiveTool _activeTool;

    REFLECT_DERIVED(UIEditorTools, engine::Behaviour)
};

/// Adds `tool` to `dispatcher` and hands the dispatcher back, so that tools chain.
inline UIEditorTools& operator+(UIEditorTools& dispatcher, UIEditorTools::Tool tool) {
    dispatcher.Add(std::move(tool));
    return dispatcher;
}
