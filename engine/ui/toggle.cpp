/*
 * Keeps on/off switches and their groups in step. Clicks and public setters meet in Set, which
 * stores the new value and then lets the group turn the other members off through the same path.
 * Those nested calls go no further, because the toggle that came on already counts as on. Toggles
 * stay registered while disabled, so the group's queries test for active ones.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

REFLECT_DEFINE(engine::Toggle)
REFLECT_DEFINE(engine::ToggleGroup)

namespace engine {

void Toggle::EngineEnable() {
    Selectable::EngineEnable();
    if (_group) _group->RegisterToggle(Ref<Toggle>(this));
}

void Toggle::Set(bool value, bool notify) {
    if (_isOn == value) return;
    _isOn = value;
    ToggleGroup* group = _group.Get();
    if (group && group->IsActiveAndEnabled() && IsActive()) {
        // Switching off the last active toggle that is on, in a group that forbids it, puts the
        // value back to true; with notify, listeners then hear true.
        if (_isOn || (!group->AnyTogglesOn() && !group->AllowSwitchOff())) {
            _isOn = true;
            group->NotifyToggleOn(Ref<Toggle>(this), notify);
        }
    }
    // Members turned off by the group are notified before this toggle.
    if (notify) onValueChanged.Invoke(_isOn);
}

void Toggle::SetGroup(const Ref<ToggleGroup>& group) {
    if (_group) _group->UnregisterToggle(Ref<Toggle>(this));
    _group = group;
    if (!group) return;
    group->RegisterToggle(Ref<Toggle>(this));
    if (_isOn && IsActive() && group->IsActiveAndEnabled())
        group->NotifyToggleOn(Ref<Toggle>(this));
}

void Toggle::OnPointerClick(const PointerEvent& eventData) {
    if (eventData->button != PointerEventData::InputButton::Left) return;
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!_isOn);
}

void ToggleGroup::NotifyToggleOn(const Ref<Toggle>& toggle, bool notify) {
    // Iterates over a copy because change handlers may register or unregister toggles.
    const auto toggles = _toggles;
    for (const auto& t : toggles) {
        if (!t || t == toggle) continue;
        if (notify) {
            t->SetIsOn(false);
        } else {
            t->SetIsOnWithoutNotify(false);
        }
    }
}

void ToggleGroup::RegisterToggle(const Ref<Toggle>& toggle) {
    // Joining repeats on each enable, so a toggle already listed is skipped.
    if (toggle && std::find(_toggles.begin(), _toggles.end(), toggle) == _toggles.end())
        _toggles.push_back(toggle);
}

void ToggleGroup::UnregisterToggle(const Ref<Toggle>& toggle) {
    _toggles.erase(std::remove(_toggles.begin(), _toggles.end(), toggle), _toggles.end());
}

bool ToggleGroup::AnyTogglesOn() const { return static_cast<bool>(GetFirstActiveToggle()); }

std::vector<Ref<Toggle>> ToggleGroup::ActiveToggles() const {
    std::vector<Ref<Toggle>> out;
    for (const auto& t : _toggles)
        if (t && t->IsActive() && t->IsOn()) out.push_back(t);
    return out;
}

Ref<Toggle> ToggleGroup::GetFirstActiveToggle() const {
    for (const auto& t : _toggles)
        if (t && t->IsActive() && t->IsOn()) return t;
    return {};
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool allow = _allowSwitchOff;
    // Without this, Set would switch the last toggle straight back on.
    _allowSwitchOff = true;
    const auto toggles = _toggles;
    for (const auto& t : toggles) {
        if (!t) continue;
        if (notify) {
            t->SetIsOn(false);
        } else {
            t->SetIsOnWithoutNotify(false);
        }
    }
    _allowSwitchOff = allow;
}

}  // namespace engine
