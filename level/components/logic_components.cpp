/*
 * Implements small value and decision nodes for a level. A linked component calls HandleInput with
 * an input number and a boxed value; the node updates its state or picks an output, and the result
 * leaves through Fire or FireOutput, or as the return value of inputs that ask for one. Start
 * comes before firing, since it stores the component dictionary used to resolve links and sets up
 * working state such as the threshold, selection or random sequence. Score components instead meet
 * in one data object kept on the level player.
 */
#include "level/components/logic_components.h"

#include "level/components/component_support.h"

// LayerComponent and LayerMaskComponent declare no Data of their own but reuse
// NumberComponent::Data, so they take the plain REFLECT_DEFINE in this list.
LEVEL_COMPONENT_DEFINE(NumberComponent)
REFLECT_DEFINE(LayerComponent)
REFLECT_DEFINE(LayerMaskComponent)
LEVEL_COMPONENT_DEFINE(Vector3Component)
LEVEL_COMPONENT_DEFINE(ColorListComponent)
LEVEL_COMPONENT_DEFINE(NumberListComponent)
LEVEL_COMPONENT_DEFINE(StringListComponent)
LEVEL_COMPONENT_DEFINE(Vector3ListComponent)
LEVEL_COMPONENT_DEFINE(OperatorComponent)
LEVEL_COMPONENT_DEFINE(ComparatorComponent)
LEVEL_COMPONENT_DEFINE(ConnectionControl)
LEVEL_COMPONENT_DEFINE(GetAndFireComponent)
LEVEL_COMPONENT_DEFINE(RandomComponent)
LEVEL_COMPONENT_DEFINE(ScoreComponent)

// ---- NumberComponent ---------------------------------------------------------------------------

void NumberComponent::Data::SetValue(float value) {
    _value = value;
    Changed();
}

void NumberComponent::Data::Broadcast() { Fire(0, _value); }

// Common tail of every input that alters the number. The new value is already stored when this
// runs, so with TriggerManually set it waits silently until input 13 broadcasts it.
void NumberComponent::Data::Changed() {
    if (!HasMode(Mode::TriggerManually)) Broadcast();
}

void NumberComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _components = initData.components;
    // The mode is a bit set, so a stored 3 means both flags: the number fires once at the start
    // and afterwards only on input 13.
    if (HasMode(Mode::TriggerOnAwake))
        _player->FixedActionManager().DoTimedAction(
            0.0f, nullptr,
            BindComponent<ActionManager::ActionComplete>(this, &Data::AwakeFinished));
}

// Reads the number when the action ends, not when it was scheduled, so a change made in between is
// what gets fired. An action that did not complete fires nothing.
void NumberComponent::Data::AwakeFinished(engine::Any data, bool completed) {
    if (completed) Broadcast();
}

engine::Any NumberComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                               const engine::Any& input) {
    switch (index) {
        case 10:
            // Read runs before the assignment, so an input of the wrong type throws with the old
            // number intact and nothing fired.
            _value = ComponentInput::Read<float>(*this, index, input);
            Changed();
            break;
        case 11:
            _value += ComponentInput::Read<float>(*this, index, input);
            Changed();
            break;
        case 12:
            // With 5 stored and an input of 2, the number becomes 3 and 3 is fired, not the
            // difference that was passed in.
            _value -= ComponentInput::Read<float>(*this, index, input);
            Changed();
            break;
        case 13:
            Broadcast();
            break;
        case 14:
            // The step inputs never look at the payload, so a link carrying a value of another
            // type, or none, can drive them as a counter.
            _value += 1.0f;
            Changed();
            break;
        case 15:
            _value -= 1.0f;
            Changed();
            break;
        case 20:
            // Answers the caller directly instead of firing, which lets a component such as
            // GetAndFireComponent pull the number.
            return _value;
        default:
            break;
    }
    return {};
}

// ---- Vector3Component --------------------------------------------------------------------------

