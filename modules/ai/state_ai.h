// StateAI: an AI whose brain is an animator graph. Its parameters are the AI's conditions, its
// state behaviours act, and the numbered component slots are what those states look up. The
// small interfaces here are what the states and detectors talk to.
#pragma once
#include <cstdint>
#include <string>

#include "engine/anim/animator.h"
#include "engine/base/errors.h"
#include "engine/core/any.h"
#include "engine/core/behaviour.h"
#include "engine/core/list.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"

/// A slot component that hears when its AI is switched on or off.
class IAIComponent {
public:
    virtual ~IAIComponent() = default;
    virtual void OnAIEnable(bool enabled) = 0;
};

/// A point the AI heads for.
class IAITarget {
public:
    virtual ~IAITarget() = default;
    virtual engine::Vector3 WorldTarget() const = 0;
};

/// Numbered actions that action states start and watch.
class IAIActionSource {
public:
    virtual ~IAIActionSource() = default;
    virtual int32_t ActionCount() const = 0;
    virtual std::string GetActionName(int32_t index) const = 0;
    /// False when the action refused to start.
    virtual bool StartAction(int32_t index) = 0;
    /// Whether the action still runs, or its condition holds.
    virtual bool CheckAction(int32_t index) = 0;
};

class StateAI : public engine::Behaviour {
public:
    /// The AI's numbered component slots.
    engine::List<engine::Ref<engine::Component>> componentVariables;
    engine::List<float> floatVariables;
    /// The animator that runs the graph.
    engine::Ref<engine::Animator> animator;
    int32_t layer = 0;
    /// Trigger parameter fired when the AI is switched on.
    int32_t resetTrigger = 0;

    /// Whether the AI is switched on (apart from the behaviour's own enabled flag).
    bool Enabled() const { return _enabled; }
    /// A change fires the reset trigger when switching on, then tells every slot component that
    /// is an IAIComponent, in slot order. The same value does nothing.
    void SetEnabled(bool enabled);

    /// Slot `index` as a T: none for an empty slot; InvalidCastException for a component of
    /// another type; ArgumentOutOfRangeException past the slots.
    template <class T>
    engine::Ref<T> GetVariable(int32_t index) const {
        if (index < 0 || index >= componentVariables.Count())
            engine::ThrowArgumentOutOfRange("index");
        const engine::Ref<engine::Component>& slot = componentVariables[index];
        if (!slot) return {};
        engine::Ref<T> typed = slot.template As<T>();
        if (!typed) engine::detail::ThrowInvalidCast();
        return typed;
    }
    /// Stores `value` in slot `index` when there is such a slot.
    void SetVariable(const engine::Ref<engine::Component>& value, int32_t index) {
        if (index >= 0 && index < componentVariables.Count()) componentVariables[index] = value;
    }

private:
    bool _enabled = false;

    REFLECT_DERIVED(StateAI, engine::Behaviour, componentVariables, floatVariables, animator, layer,
                    resetTrigger)
};

/// A slot number and the component bound from it.
template <class T>
struct AIComponentReference {
    int32_t index = 0;
    engine::Ref<T> component;

    /// Binds the component of slot `index`; answers it.
    engine::Ref<T> Init(const StateAI& ai) {
        component = ai.GetVariable<T>(index);
        return component;
    }

    REFLECT_STRUCT(AIComponentReference, index)
};

REFLECT_DEFINE_TEMPLATE((class T), AIComponentReference<T>)
