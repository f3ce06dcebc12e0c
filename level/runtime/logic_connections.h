// Output-to-input links between the components of one level piece. A component that fires
// events or answers values owns a table of links; firing output n calls the input handler of
// every target linked to n, in authored order, and hands the answers back to the sender.
#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>

#include "engine/base/errors.h"
#include "engine/core/any.h"
#include "engine/core/dictionary.h"
#include "engine/core/list.h"
#include "engine/reflect/reflect.h"
#include "foundation/containers/element_reference.h"

class LogicConnections;

/// Anything a link can reach: level components and link listeners.
class ILogicComponent {
public:
    virtual ~ILogicComponent() = default;
    /// Receives `input` on input number `index` from `sender` and answers a value (none allowed).
    virtual engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                    const engine::Any& input) = 0;
    /// The component's link table; none when it has no outputs.
    virtual std::shared_ptr<LogicConnections> Connections() const = 0;
    /// Replaces the link table (ignored by components without outputs).
    virtual void SetConnections(std::shared_ptr<LogicConnections> connections) = 0;
};

/// One link: output `output` of the table's owner goes to input `input` of component `target`.
struct LogicConnection {
    int32_t input = 0;
    int32_t output = 0;
    ElementReference target;

    /// Equal when input, output and target key are all equal.
    bool Equals(const LogicConnection& other) const {
        return input == other.input && output == other.output && target.id == other.target.id;
    }
    bool operator==(const LogicConnection& other) const { return Equals(other); }

    REFLECT_STRUCT(LogicConnection, input, output, target)
};

class LogicConnections {
public:
    /// A component dictionary: key -> component of one piece.
    template <class T>
    using Components = engine::Dictionary<int32_t, std::shared_ptr<T>>;

    /// The links of one output, in list order, without calling anything.
    class Enumerator {
    public:
        Enumerator(const LogicConnections* connections, int32_t output)
            : _output(output), _connections(connections) {}
        bool MoveNext() { return _connections->Advance(_index, _output); }
        const LogicConnection& Current() const { return _connections->_connections[_index]; }
        /// The current link boxed (the untyped current value).
        engine::Any CurrentObject() const { return engine::Any(Current()); }
        void Reset() { _index = -1; }
        void Dispose() {}

    private:
        int32_t _index = -1;
        int32_t _output;
        const LogicConnections* _connections;
    };

    /// The pull form: each step calls the next target of one output and keeps its answer.
    template <class T>
    class InvokeEnumerator {
    public:
        InvokeEnumerator(const LogicConnections* connections, ILogicComponent* sender,
                         int32_t output, engine::Any parameter, const Components<T>* components)
            : _components(components),
              _parameter(std::move(parameter)),
              _sender(sender),
              _output(output),
              _connections(connections) {}
        /// Calls the next linked target; false (calling nothing) at the end of the list.
        bool MoveNext() {
            if (!_connections->Advance(_index, _output)) return false;
            _next = Call(_connections->_connections[_index], _sender, _parameter, *_components);
            return true;
        }
        /// The answer of the target called by the last step.
        const engine::Any& Current() const { return _next; }
        void Reset() {
            _index = -1;
            _next = {};
        }
        void Dispose() {}

    private:
        engine::Any _next;
        const Components<T>* _components;
        int32_t _index = -1;
        engine::Any _parameter;
        ILogicComponent* _sender;
        int32_t _output;
        const LogicConnections* _connections;
    };

    LogicConnections() = default;

    /// Calls every target of output `id` in list order with `parameter`; answers the last
    /// target's answer, none when the output has no link. A target key missing from
    /// `allComponents` raises KeyNotFoundException and the later links are not called.
    template <class T>
    engine::Any InvokeSimple(ILogicComponent* sender, int32_t id, const engine::Any& parameter,
                             const Components<T>& allComponents) const {
        engine::Any result;
        for (int32_t i = -1; Advance(i, id);)
            result = Call(_connections[i], sender, parameter, allComponents);
        return result;
    }

    /// The pull form of InvokeSimple: nothing is called until the enumerator steps.
    template <class T>
    InvokeEnumerator<T> Invoke(ILogicComponent* sender, int32_t id, engine::Any parameter,
                               const Components<T>& allComponents) const {
        CheckList();
        return InvokeEnumerator<T>(this, sender, id, std::move(parameter), &allComponents);
    }

    /// The links of output `id`.
    Enumerator GetConnections(int32_t id) const {
        CheckList();
        return Enumerator(this, id);
    }
    /// The number of links of output `id`.
    int32_t GetConnectionCount(int32_t id) const;
    /// Appends `connection` unless an equal link is present; true when appended.
    bool AddConnection(const LogicConnection& connection);

    /// The link list itself, in firing order.
    engine::List<LogicConnection>& List() { return _connections; }
    const engine::List<LogicConnection>& List() const { return _connections; }

private:
    // Steps `index` to the next link of `output`; the list's length is read at every step, so
    // links appended during a pass are visited in it.
    bool Advance(int32_t& index, int32_t output) const {
        const int32_t count = _connections.Count();
        while (++index < count)
            if (_connections[index].output == output) return true;
        index = count;
        return false;
    }
    void CheckList() const {
        if (_connections.IsNull()) engine::ThrowNullReference();
    }

    template <class T>
    static engine::Any Call(const LogicConnection& link, ILogicComponent* sender,
                            const engine::Any& parameter, const Components<T>& components) {
        const std::shared_ptr<T>& target = components.At(link.target.id);
        if (!target) engine::ThrowNullReference();
        ILogicComponent* logic;
        if constexpr (std::is_base_of_v<ILogicComponent, T>) {
            logic = target.get();
        } else if constexpr (std::is_polymorphic_v<T>) {
            logic = dynamic_cast<ILogicComponent*>(target.get());
            if (!logic) engine::detail::ThrowInvalidCast();
        } else {
            engine::detail::ThrowInvalidCast();
        }
        return logic->HandleInput(sender, link.input, parameter);
    }

    engine::List<LogicConnection> _connections;

    REFLECT(LogicConnections, SERIALIZED(_connections))
};
