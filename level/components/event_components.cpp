/*
 * Turns elapsed time, pointer state and level start into output events, and answers or logs inputs
 * that arrive over links. In each component that fires, Start keeps the level's component list
 * before anything can fire. The timer and the pointer source then register a Step with the
 * player's fixed-step routine manager, and that Step calls Fire; the start event schedules one
 * delayed action instead. The position source fires straight from Start, and the logger only
 * receives. Values carried between steps, such as the next threshold or the last pressed state,
 * live in the component's data.
 */
#include "level/components/event_components.h"

#include "engine/assets/content_json.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/color.h"
#include "engine/math/geometry.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "level/components/component_support.h"

LEVEL_COMPONENT_DEFINE(TimerComponent)
LEVEL_COMPONENT_DEFINE(MouseInputComponent)
LEVEL_COMPONENT_DEFINE(MapEventComponent)
LEVEL_COMPONENT_DEFINE(PositionComponent)
LEVEL_COMPONENT_DEFINE(DebugComponent)
LEVEL_COMPONENT_DEFINE(CollectableDefinition)

namespace {

// Extra seconds past one physics step after which the start event fires, so that it comes at
// the second step, after the deferred work of the first.
constexpr float kStartEventDelay = 0.001f;

// `input` as the argument of a composite format; numbers, booleans and texts keep their kind,
// everything else is given by its text, which `text` holds.
engine::FormatArg ArgumentOf(const engine::Any& input, std::string& text) {
    // The result may be a view into `input` or into `text`, so both must outlive it. Line keeps
    // `text` as a local and finishes formatting before it returns.
    if (input.IsNone()) return "";
    if (const auto* v = input.Peek<float>()) return *v;
    if (const auto* v = input.Peek<double>()) return *v;
    if (const auto* v = input.Peek<int32_t>()) return *v;
    if (const auto* v = input.Peek<int64_t>()) return *v;
    if (const auto* v = input.Peek<uint32_t>()) return *v;
    if (const auto* v = input.Peek<bool>()) return *v;
    if (const auto* v = input.Peek<std::string>()) return std::string_view(*v);
    if (const auto* v = input.Peek<engine::Vector2>()) {
        text = v->ToString();
    } else if (const auto* v3 = input.Peek<engine::Vector3>()) {
        text = v3->ToString();
    } else if (const auto* v4 = input.Peek<engine::Vector4>()) {
        text = v4->ToString();
    } else if (const auto* c = input.Peek<engine::Color>()) {
        text = c->ToString();
    } else if (const auto* q = input.Peek<engine::Quaternion>()) {
        text = q->ToString();
    } else if (engine::Ref<engine::Object> object; input.TryGet(object)) {
        text = object->ToString();
    } else if (std::shared_ptr<BaseComponent> component; input.TryGet(component)) {
        text = component->GetType().Name();
    } else {
        // Only the type is passed here, so the value of a type without a branch above does not
        // appear in the logged line.
        text = engine::ContentJson::DisplayName(input.Type());
    }
    return std::string_view(text);
}

}  // namespace

// ---- TimerComponent ----------------------------------------------------------------------------

void TimerComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _components = initData.components;
    if (startOnAwake) StartTimer();
}

// Stopping the old routine first keeps a restart from leaving two routines that advance the same
// `_index`. It also comes before the empty check, so restarting with no thresholds still ends a
// running timer.
void TimerComponent::Data::StartTimer() {
    _routine.Stop();
    _index = 0;
    if (_times.LengthOrZero() == 0) {
        if (!_reportedEmpty)
            engine::Debug::LogWarning("A timer without thresholds does not run " +
                                      ComponentInput::Place(*this));
        _reportedEmpty = true;
        return;
    }
    _routine = _player->FixedRoutineManager().DoRoutine(
        BindComponent<RoutineManager::RoutineUpdate>(this, &Data::Step), -1.0f);
}

// Each threshold is compared with the time since the start, not since the previous output. With
// thresholds {1, 1}, output 0 fires at the first step that reaches 1 second and output 1 at the
// step after it.
void TimerComponent::Data::Step(float elapsed, engine::Any data) {
    // The thresholds may have been replaced by a shorter array meanwhile.
    if (_index >= _times.LengthOrZero()) {
        _routine.Stop();
        return;
    }
    if (elapsed < _times[_index]) return;
    // The index advances and the finished routine stops before Fire, because a link may lead back
    // to input 0. That restart sets `_index` to 0 and stores a new routine, which later changes
    // here would overwrite or stop.
    const int32_t passed = _index++;
    if (_index >= _times.Length()) _routine.Stop();
    Fire(passed);
}

