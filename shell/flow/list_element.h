// ListElement: an animated list cell with one or two buttons. Its state picks one of three
// animator states; a state asked for before the animator is ready plays on the first frame it
// is, and the cell updates only while a state waits.
#pragma once
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

class ListElement : public engine::Behaviour {
public:
    enum class State { Main = 0, Secondary = 1, Disabled = 2 };
    using Clicked = engine::Action<engine::Ref<ListElement>>;

    engine::Ref<engine::Text> title;
    engine::Ref<engine::Text> subTitle;
    engine::Ref<engine::Text> detail;
    /// May be none.
    engine::Ref<engine::Animator> animator;
    engine::Array<engine::Ref<engine::Image>> images = nullptr;
    /// Animator state-name hashes of the three states.
    int32_t mainState = 0;
    int32_t secondaryState = 0;
    int32_t disabledState = 0;
    int32_t extraAnimLayer = 1;
    engine::Array<int32_t> extraAnims = nullptr;
    /// May be none.
    engine::Ref<engine::Button> mainButton;
    engine::Ref<engine::Button> secondaryButton;
    /// Free for the owner (an item or level index).
    int32_t tag = 0;
    Clicked MainButtonClicked;
    Clicked SecondaryButtonClicked;

    /// Plays animator state `stateHash` from its start, on the first layer that holds it, now
    /// or once the animator is ready; nothing without an animator.
    void SetState(int32_t stateHash);
    State CurrentState() const { return _state; }
    /// Stores `state` and plays its animator state (the main one for anything but Secondary
    /// and Disabled).
    void SetCurrentState(State state);
    /// Plays extra animation `index` on the extra layer.
    void PlayExtraAnim(int32_t index);

    void Awake() override;
    void Update() override;

private:
    void MainButtonAction() { MainButtonClicked.Invoke(engine::RefTo(this)); }
    void SecondaryButtonAction() { SecondaryButtonClicked.Invoke(engine::RefTo(this)); }

    /// A state hash waiting for the animator; 0 for none.
    int32_t _nextState = 0;
    State _state = State::Main;

    REFLECT_MEMBER_ENUM(State, Main, Secondary, Disabled)
    REFLECT_DERIVED(ListElement, engine::Behaviour, title, subTitle, detail, animator, images,
                    mainState, secondaryState, disabledState, extraAnimLayer, extraAnims,
                    mainButton, secondaryButton, tag)
};
