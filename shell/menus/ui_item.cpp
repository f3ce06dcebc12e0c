/*
 * Connects a cell's buttons to their owner and drives its animator by state index. Awake gives
 * each button part the cell and its position, so a click comes out as OnClick with both. A state
 * asked for too early waits in _nextState. The component enables itself to poll for the animator
 * in Update and disables itself when nothing waits.
 */
#include "shell/menus/ui_item.h"

#include "engine/core/game_object.h"

REFLECT_DEFINE(UIItem::Button)
REFLECT_DEFINE(UIItem)

namespace {

template <class T>
bool TryGet(const engine::Array<engine::Ref<T>>& array, int32_t index, engine::Ref<T>& t) {
    t = nullptr;
    if (array.IsNull() || index < 0 || index >= array.Length() || !array[index]) return false;
    t = array[index];
    return true;
}

}  // namespace

void UIItem::Button::Initialize(int32_t index, const engine::Ref<UIItem>& item) {
    _index = index;
    _item = item;
    // The listener holds the part weakly: a click after the cell went does nothing. A part
    // initialised again (its cell woken after a menu set it up) still listens once.
    if (!button) return;
    const auto listener =
        engine::Action<>::Handler::BindWeak(weak_from_this().lock(), &Button::ButtonAction);
    button->onClick -= listener;
    button->onClick += listener;
}

void UIItem::Button::ButtonAction() { OnClick.Invoke(_item, _index); }

bool UIItem::ActiveSelf() const { return Owner() && Owner()->ActiveSelf(); }

void UIItem::SetActiveSelf(bool active) {
    if (ActiveSelf() != active) GetGameObject()->SetActive(active);
}

bool UIItem::TryGetText(int32_t index, engine::Ref<engine::Text>& text) const {
    return TryGet(texts, index, text);
}

bool UIItem::TryGetRichText(int32_t index, engine::Ref<engine::Text>& text) const {
    return TryGet(richTexts, index, text);
}

bool UIItem::TryGetEffect(int32_t index, engine::Ref<AReusableItem>& effect) const {
    return TryGet(effects, index, effect);
}

void UIItem::PlayExtraAnim(int32_t index, float normalizedTime) {
    animator->Play(extraAnims[index], extraAnimLayer, normalizedTime);
}

void UIItem::SetState(int32_t stateIndex) { SetState(stateIndex, stateTransitionTime); }

void UIItem::SetState(int32_t stateIndex, float overrideTransitionTime) {
    _currentState = stateIndex;
    if (!animator) return;
    if (!animator->IsInitialized()) {
        _nextState = stateIndex;
        SetEnabled(true);
        return;
    }
    if (overrideTransitionTime <= 0.0f) {
        animator->Play(states[stateIndex], 0, 0.0f);
    } else {
        animator->CrossFade(states[stateIndex], overrideTransitionTime);
    }
    // The complement of a valid index is negative (~2 is -3), so Update finds nothing waiting and
    // cannot replay an older request over this one.
    _nextState = ~stateIndex;
}

void UIItem::Awake() {
    SetEnabled(true);
    const engine::Ref<UIItem> self = engine::RefTo(this);
    for (int32_t i = 0; i < buttons.LengthOrZero(); ++i) {
        if (buttons[i]) buttons[i]->Initialize(i, self);
    }
}

void UIItem::Update() {
    // _nextState starts at 0, which counts as waiting: a cell that was never given a state plays
    // state 0. An index past the end of states is not played and the component switches off.
    if (_nextState >= 0 && animator && _nextState < states.LengthOrZero()) {
        if (!animator->IsInitialized()) return;
        animator->Play(states[_nextState], 0, 0.0f);
        _nextState = ~_nextState;
        // The component stays enabled for one more frame; the next Update finds a negative
        // _nextState and disables it.
        return;
    }
    SetEnabled(false);
}
