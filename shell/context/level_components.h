// The shell's level components. Three drive the level's result: LevelScoreComponent raises the
// score, LevelAchievementComponent the challenge tier, LevelManagerComponent ends the level as
// won or lost and passes the input on through its links. OutSpawnPointComponent places its
// template and then shows or hides a linked object by whether another level has been won.
//
// Number inputs are boxed floats; any other input to a number input is an InvalidCastException
// naming the component and its key. A component of a level whose player is not a shell level
// player fails the same way when it first needs the player.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/any.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/base_component.h"
#include "level/runtime/logic_connections.h"
#include "level/runtime/prefab_spawner_component.h"
#include "shell/context/base_level_player.h"

/// The shell level player that a component works for, and the component's place for errors.
class LevelPlayerLink {
public:
    /// Remembers the player (none when it is no shell level player) and the component's key.
    void Start(const BaseComponent::InitArgs& initData);
    /// The player; InvalidCastException naming `component` when there is none.
    BaseLevelPlayer<>& Get(const char* component) const;
    /// `input` as a float; InvalidCastException naming `component` and input `index` otherwise.
    float Float(const engine::Any& input, const char* component, int32_t index) const;

private:
    engine::Ref<BaseLevelPlayer<>> _player;
    int32_t _key = -1;
};

class LevelScoreComponent : public ComponentDefinition<LevelScoreComponent> {
public:
    class Data : public BaseComponent {
    public:
        /// What this component can add to the level's total score.
        float potentialScoreCount = 1.0f;

        /// Adds potentialScoreCount to the player's TotalScore.
        void Start(const InitArgs& initData) override;
        /// 1: adds the float input to the score; 2: sets the score to it; 3: answers the score
        /// (a float) and changes nothing; any other input adds 1. None but for 3.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(LevelScoreComponent, BaseComponent, potentialScoreCount)

    private:
        LevelPlayerLink _player;
    };
};

class LevelAchievementComponent : public ComponentDefinition<LevelAchievementComponent> {
public:
    class Data : public BaseComponent {
    public:
        /// The tiers this component can add to the level's total.
        int32_t maxPotentialValue = 1;

        /// Adds maxPotentialValue to the player's TotalChallenge.
        void Start(const InitArgs& initData) override;
        /// 1: adds the float input, cut toward zero, to the tier; 2: sets the tier to it; any
        /// other input adds 1. Answers none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;

        LEVEL_COMPONENT(LevelAchievementComponent, BaseComponent, maxPotentialValue)

    private:
        LevelPlayerLink _player;
    };
};

class LevelManagerComponent : public ComponentDefinition<LevelManagerComponent> {
public:
    /// The delay before the screen flow reacts to the end.
    static constexpr float kMenuDelay = 0.5f;

    class Data : public BaseComponent {
    public:
        void Start(const InitArgs& initData) override;
        /// Input 1 loses the level, any other wins it. When this ended the level, the input is
        /// passed on through output 1 after a loss, 0 after a win, and the last link's answer
        /// is returned; otherwise (the level had ended) none, and nothing is passed on.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        std::shared_ptr<LogicConnections> Connections() const override { return _connections; }
        void SetConnections(std::shared_ptr<LogicConnections> connections) override {
            _connections = std::move(connections);
        }

        LEVEL_COMPONENT(LevelManagerComponent, BaseComponent, SERIALIZED(_connections),
                        PRIVATE(_components))

    private:
        LevelPlayerLink _player;
        std::shared_ptr<ComponentDictionary> _components;
        std::shared_ptr<LogicConnections> _connections = std::make_shared<LogicConnections>();
    };
};

class OutSpawnPointComponent : public ComponentDefinition<OutSpawnPointComponent> {
public:
    class Data : public PrefabSpawnerComponent::Data {
    public:
        /// Output 5 answers the transform whose object is shown or hidden.
        std::shared_ptr<LogicConnections> connections = std::make_shared<LogicConnections>();
        /// The level whose completion is watched.
        ALevelSet::ID levelID;

        /// Places the template, then waits one fixed step, so that every component of the
        /// level has started, before it looks at the watched level's result.
        void Start(const InitArgs& initData) override;
        std::shared_ptr<LogicConnections> Connections() const override { return connections; }
        void SetConnections(std::shared_ptr<LogicConnections> links) override {
            connections = std::move(links);
        }

        LEVEL_COMPONENT(OutSpawnPointComponent, PrefabSpawnerComponent::Data, connections, levelID,
                        PRIVATE(_components))

    private:
        /// With a stored result of levelID: the linked object hidden when it was won, shown
        /// when not; nothing without a result.
        void DelayedStart(bool completed, engine::Any data);

        std::shared_ptr<ComponentDictionary> _components;
        LevelPlayerLink _baseLevelPlayer;
    };
};