engine::Any TimerComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                              const engine::Any& input) {
    switch (index) {
        case 0:
            StartTimer();
            break;
        case 1:
            _routine.Stop();
            break;
        case 2: {
            const float time = ComponentInput::Read<float>(*this, index, input);
            // The running routine and `_index` are left alone. Before the first output, the new
            // threshold applies to the time already elapsed; once output 0 has fired, `_index` is
            // at least 1, so the next Step finds no threshold left and stops.
            if (_times.LengthOrZero() == 1) {
                _times[0] = time;
            } else {
                _times = engine::Array<float>{time};
            }
            break;
        }
        default:
            break;
    }
    return {};
}

// ---- MouseInputComponent -----------------------------------------------------------------------

void MouseInputComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _components = initData.components;
    _player->FixedRoutineManager().DoRoutine(
        BindComponent<RoutineManager::RoutineUpdate>(this, &Data::Step), -1.0f);
}

void MouseInputComponent::Data::Step(float elapsed, engine::Any data) {
    const engine::Ref<engine::Camera> camera = engine::Camera::Main();
    if (!camera) {
        if (!_reportedNoCamera)
            engine::Debug::LogWarning("Pointer input waits for a main camera " +
                                      ComponentInput::Place(*this));
        _reportedNoCamera = true;
        // Returning before `_pressed` is updated means a press or release made without a camera is
        // reported once a camera exists, if the state still differs.
        return;
    }
    // A touch takes precedence over the mouse and counts as pressed by itself.
    const bool touched = engine::Input::TouchCount() > 0;
    const engine::Vector3 pointer = touched ? engine::Vector3(engine::Input::GetTouch(0).position)
                                            : engine::Input::MousePosition();
    const bool pressed = touched || engine::Input::GetMouseButton(0);
    const engine::Ray ray = camera->ScreenPointToRay(pointer);
    const engine::Plane plane(normal, center);
    float enter = 0.0f;
    // The point goes out before the press event, so receivers of output 1 already have the
    // position when the ray hits. A miss skips only the point; outputs 1 and 2 still fire.
    if ((pressed || updateOnHover) && plane.Raycast(ray, enter)) Fire(0, ray.GetPoint(enter));
    if (pressed == _pressed) return;
    _pressed = pressed;
    Fire(pressed ? 1 : 2);
}

// ---- MapEventComponent -------------------------------------------------------------------------

void MapEventComponent::Data::Start(const InitArgs& initData) {
    _args = initData;
    _components = initData.components;
    // Links are counted only here, so a link added after the start does not schedule the event.
    if (!_connections || _connections->GetConnectionCount(0) == 0) return;
    // With a fixed step of 0.02 s the delay is 0.021 s: the step at 0.02 falls short and the one
    // at 0.04 reaches it.
    initData.player->FixedRoutineManager().DoAction(
        BindComponent<RoutineManager::RoutineFinish>(this, &Data::StartEvent),
        engine::Time::FixedDeltaTime() + kStartEventDelay);
}

void MapEventComponent::Data::StartEvent(bool complete, engine::Any data) {
    if (complete) Fire(0);
}

// ---- PositionComponent -------------------------------------------------------------------------

engine::Vector3 PositionComponent::Data::Value() const {
    // The offset is added along world axes, so the parent's rotation and scale do not affect it. A
    // parent at (1, 0, 0) and an offset of (0, 2, 0) give (1, 2, 0) however the parent is turned.
    // `parentTransform` must have been set by Start.
    return parentTransform->Position() + position;
}

void PositionComponent::Data::Start(const InitArgs& initData) {
    parentTransform = initData.parentTr;
    _components = initData.components;
    Fire(0, Value());
}

engine::Any PositionComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                 const engine::Any& input) {
    if (index == 0) return Value();
    return {};
}

// ---- DebugComponent ----------------------------------------------------------------------------

std::string DebugComponent::Data::Line(const engine::Any& input) const {
    std::string text;
    const engine::FormatArg argument = ArgumentOf(input, text);
    // The label is parsed for placeholders only on this path; in the other form braces are printed
    // as they stand.
    if (useLabelAsFormat) return engine::Format(label, argument);
    return label + ": " + engine::ToText(argument);
}

// The index is used only in the error text, so every input is logged alike. Catching the exception
// here keeps a bad label from interrupting the chain that sent the input.
engine::Any DebugComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                              const engine::Any& input) {
    std::string line;
    try {
        line = Line(input);
    } catch (const engine::Exception& error) {
        engine::Debug::LogError("The debug label \"" + label + "\" is not a valid format: " +
                                error.what() + " " + ComponentInput::Place(*this, index));
        return {};
    }
    engine::Debug::Log(line);
    return {};
}
