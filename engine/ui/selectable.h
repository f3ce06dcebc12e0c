// Selectable: the base of interactive widgets. It tracks whether the pointer is inside and
// pressed, selects itself when pressed, and is interactable only when its own flag and every
// canvas group above it allow it. Button raises onClick for a left click.
#pragma once
#include "engine/core/delegate.h"
#include "engine/math/color.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_behaviour.h"

namespace engine {

/// Colours of the states of a colour-tint transition.
struct ColorBlock {
    Color normalColor = Color::White;
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color selectedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;

    REFLECT_STRUCT(ColorBlock, normalColor, highlightedColor, pressedColor, selectedColor,
                   disabledColor, colorMultiplier, fadeDuration)
};

class Selectable : public UIBehaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap, Animation };
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool value) { _interactable = value; }
    /// Its own flag and every canvas group above allow interaction, and it is active.
    bool IsInteractable() const;
    Ref<Graphic> TargetGraphic() const { return _targetGraphic; }
    void SetTargetGraphic(const Ref<Graphic>& graphic) { _targetGraphic = graphic; }
    Transition GetTransition() const { return _transition; }
    void SetTransition(Transition transition) { _transition = transition; }
    const ColorBlock& Colors() const { return _colors; }
    void SetColors(const ColorBlock& colors) { _colors = colors; }

    /// Disabled, pressed, highlighted (pointer inside), selected or normal, in that order.
    SelectionState CurrentSelectionState() const;
    bool IsPressed() const { return IsActive() && IsInteractable() && _pointerDown; }
    bool IsHighlighted() const {
        return IsActive() && IsInteractable() && _pointerInside && !_pointerDown;
    }
    /// Makes this the current event system's selected object.
    void Select();

    void OnPointerDown(const PointerEvent& eventData) override;
    void OnPointerUp(const PointerEvent& eventData) override;
    void OnPointerEnter(const PointerEvent& eventData) override;
    void OnPointerExit(const PointerEvent& eventData) override;
    void OnSelect(const BaseEvent& eventData) override { _hasSelection = true; }
    void OnDeselect(const BaseEvent& eventData) override { _hasSelection = false; }

protected:
    void EngineDisable() override;

private:
    bool _interactable = true;
    Ref<Graphic> _targetGraphic;
    Transition _transition = Transition::ColorTint;
    ColorBlock _colors;
    bool _pointerDown = false;
    bool _pointerInside = false;
    bool _hasSelection = false;

    REFLECT_MEMBER_ENUM(Transition, None, ColorTint, SpriteSwap, Animation)
    REFLECT_DERIVED(Selectable, UIBehaviour, SERIALIZED(_interactable), SERIALIZED(_targetGraphic),
                    SERIALIZED(_transition), SERIALIZED(_colors))
};

class Button : public Selectable, public IPointerClickHandler {
public:
    /// Raised by a left click while the button is active and interactable.
    Action<> onClick;

    void OnPointerClick(const PointerEvent& eventData) override;

    REFLECT_DERIVED(Button, Selectable)
};

}  // namespace engine