void Vector3Component::Data::SetValue(const engine::Vector3& value) {
    _value = value;
    if (autoTrigger) Broadcast();
}

void Vector3Component::Data::Broadcast() { Fire(0, _value); }

void Vector3Component::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    _components = initData.components;
    // Fires inside Start itself, unlike NumberComponent, which defers its first broadcast; the
    // dictionary has to be stored before this line.
    if (triggerOnAwake) Broadcast();
}

engine::Any Vector3Component::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                const engine::Any& input) {
    switch (index) {
        case 10:
            SetValue(ComponentInput::Read<engine::Vector3>(*this, index, input));
            return {};
        case 11:
            // Goes through SetValue, so the sum is stored first and autoTrigger alone decides
            // whether it is fired.
            SetValue(_value + ComponentInput::Read<engine::Vector3>(*this, index, input));
            return {};
        case 12:
            SetValue(_value - ComponentInput::Read<engine::Vector3>(*this, index, input));
            return {};
        case 13:
            Broadcast();
            return {};
        default:
            return _value;
    }
}

// ---- Lists -------------------------------------------------------------------------------------

engine::Any ListComponentData::HandleInput(ILogicComponent* sender, int32_t index,
                                           const engine::Any& input) {
    // The count is boxed as a float because numbers travel between components in that form.
    if (index == -11) return static_cast<float>(Count());
    Trigger(index == -10 ? ComponentInput::ReadIndex(*this, index, input) : index);
    return {};
}

void ListComponentData::Trigger(int32_t index) {
    // Fetching the element first means a bad index throws before any output fires. With three
    // elements, selecting 2 fires the third one, on output 2 in Multiple mode or on output -10 in
    // Single mode.
    engine::Any element = Element(index);
    FireOutput(connections, this, outputMode == OutputMode::Single ? -10 : index, element,
               _components);
}

// ---- OperatorComponent -------------------------------------------------------------------------

void OperatorComponent::Data::SetInput1Value(float value) {
    _input1Value = value;
    TriggerLogic();
}

void OperatorComponent::Data::SetInput2Value(float value) {
    _input2Value = value;
    TriggerLogic();
}

void OperatorComponent::Data::TriggerLogic() {
    // With Subtract and both operands at 0, sending 7 to input 0 fires 7 at once, and then 2 to
    // input 1 fires 5. In the other trigger modes both operands are stored quietly and only input
    // 2 fires, giving just the 5.
    if (_triggerMode == TriggerMode::ForEveryInput) Trigger();
}

void OperatorComponent::Data::Trigger() {
    // Stays 0 if the stored mode matches none of the four cases, and that 0 is still fired.
    float result = 0.0f;
    switch (_mode) {
        case Mode::Add:
            result = _input1Value + _input2Value;
            break;
        case Mode::Subtract:
            result = _input1Value - _input2Value;
            break;
        case Mode::Multiply:
            result = _input1Value * _input2Value;
            break;
        case Mode::Divide:
            result = _input1Value / _input2Value;
            break;
    }
    Fire(0, result);
}

engine::Any OperatorComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                 const engine::Any& input) {
    switch (index) {
        case 0:
            SetInput1Value(ComponentInput::Read<float>(*this, index, input));
            break;
        case 1:
            SetInput2Value(ComponentInput::Read<float>(*this, index, input));
            break;
        case 2:
            Trigger();
            break;
        default:
            break;
    }
    return {};
}

// ---- ComparatorComponent -----------------------------------------------------------------------

bool ComparatorComponent::Data::Compare(float x) const {
    // An input that is not a number fails every comparison except NotEqual, which it passes.
    switch (comparisonMode) {
        case ComparisonMode::GraterThan:
            return x > _value;
        case ComparisonMode::GraterEqual:
            return x >= _value;
        case ComparisonMode::Equal:
            return x == _value;
        case ComparisonMode::NotEqual:
            return x != _value;
        case ComparisonMode::LessEqual:
            return x <= _value;
        case ComparisonMode::LessThan:
            return x < _value;
    }
    return false;
}

