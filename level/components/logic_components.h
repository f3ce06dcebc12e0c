// The value-holding and decision components that levels build small behaviours from: a number
// and a vector that can be changed and broadcast, lists that pick an element by index, an
// arithmetic operator, a comparator, a switch that routes one input to a chosen output, a relay
// that gets a value and fires it on, a random number source and a per-level score counter.
// Numbers travel as boxed floats, points as boxed vectors, colours as boxed colours; an input of
// another type raises InvalidCastException. Unless said otherwise an input answers none.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/core/random.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "level/components/component_support.h"
#include "level/runtime/base_component.h"

class NumberComponent : public ComponentDefinition<NumberComponent> {
public:
    class Data : public LinkedComponent {
    public:
        /// Flags.
        enum class Mode : int32_t { TriggerOnAwake = 1, TriggerManually = 2 };

        Mode triggerOnAwake{};

        bool HasMode(Mode mode) const {
            return (static_cast<int32_t>(triggerOnAwake) & static_cast<int32_t>(mode)) != 0;
        }
        float Value() const { return _value; }
        /// Stores the value and fires it unless triggered manually.
        void SetValue(float value);

        /// With TriggerOnAwake fires the value at the first physics step after the level
        /// started.
        void Start(const InitArgs& initData) override;
        /// 10 sets, 11 adds, 12 subtracts the float input; 14 adds 1, 15 subtracts 1 (each fires
        /// output 0 with the value unless triggered manually); 13 fires; 20 answers the value.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(NumberComponent, BaseComponent, SERIALIZED(_value), triggerOnAwake,
                        SERIALIZED(_connections))
        REFLECT_MEMBER_ENUM(Mode, TriggerOnAwake, TriggerManually)

    private:
        void Broadcast();
        void Changed();
        void AwakeFinished(engine::Any data, bool completed);

        float _value = 0.0f;
        engine::Ref<LevelPlayer> _player;
    };
};

/// A number component whose number stands for a layer index.
class LayerComponent : public ComponentDefinition<LayerComponent, NumberComponent::Data> {
public:
    COMPONENT_DEFINITION(LayerComponent)
};

/// A number component whose number stands for a layer mask.
class LayerMaskComponent : public ComponentDefinition<LayerMaskComponent, NumberComponent::Data> {
public:
    COMPONENT_DEFINITION(LayerMaskComponent)
};

class Vector3Component : public ComponentDefinition<Vector3Component> {
public:
    class Data : public LinkedComponent {
    public:
        /// Fire the value inside the start.
        bool triggerOnAwake = false;
        /// Fire the value on every change.
        bool autoTrigger = false;

        const engine::Vector3& Value() const { return _value; }
        /// Stores the value and fires it when auto-triggered.
        void SetValue(const engine::Vector3& value);

        void Start(const InitArgs& initData) override;
        /// 10 sets, 11 adds, 12 subtracts the vector input (firing output 0 with the value when
        /// auto-triggered); 13 fires; any other input answers the value.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(Vector3Component, BaseComponent, triggerOnAwake, autoTrigger,
                        SERIALIZED(_value), SERIALIZED(_connections))

    private:
        void Broadcast();

        engine::Vector3 _value;
        engine::Ref<LevelPlayer> _player;
    };
};

/// What the list components share: selecting an element fires it.
class ListComponentData : public BaseComponent {
public:
    enum class OutputMode : int32_t { Single = 0, Multiple = 1 };

    OutputMode outputMode = OutputMode::Single;
    std::shared_ptr<LogicConnections> connections = std::make_shared<LogicConnections>();

    void Start(const InitArgs& initData) override { _components = initData.components; }
    /// -11 answers the number of elements; -10 selects the element whose index is the float
    /// input; any other n selects element n.
    engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                            const engine::Any& input) override;
    std::shared_ptr<LogicConnections> Connections() const override { return connections; }
    void SetConnections(std::shared_ptr<LogicConnections> value) override {
        connections = std::move(value);
    }
    /// Fires element `index`: on output -10 (Single) or on output `index` (Multiple);
    /// IndexOutOfRangeException, and nothing fires, outside the list.
    void Trigger(int32_t index);

    REFLECT_MEMBER_ENUM(OutputMode, Single, Multiple)

protected:
    virtual int32_t Count() const = 0;
    virtual engine::Any Element(int32_t index) const = 0;

    std::shared_ptr<ComponentDictionary> _components;
};

