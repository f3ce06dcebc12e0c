// Components that start chains of logic and small utilities: a timer with several thresholds, a
// pointer source that projects the touch or mouse onto a plane, a one-shot level start event, a
// position source, a logger for debugging links, and a marker without behaviour. Their steps run
// on the level player's fixed-step routine manager.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/array.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "foundation/timing/routine_manager.h"
#include "level/components/component_support.h"
#include "level/runtime/base_component.h"

class TimerComponent : public ComponentDefinition<TimerComponent> {
public:
    class Data : public LinkedComponent {
    public:
        /// Start the timer inside the start.
        bool startOnAwake = false;

        /// Restarts from zero: output n fires at the first physics step at which the time since
        /// the start has reached threshold n, at most one per step; the timer stops after the
        /// last. Without thresholds nothing runs (said once in the log).
        void StartTimer();
        /// The thresholds, seconds since the start of the timer in ascending order.
        const engine::Array<float>& Times() const { return _times; }

        void Start(const InitArgs& initData) override;
        /// 0 restarts the timer; 1 stops it; 2 replaces the thresholds by the float input.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(TimerComponent, BaseComponent, SERIALIZED(_times), startOnAwake,
                        SERIALIZED(_connections))

    private:
        void Step(float elapsed, engine::Any data);

        engine::Array<float> _times{1.5f};
        engine::Ref<LevelPlayer> _player;
        RoutineManager::Routine _routine;
        int32_t _index = 0;
        bool _reportedEmpty = false;
    };
};

class MouseInputComponent : public ComponentDefinition<MouseInputComponent> {
public:
    class Data : public LinkedComponent {
    public:
        /// A point of the plane the pointer is projected onto.
        engine::Vector3 center;
        engine::Vector3 normal{0.0f, 0.0f, 1.0f};
        /// Fire the hit point also while the pointer is not pressed.
        bool updateOnHover = false;

        /// Every physics step: output 0 with the point where the ray of the main camera through
        /// the pointer meets the plane (while pressed, or always when updating on hover); output
        /// 1 when the pointer is pressed, 2 when released. Without a main camera the step does
        /// nothing (said once in the log).
        void Start(const InitArgs& initData) override;

        LEVEL_COMPONENT(MouseInputComponent, BaseComponent, SERIALIZED(_connections), center,
                        normal, updateOnHover)

    private:
        void Step(float elapsed, engine::Any data);

        engine::Ref<LevelPlayer> _player;
        bool _pressed = false;
        bool _reportedNoCamera = false;
    };
};

/// The level's start event: fires output 0 once, at the second physics step after the level
/// started.
class MapEventComponent : public ComponentDefinition<MapEventComponent> {
public:
    class Data : public LinkedComponent {
    public:
        /// Schedules the event when output 0 has a link.
        void Start(const InitArgs& initData) override;

        LEVEL_COMPONENT(MapEventComponent, BaseComponent, SERIALIZED(_connections))

    private:
        void StartEvent(bool complete, engine::Any data);

        InitArgs _args;
    };
};

/// A position: its parent node's world position shifted by the component's position.
class PositionComponent : public ComponentDefinition<PositionComponent> {
public:
    class Data : public LinkedComponent, public IChild {
    public:
        engine::Vector3 Value() const;

        /// Fires output 0 with the position.
        void Start(const InitArgs& initData) override;
        /// 0 answers the position.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        ElementReference Parent() const override { return _parent; }

        /// The parent node received at the start.
        engine::Ref<engine::Transform> parentTransform;

        LEVEL_COMPONENT(PositionComponent, BaseComponent, SERIALIZED(_parent),
                        SERIALIZED(_connections))

    private:
        ElementReference _parent;
    };
};

/// Writes every input it receives to the log.
class DebugComponent : public ComponentDefinition<DebugComponent> {
public:
    class Data : public BaseComponent {
    public:
        std::string label;
        /// Use the label as a composite format with the input as argument 0 ("score {0}");
        /// otherwise the line is the label, ": " and the input's text.
        bool useLabelAsFormat = false;

        /// The line an input gives; FormatException (or NotSupportedException) for a label that
        /// is no valid format.
        std::string Line(const engine::Any& input) const;

        void Start(const InitArgs& initData) override {}
        /// Logs the input's line at information level; a label that is no valid format logs an
        /// error instead. Answers none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(DebugComponent, BaseComponent, label, useLabelAsFormat)
    };
};

/// A marker that levels place; it does nothing.
class CollectableDefinition : public ComponentDefinition<CollectableDefinition> {
public:
    class Data : public BaseComponent {
    public:
        void Start(const InitArgs& initData) override {}

        LEVEL_COMPONENT(CollectableDefinition, BaseComponent)
    };
};
