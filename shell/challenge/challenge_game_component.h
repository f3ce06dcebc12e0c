// ChallengeGameComponent: the level component of a challenge level. The level's challenge count
// (the shell level player's tier) is its score; the component can run a time limit on the
// level's fixed step and reports through its outputs when time runs out (output 0) and when the
// count reaches the level's total (output 1, the timer then stops). Once started it registers
// itself with the level player under "cgc".
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "foundation/timing/action_manager.h"
#include "level/runtime/base_component.h"
#include "level/runtime/logic_connections.h"
#include "shell/context/base_level_player.h"

class ChallengeGameComponent : public ComponentDefinition<ChallengeGameComponent> {
public:
    /// The level-player extra under which the started component registers.
    static constexpr const char* c_game = "cgc";

    class Data : public BaseComponent {
    public:
        using TimerUpdated = engine::Action<std::shared_ptr<Data>, float>;
        using DataEvent = engine::Action<std::shared_ptr<Data>>;

        /// Seconds; 0 or less: no time limit.
        float timeLimit = 0.0f;
        /// The timer starts with the component.
        bool startTimerOnStart = false;

        /// Each timer tick, with the seconds elapsed.
        TimerUpdated OnTimerUpdated;
        /// The time limit ran out.
        DataEvent OnTimerEnded;
        /// The count reached the level's total.
        DataEvent onAllChallengesCompleted;

        /// Registers with the player and follows its count; starts the timer when asked to.
        void Start(const InitArgs& initData) override;
        std::shared_ptr<LogicConnections> Connections() const override { return _connections; }
        void SetConnections(std::shared_ptr<LogicConnections> connections) override {
            _connections = std::move(connections);
        }

        bool TimerEnabled() const { return timeLimit > 0.0f; }
        /// Runs the time limit on the level's fixed step, restarting a running one.
        void StartTimer();
        /// Stops the timer; its end then reports not completed and nothing follows.
        void StopTimer();
        bool TimerRunning() const { return !_timerAction.IsFinished(); }
        float LeftTime() const { return _leftTime; }

        LEVEL_COMPONENT(ChallengeGameComponent, BaseComponent, timeLimit, startTimerOnStart,
                        SERIALIZED(_connections), PRIVATE(_components))

    private:
        void UpdateTimer(const ActionManager::UpdateParams& params);
        void TimerEnd(engine::Any data, bool completed);
        void PlayerChallengeUpdated(engine::Ref<BaseLevelPlayer<>> player, int32_t value);
        void Fire(int32_t output);

        float _leftTime = 0.0f;
        engine::Ref<BaseLevelPlayer<>> _player;
        ActionManager::Action _timerAction;
        std::shared_ptr<LogicConnections> _connections = std::make_shared<LogicConnections>();
        std::shared_ptr<ComponentDictionary> _components;
    };

    /// The started component of `player`'s level; none when it has none.
    static std::shared_ptr<Data> GetFromPlayer(const engine::Ref<LevelPlayer>& player);
};