/// The definition base of the list components of element type T.
template <class Definition, class T>
class BaseListComponent : public ComponentDefinition<Definition> {
public:
    class Data : public ListComponentData {
    public:
        engine::Array<T> keyArray;

    protected:
        int32_t Count() const override { return keyArray.Length(); }
        engine::Any Element(int32_t index) const override { return keyArray[index]; }
    };
};

class ColorListComponent : public BaseListComponent<ColorListComponent, engine::Color> {
public:
    class Data : public BaseListComponent::Data {
    public:
        LEVEL_COMPONENT(ColorListComponent, BaseComponent, keyArray, outputMode, connections)
    };
};

class NumberListComponent : public BaseListComponent<NumberListComponent, float> {
public:
    class Data : public BaseListComponent::Data {
    public:
        LEVEL_COMPONENT(NumberListComponent, BaseComponent, keyArray, outputMode, connections)
    };
};

class StringListComponent : public BaseListComponent<StringListComponent, std::string> {
public:
    class Data : public BaseListComponent::Data {
    public:
        LEVEL_COMPONENT(StringListComponent, BaseComponent, keyArray, outputMode, connections)
    };
};

class Vector3ListComponent : public BaseListComponent<Vector3ListComponent, engine::Vector3> {
public:
    class Data : public BaseListComponent::Data {
    public:
        LEVEL_COMPONENT(Vector3ListComponent, BaseComponent, keyArray, outputMode, connections)
    };
};

class OperatorComponent : public ComponentDefinition<OperatorComponent> {
public:
    class Data : public LinkedComponent {
    public:
        enum class Mode : int32_t { Add = 0, Subtract = 1, Multiply = 2, Divide = 3 };
        /// When the result is computed: on every operand, on input 2 only (ForEveryPair and
        /// OnlyManually alike).
        enum class TriggerMode : int32_t { ForEveryInput = 0, ForEveryPair = 1, OnlyManually = 2 };

        /// Operand 1, then computes when triggered for every input.
        void SetInput1Value(float value);
        void SetInput2Value(float value);
        /// Computes when triggered for every input.
        void TriggerLogic();
        /// Fires output 0 with the result (32-bit float arithmetic; a division by zero passes
        /// its infinity or not-a-number on).
        void Trigger();

        void Start(const InitArgs& initData) override { _components = initData.components; }
        /// 0 and 1 set the operands (float inputs); 2 computes.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(OperatorComponent, BaseComponent, SERIALIZED(_mode),
                        SERIALIZED(_triggerMode), SERIALIZED(_input1Value),
                        SERIALIZED(_input2Value), SERIALIZED(_connections))
        REFLECT_MEMBER_ENUM(Mode, Add, Subtract, Multiply, Divide)
        REFLECT_MEMBER_ENUM(TriggerMode, ForEveryInput, ForEveryPair, OnlyManually)

    private:
        Mode _mode = Mode::Add;
        TriggerMode _triggerMode = TriggerMode::ForEveryInput;
        float _input1Value = 0.0f;
        float _input2Value = 0.0f;
    };
};

class ComparatorComponent : public ComponentDefinition<ComparatorComponent> {
public:
    class Data : public LinkedComponent {
    public:
        enum class ComparisonMode : int32_t {
            GraterThan = 0,
            GraterEqual = 1,
            Equal = 2,
            NotEqual = 3,
            LessEqual = 4,
            LessThan = 5
        };
        enum class TriggerMode : int32_t {
            OnEveryInput = 0,
            OnComparisonResultChanged = 1,
            Manual = 2
        };

        /// The threshold as authored.
        float value = 0.0f;
        ComparisonMode comparisonMode = ComparisonMode::GraterThan;
        TriggerMode triggerMode = TriggerMode::OnEveryInput;
        /// The result before the first comparison.
        bool startValue = false;

        /// x against the threshold in use, x on the left.
        bool Compare(float x) const;

        void Start(const InitArgs& initData) override;
        /// 0 replaces the threshold; 1 compares the float input (firing as the trigger mode
        /// says); 2 fires the last result: output 0 when true, output 1 when false.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(ComparatorComponent, BaseComponent, value, comparisonMode, triggerMode,
                        startValue, SERIALIZED(_connections))
        REFLECT_MEMBER_ENUM(ComparisonMode, GraterThan, GraterEqual, Equal, NotEqual, LessEqual,
                            LessThan)
        REFLECT_MEMBER_ENUM(TriggerMode, OnEveryInput, OnComparisonResultChanged, Manual)