void ComparatorComponent::Data::FireResult() { Fire(_lastValue ? 0 : 1); }

void ComparatorComponent::Data::Start(const InitArgs& initData) {
    _components = initData.components;
    // The working threshold is a copy, so input 0 can replace it during play while the authored
    // value stays as it was.
    _value = value;
    // Gives input 2 a result to fire before any comparison, and is what the first comparison is
    // measured against in OnComparisonResultChanged mode.
    _lastValue = startValue;
}

engine::Any ComparatorComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                   const engine::Any& input) {
    switch (index) {
        case 0:
            // Replacing the threshold does not compare again; the last result stands until the
            // next input 1.
            _value = ComponentInput::Read<float>(*this, index, input);
            break;
        case 1: {
            const bool result = Compare(ComponentInput::Read<float>(*this, index, input));
            switch (triggerMode) {
                case TriggerMode::OnEveryInput:
                    _lastValue = result;
                    FireResult();
                    break;
                case TriggerMode::OnComparisonResultChanged:
                    // With GraterThan, threshold 5 and startValue false, the inputs 3, 6, 7, 4
                    // give silence, output 0, silence, output 1.
                    if (result == _lastValue) break;
                    // The result must be stored before FireResult, which picks the output from
                    // _lastValue.
                    _lastValue = result;
                    FireResult();
                    break;
                case TriggerMode::Manual:
                    // Only remembers the result; input 2 fires it later.
                    _lastValue = result;
                    break;
            }
            break;
        }
        case 2:
            FireResult();
            break;
        default:
            break;
    }
    return {};
}

// ---- ConnectionControl -------------------------------------------------------------------------

void ConnectionControl::Data::Start(const InitArgs& initData) {
    _components = initData.components;
    _selectedIndex = defaultIndex;
}

engine::Any ConnectionControl::Data::Route(const engine::Any& value) {
    // The two sentinels are handled before Fire because -1 and -2 are selections, not output
    // numbers.
    if (_selectedIndex == kNoOutput) return {};
    if (_selectedIndex != kAllOutputs) return Fire(_selectedIndex, value);
    if (!_connections) return {};
    if (!_components) engine::ThrowNullReference();
    engine::Any result;
    const engine::List<LogicConnection>& links = _connections->List();
    for (int32_t i = 0; i < links.Count(); ++i) {
        // The link is copied out, so the call below does not depend on the list entry staying in
        // place while the target runs.
        const LogicConnection link = links[i];
        const std::shared_ptr<BaseComponent>& target = _components->At(link.target.id);
        if (!target) engine::ThrowNullReference();
        // Each answer overwrites the one before, so with several links the caller gets that of the
        // last link in the list, even if it is empty.
        result = target->HandleInput(this, link.input, value);
    }
    return result;
}

engine::Any ConnectionControl::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                 const engine::Any& input) {
    switch (index) {
        case 100:
            return Route(input);
        case 101:
            _selectedIndex = kAllOutputs;
            break;
        case 102:
            _selectedIndex = kNoOutput;
            break;
        case 103:
            _selectedIndex = ComponentInput::ReadIndex(*this, index, input);
            break;
        default:
            // Selecting fires nothing; it only steers the next input 100. Numbers 100 to 103 are
            // taken by the commands above, so an output with such a number is reachable only
            // through input 103 or defaultIndex.
            _selectedIndex = index;
            break;
    }
    return {};
}

// ---- GetAndFireComponent -----------------------------------------------------------------------

void GetAndFireComponent::Data::Trigger() {
    // Fire hands back what the linked target answers. With output 0 linked to input 20 of a
    // NumberComponent holding 4, this gets 4 and output 1 then fires 4.
    const engine::Any value = Fire(0);
    Fire(1, value);
}

void GetAndFireComponent::Data::Start(const InitArgs& initData) {
    _components = initData.components;
    if (triggerAtStart)
        initData.player->FixedRoutineManager().DoAction(
            BindComponent<RoutineManager::RoutineFinish>(this, &Data::StartFinished));
}

