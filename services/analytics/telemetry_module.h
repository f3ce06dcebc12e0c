// Level telemetry: reports a level's start, success and failure once each, to the game's own
// analytics events (levelStarted, levelCompleted, levelFailed of the analytics asset) and, on
// the device, to the social network's app events, with a log line for each. A module either
// follows its player's finish event (TrackLevel with automatic events) or is driven by hand.
// Reporting never fails for its caller: a failure is logged.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "engine/sdk/analytics.h"
#include "level/runtime/base_component.h"
#include "services/analytics/analytics_references.h"
#include "shell/context/base_level_player.h"

class GameContextWithAnalytics;

class TelemetryModule {
public:
    TelemetryModule() = default;
    TelemetryModule(const TelemetryModule&) = delete;
    TelemetryModule& operator=(const TelemetryModule&) = delete;
    /// Lets go of the player's finish event.
    virtual ~TelemetryModule();

    /// The tracked level's player.
    engine::Ref<BaseLevelPlayer<>> player;

    /// The parameters handed to the social service, refilled for every event.
    static engine::sdk::EventParameters& FacebookSdkParameterCache();

    /// Tracks `trackedPlayer`; with `autoFireEvents` the start is reported (unless it already
    /// was) and the player's finish reports success or failure, one subscription however often
    /// this is called.
    void TrackLevel(const engine::Ref<BaseLevelPlayer<>>& trackedPlayer, bool autoFireEvents);
    /// Reports the start when the last report was an end, or when `forced`.
    void LevelStart(bool forced);
    /// Report the end when the level was reported running, or when `forced`.
    void LevelSuccess(bool forced, const AnalyticsParameters& optParamsForEvent);
    void LevelFail(bool forced);

    /// True inside the engine's editor: only the analytics hook is called.
    static bool IsTelemetryDisabled();

    /// The player's context as the analytics context; none for another context class.
    engine::Ref<GameContextWithAnalytics> Context() const;
    /// The last opened level's linear index + 1; the packed identifier when the active
    /// catalogue does not hold it.
    int32_t CurrentLevelNumber() const;
    /// The name of the last opened level's asset; empty when the catalogue holds none there.
    std::string CurrentLevelName() const;
    float Score() const;
    bool IsFinished() const { return _finished; }

protected:
    virtual void FireLevelStartEvent();
    virtual void FireLevelSuccessEvent(const AnalyticsParameters& optParamsForEvent);
    virtual void FireLevelFailEvent();

private:
    void OnLevelFinish(engine::Ref<BaseLevelPlayer<>> finished,
                       BaseLevelPlayer<>::LevelFinishParams params);
    BaseLevelPlayer<>::LevelFinish::Handler FinishHandler();
    /// The shared steps of the three reports; `score` for the two ends.
    void Report(const AnalyticsEvent& event, const AnalyticsParameters& extra, const char* line,
                const char* appEvent, bool score);

    bool _finished = true;
};

/// The generic level component that tracks its level with automatic telemetry.
class GameComponent : public ComponentDefinition<GameComponent> {
public:
    class Data : public BaseComponent {
    public:
        /// Tracks the level's player; InvalidCastException when it is not a shell level player.
        void Start(const InitArgs& initData) override;
        TelemetryModule& Telemetry() { return _telemetryModule; }

        LEVEL_COMPONENT(GameComponent, BaseComponent, PRIVATE(_player))

    private:
        engine::Ref<LevelPlayer> _player;
        TelemetryModule _telemetryModule;
    };
};
