/*
 * Awake links the buttons that are set to this cell's own callbacks; SetState plays at once or
 * parks the hash for Update, which turns updating off when nothing waits.
 */
#include "shell/flow/list_element.h"

REFLECT_DEFINE(ListElement)

void ListElement::Awake() {
    if (mainButton)
        mainButton->onClick +=
            engine::Action<>::Handler::Bind(this, &ListElement::MainButtonAction);
    if (secondaryButton)
        secondaryButton->onClick +=
            engine::Action<>::Handler::Bind(this, &ListElement::SecondaryButtonAction);
    // Gives Update at least one run, which plays a hash parked earlier or switches an idle cell
    // off.
    SetEnabled(true);
}

void ListElement::SetState(int32_t stateHash) {
    if (!animator) return;
    if (animator->IsInitialized()) {
        animator->Play(stateHash, -1, 0.0f);
        return;
    }
    // A later request overwrites a parked one, so only the last plays.
    _nextState = stateHash;
    SetEnabled(true);
}

void ListElement::Update() {
    if (_nextState != 0 && animator) {
        if (!animator->IsInitialized()) return;
        animator->Play(_nextState, -1, 0.0f);
        _nextState = 0;
    }
    SetEnabled(false);
}

void ListElement::SetCurrentState(State state) {
    _state = state;
    switch (state) {
        case State::Secondary:
            return SetState(secondaryState);
        case State::Disabled:
            return SetState(disabledState);
        default:
            return SetState(mainState);
    }
}

void ListElement::PlayExtraAnim(int32_t index) {
    animator->Play(extraAnims[index], extraAnimLayer);
}