    private:
        void FireResult();

        float _value = 0.0f;
        bool _lastValue = false;
    };
};

/// A switch: routes the value of input 100 to the selected output.
class ConnectionControl : public ComponentDefinition<ConnectionControl> {
public:
    class Data : public LinkedComponent {
    public:
        /// Selections that are not an output number.
        static constexpr int32_t kAllOutputs = -1;
        static constexpr int32_t kNoOutput = -2;

        int32_t defaultIndex = 0;

        int32_t SelectedIndex() const { return _selectedIndex; }

        void Start(const InitArgs& initData) override;
        /// 100 routes the input (answering the last target's answer): to nothing, to every
        /// link of the table in list order, or to the selected output; 101 selects every
        /// output, 102 none, 103 the output whose number is the float input; any other n
        /// selects output n.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(ConnectionControl, BaseComponent, SERIALIZED(_connections), defaultIndex)

    private:
        engine::Any Route(const engine::Any& value);

        int32_t _selectedIndex = 0;
    };
};

/// A relay: pulls a value from output 0 and fires it on output 1.
class GetAndFireComponent : public ComponentDefinition<GetAndFireComponent> {
public:
    class Data : public LinkedComponent {
    public:
        /// Trigger at the first physics step after the level started.
        bool triggerAtStart = false;

        void Trigger();

        void Start(const InitArgs& initData) override;
        /// 0 triggers.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(GetAndFireComponent, BaseComponent, SERIALIZED(_connections),
                        triggerAtStart)

    private:
        void StartFinished(bool complete, engine::Any data);
    };
};

class RandomComponent : public ComponentDefinition<RandomComponent> {
public:
    class Data : public BaseComponent {
    public:
        float minValue = 0.0f;
        float maxValue = 1.0f;
        /// Fire a draw at the first physics step after the level started.
        bool triggerAtStart = false;
        /// 0 draws from the engine's shared generator; any other seed from the component's own
        /// sequence, leaving the shared generator as it was.
        int32_t seed = 0;
        std::shared_ptr<LogicConnections> connections = std::make_shared<LogicConnections>();

        /// A uniform float in [minValue, maxValue], both included.
        float Draw();

        void Start(const InitArgs& initData) override;
        /// 0 answers a draw; 1 fires output 0 with a draw.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        std::shared_ptr<LogicConnections> Connections() const override { return connections; }
        void SetConnections(std::shared_ptr<LogicConnections> value) override {
            connections = std::move(value);
        }

        LEVEL_COMPONENT(RandomComponent, BaseComponent, minValue, maxValue, triggerAtStart, seed,
                        connections)

    private:
        void StartFinished(bool complete, engine::Any data);

        engine::Random::State _state;
        std::shared_ptr<ComponentDictionary> _components;
    };
};

/// Score counters of a level, shared by key among its score components.
class ScoreComponent : public ComponentDefinition<ScoreComponent> {
public:
    /// The level player's extras key of the level's score data.
    static constexpr const char* s_scoreDataKey = "vdb_scrdt";

    struct ScoreValue {
        float totalValue = 0.0f;
        float value = 0.0f;
    };

    /// The score values of one level, by key.
    class ScoreData {
    public:
        /// Adds `v` to the key's total (an absent key starts at zero); answers the new total.
        float ModifyTotal(const std::string& key, float v);
        /// Adds `v` to the key's value; answers the new value.
        float ModifyValue(const std::string& key, float v);
        const engine::Dictionary<std::string, ScoreValue>& Scores() const { return _scores; }

    private:
        engine::Dictionary<std::string, ScoreValue> _scores;
    };

    /// The level's score data, made and stored on first use.
    static std::shared_ptr<ScoreData> GetOrCreateScoreData(const engine::Ref<LevelPlayer>& player);
    /// The level's score data without making it.
    [[nodiscard]] static bool TryGetScoreData(const engine::Ref<LevelPlayer>& player,
                                              std::shared_ptr<ScoreData>& data);

    class Data : public BaseComponent {
    public:
        std::string key = "Score";
        /// What this component adds to its key's total.
        float maxPotentialValue = 1.0f;

        void Start(const InitArgs& initData) override;
        /// 0 adds 1 to the key's value, 1 adds the float input; both answer the new value.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(ScoreComponent, BaseComponent, key, maxPotentialValue)

    private:
        std::shared_ptr<ScoreData> _data;
    };
};