void GetAndFireComponent::Data::StartFinished(bool complete, engine::Any data) {
    if (complete) Trigger();
}

engine::Any GetAndFireComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                                   const engine::Any& input) {
    if (index == 0) Trigger();
    return {};
}

// ---- RandomComponent ---------------------------------------------------------------------------

float RandomComponent::Data::Draw() {
    if (seed == 0) return engine::Random::Range(minValue, maxValue);
    // Swaps the component's own state into the shared generator for one draw, saves the advanced
    // state, then puts the shared state back. Skipping the save would repeat the same number on
    // every draw; skipping the restore would disturb everyone else's sequence.
    const engine::Random::State shared = engine::Random::GetState();
    engine::Random::SetState(_state);
    const float value = engine::Random::Range(minValue, maxValue);
    _state = engine::Random::GetState();
    engine::Random::SetState(shared);
    return value;
}

void RandomComponent::Data::Start(const InitArgs& initData) {
    _components = initData.components;
    if (seed != 0) {
        const engine::Random::State shared = engine::Random::GetState();
        // Seeding goes through the shared generator, hence the save and restore around it. Each
        // Start rewinds the sequence, so an equal seed and range yield the same draws again.
        engine::Random::InitState(seed);
        _state = engine::Random::GetState();
        engine::Random::SetState(shared);
    }
    if (triggerAtStart)
        initData.player->FixedRoutineManager().DoAction(
            BindComponent<RoutineManager::RoutineFinish>(this, &Data::StartFinished));
}

void RandomComponent::Data::StartFinished(bool complete, engine::Any data) {
    if (complete) FireOutput(connections, this, 0, Draw(), _components);
}

engine::Any RandomComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                               const engine::Any& input) {
    switch (index) {
        case 0:
            // Answering a draw still advances the sequence, so the pulls of input 0 and the
            // firings of input 1 consume the same series.
            return Draw();
        case 1:
            FireOutput(connections, this, 0, Draw(), _components);
            return {};
        default:
            return {};
    }
}

// ---- ScoreComponent ----------------------------------------------------------------------------

float ScoreComponent::ScoreData::ModifyTotal(const std::string& key, float v) {
    return _scores[key].totalValue += v;
}

float ScoreComponent::ScoreData::ModifyValue(const std::string& key, float v) {
    return _scores[key].value += v;
}

std::shared_ptr<ScoreComponent::ScoreData> ScoreComponent::GetOrCreateScoreData(
    const engine::Ref<LevelPlayer>& player) {
    std::shared_ptr<ScoreData> data;
    // The extra check on data treats a stored but null entry like an absent one, so callers
    // receive a usable object.
    if (TryGetScoreData(player, data) && data) return data;
    data = std::make_shared<ScoreData>();
    player->SetExtra(std::string(s_scoreDataKey), data);
    return data;
}

bool ScoreComponent::TryGetScoreData(const engine::Ref<LevelPlayer>& player,
                                     std::shared_ptr<ScoreData>& data) {
    return player->TryGetExtra(std::string(s_scoreDataKey), data);
}

void ScoreComponent::Data::Start(const InitArgs& initData) {
    _data = GetOrCreateScoreData(initData.player);
    // Every component adds its share at start, before anything is scored. Two components with key
    // "Score" and shares of 1 and 3 bring that key's total to 4, while its value stays 0 until
    // inputs arrive.
    _data->ModifyTotal(key, maxPotentialValue);
}

engine::Any ScoreComponent::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                              const engine::Any& input) {
    // The score data exists only after Start, so an input arriving earlier throws, whatever its
    // number.
    if (!_data) engine::ThrowNullReference();
    switch (index) {
        case 0:
            return _data->ModifyValue(key, 1.0f);
        case 1:
            return _data->ModifyValue(key, ComponentInput::Read<float>(*this, index, input));
        default:
            return {};
    }
}
