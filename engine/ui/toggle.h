// Toggle: an on/off switch flipped by a left click; in a ToggleGroup at most one is on (and
// exactly one unless the group allows switching all off).
#pragma once
#include <vector>

#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    /// Raised with the new value when the value is set with notification.
    Action<bool> onValueChanged;

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool value) { Set(value, true); }
    void SetIsOnWithoutNotify(bool value) { Set(value, false); }
    Ref<ToggleGroup> Group() const { return _group; }
    /// Moves the toggle to `group` (none to leave it); an on toggle turns the others off.
    void SetGroup(const Ref<ToggleGroup>& group);
    /// The graphic shown while on (kept for the view).
    Ref<Graphic> CheckGraphic() const { return _graphic; }
    void SetCheckGraphic(const Ref<Graphic>& graphic) { _graphic = graphic; }

    void OnPointerClick(const PointerEvent& eventData) override;

protected:
    /// A toggle read with its group joins the group when it is enabled.
    void EngineEnable() override;

private:
    void Set(bool value, bool notify);

    bool _isOn = false;
    Ref<ToggleGroup> _group;
    Ref<Graphic> _graphic;

    REFLECT_DERIVED(Toggle, Selectable, SERIALIZED(_isOn), SERIALIZED(_group), SERIALIZED(_graphic))
};

class ToggleGroup : public UIBehaviour {
public:
    bool AllowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool value) { _allowSwitchOff = value; }
    /// Turns every other member off (notifying them when `notify`).
    void NotifyToggleOn(const Ref<Toggle>& toggle, bool notify = true);
    void RegisterToggle(const Ref<Toggle>& toggle);
    void UnregisterToggle(const Ref<Toggle>& toggle);
    /// Whether an active member is on.
    bool AnyTogglesOn() const;
    /// The active members that are on, in registration order.
    std::vector<Ref<Toggle>> ActiveToggles() const;
    Ref<Toggle> GetFirstActiveToggle() const;
    /// Turns every member off, even when switching off is not allowed.
    void SetAllTogglesOff(bool notify = true);

private:
    std::vector<Ref<Toggle>> _toggles;
    bool _allowSwitchOff = false;

    REFLECT_DERIVED(ToggleGroup, UIBehaviour, SERIALIZED(_allowSwitchOff))
};

}  // namespace engine
