// What the components of the generic library share: their link table, reading the boxed values
// that links hand them, and binding their timer steps so that a step of a component that is
// gone does nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/any.h"
#include "foundation/timing/action_manager.h"
#include "level/runtime/base_component.h"

class ComponentInput {
public:
    /// `input` as a T. None raises NullReferenceException, a value of another type
    /// InvalidCastException; both messages name the component's type, the input number and
    /// the component's position.
    template <class T>
    static T Read(const BaseComponent& component, int32_t index, const engine::Any& input) {
        T value{};
        if (!input.TryGet(value)) Fail(component, "input", index, input);
        return value;
    }
    /// The answer of output `output` as a T, failing as Read does (naming the output).
    template <class T>
    static T ReadAnswer(const BaseComponent& component, int32_t output, const engine::Any& answer) {
        T value{};
        if (!answer.TryGet(value)) Fail(component, "output", output, answer);
        return value;
    }
    /// A float input truncated toward zero, as inputs that carry an index hand it.
    static int32_t ReadIndex(const BaseComponent& component, int32_t index,
                             const engine::Any& input) {
        return static_cast<int32_t>(Read<float>(component, index, input));
    }
    /// "(<type> input: <index> pos:<position>)": where a fault of a component happened.
    static std::string Place(const BaseComponent& component, int32_t index);
    /// "(<type> pos:<position>)".
    static std::string Place(const BaseComponent& component);

private:
    [[noreturn]] static void Fail(const BaseComponent& component, const char* kind, int32_t index,
                                  const engine::Any& value);
};

/// Fires output `output` of `connections` with `value`, `sender` sending, into `components`;
/// answers the last target's answer. Either being none is a NullReferenceException.
engine::Any FireOutput(const std::shared_ptr<LogicConnections>& connections,
                       ILogicComponent* sender, int32_t output, const engine::Any& value,
                       const std::shared_ptr<ComponentDictionary>& components);

/// A component with outputs. Its link table is stored through the derived class's block
/// (SERIALIZED(_connections)); the components it fires into are those it started with.
class LinkedComponent : public BaseComponent {
public:
    std::shared_ptr<LogicConnections> Connections() const override { return _connections; }
    void SetConnections(std::shared_ptr<LogicConnections> connections) override {
        _connections = std::move(connections);
    }

protected:
    /// Fires output `output` with `value`; answers the last target's answer.
    engine::Any Fire(int32_t output, const engine::Any& value = {}) {
        return FireOutput(_connections, this, output, value, _components);
    }
    /// The pull form of output `output` without a value: each step calls the next target.
    LogicConnections::InvokeEnumerator<BaseComponent> Pull(int32_t output) {
        if (!_connections || !_components) engine::ThrowNullReference();
        return _connections->Invoke(this, output, {}, *_components);
    }
    /// The number of links of output `output`; 0 without a link table.
    int32_t LinkCount(int32_t output) const {
        return _connections ? _connections->GetConnectionCount(output) : 0;
    }

    std::shared_ptr<LogicConnections> _connections = std::make_shared<LogicConnections>();
    std::shared_ptr<ComponentDictionary> _components;
};

/// A delegate of type D calling `method` of `component`, which holds the component weakly: a
/// call after the component is gone does nothing.
template <class D, class T, class M>
D BindComponent(T* component, M method) {
    return D::BindWeak(std::static_pointer_cast<T>(component->shared_from_this()), method);
}

/// Runs `step` of `component` at the first physics step after every component of the level has
/// started: a zero-length action on the player's fixed action manager; `step` learns whether the
/// action completed or was stopped.
template <class T>
void AfterStart(T* component, const BaseComponent::InitArgs& initData,
                void (T::*step)(engine::Any, bool)) {
    initData.player->FixedActionManager().DoTimedAction(
        0.0f, nullptr, BindComponent<ActionManager::ActionComplete>(component, step));
}
