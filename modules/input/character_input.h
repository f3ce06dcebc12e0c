// The input record that a controller fills and a character reads in its step: one jump
// button, a move wish, a growable set of numbered action buttons and the character aimed at.
// Buttons keep their previous value, so that a press in this step can be told from a held
// button; the owner calls Consumed once at the end of each of its steps.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"

class CharacterInput {
public:
    /// The action index that addresses the jump button.
    static constexpr int32_t JUMP_ACTION_ID = -10;

    /// One button: its value and the value it had when its owner last consumed it.
    class Button {
    public:
        bool Value() const { return _value; }
        void SetValue(bool value) { _value = value; }
        bool PreviousValue() const { return _previousValue; }
        /// A copy whose previous value is its value.
        [[nodiscard]] Button Consumed() const {
            Button copy = *this;
            copy._previousValue = _value;
            return copy;
        }
        /// Down now and up at the last consume.
        bool IsPressed() const { return _value && !_previousValue; }
        explicit operator bool() const { return _value; }

    private:
        friend class CharacterInput;
        bool _value = false;
        bool _previousValue = false;
    };

    /// A growable array read without bounds faults: an index outside it reads the default.
    template <class T>
    class Indexer {
    public:
        std::vector<T> elements;

        /// Element `index`, or T's default outside the array (negative indices included).
        T operator[](int32_t index) const {
            return index >= 0 && index < Length() ? elements[static_cast<size_t>(index)] : T{};
        }
        int32_t Length() const { return static_cast<int32_t>(elements.size()); }
        /// Grows the array to size + size / 2 when it is shorter than `size`.
        void ensureSize(int32_t size) {
            if (Length() < size) elements.resize(static_cast<size_t>(size + size / 2));
        }
    };

    Button Jump;
    /// The move wish: x walks (-1 to 1); runners read both components.
    engine::Vector2 MoveInput;

    /// Three action buttons (room for index 2) and no extra axes.
    CharacterInput();

    /// Sets the jump button (JUMP_ACTION_ID) or action button `index`, growing the buttons to
    /// hold it; any other negative index is an ArgumentOutOfRangeException.
    void UpdateAction(int32_t index, bool value);
    /// Every button's previous value becomes its value.
    void Consumed();
    /// Releases every button, zeroes the move wish and forgets the target.
    void Reset();
    /// Forgets the target.
    void RemoveTarget();

    const Indexer<Button>& Actions() const { return _actions; }
    const Indexer<engine::Vector2>& Axises() const { return _axises; }
    const engine::Vector3& TargetPosition() const { return _targetPosition; }
    /// The character aimed at; none by default.
    const engine::Ref<engine::Component>& Target() const { return _target; }
    void SetTarget(const engine::Ref<engine::Component>& target) { _target = target; }

private:
    Indexer<Button> _actions;
    Indexer<engine::Vector2> _axises;
    engine::Vector3 _targetPosition;
    engine::Ref<engine::Component> _target;
};
