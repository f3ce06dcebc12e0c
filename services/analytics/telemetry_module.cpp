/*
 * One flag, _finished, decides which reports go out: it starts true, a start report clears it and
 * an end report sets it, so starts and ends alternate unless a caller forces one. The player's
 * finish event and the manual LevelStart, LevelSuccess and LevelFail all consult it before a Fire
 * method runs. The Fire methods pick the analytics event and the app event name, leave the sending
 * to Report and log what it throws. GameComponent ties a module to its level's player when the
 * component starts.
 */
#include "services/analytics/telemetry_module.h"

#include <exception>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/sdk/services.h"
#include "services/analytics/game_context_with_analytics.h"

LEVEL_COMPONENT_DEFINE(GameComponent)

TelemetryModule::~TelemetryModule() {
    // The event must not keep a handler bound to a destroyed module. Removal passes a freshly
    // bound handler, which has to compare equal to the one added in TrackLevel.
    if (player) player->OnLevelFinish -= FinishHandler();
}

engine::sdk::EventParameters& TelemetryModule::FacebookSdkParameterCache() {
    static engine::sdk::EventParameters cache;
    return cache;
}

bool TelemetryModule::IsTelemetryDisabled() { return engine::Application::IsEditor(); }

BaseLevelPlayer<>::LevelFinish::Handler TelemetryModule::FinishHandler() {
    return BaseLevelPlayer<>::LevelFinish::Handler::Bind(this, &TelemetryModule::OnLevelFinish);
}

void TelemetryModule::TrackLevel(const engine::Ref<BaseLevelPlayer<>>& trackedPlayer,
                                 bool autoFireEvents) {
    // A change of player drops the old subscription first, otherwise the old level's finish would
    // be reported as the new one's.
    if (player && player != trackedPlayer) player->OnLevelFinish -= FinishHandler();
    player = trackedPlayer;
    if (!autoFireEvents) return;
    // A repeated call during a running level finds the flag false and reports no second start.
    if (_finished) {
        _finished = false;
        FireLevelStartEvent();
    }
    if (!player) engine::ThrowNullReference();
    player->OnLevelFinish -= FinishHandler();
    player->OnLevelFinish += FinishHandler();
}

void TelemetryModule::OnLevelFinish(engine::Ref<BaseLevelPlayer<>> finished,
                                    BaseLevelPlayer<>::LevelFinishParams params) {
    // An end already reported by hand makes the player's own finish event do nothing here.
    if (_finished) return;
    _finished = true;
    if (params.success) {
        FireLevelSuccessEvent({});
    } else {
        FireLevelFailEvent();
    }
}

void TelemetryModule::LevelStart(bool forced) {
    if (!_finished && !forced) return;
    _finished = false;
    FireLevelStartEvent();
}

void TelemetryModule::LevelSuccess(bool forced, const AnalyticsParameters& optParamsForEvent) {
    if (_finished && !forced) return;
    // Set before the event fires, so the level counts as ended even when the reporting throws.
    _finished = true;
    FireLevelSuccessEvent(optParamsForEvent);
}

void TelemetryModule::LevelFail(bool forced) {
    if (_finished && !forced) return;
    _finished = true;
    FireLevelFailEvent();
}

engine::Ref<GameContextWithAnalytics> TelemetryModule::Context() const {
    if (!player) engine::ThrowNullReference();
    return player->Context().As<GameContextWithAnalytics>();
}

int32_t TelemetryModule::CurrentLevelNumber() const {
    if (!player || !player->Context()) engine::ThrowNullReference();
    const AGameContext& context = *player->Context();
    int32_t index = -1;
    // A linear index of 0 is reported as level 1.
    if (GameContextWithAnalytics::TryGetLastOpenedLinearIndex(context, index)) return index + 1;
    return GameContextWithAnalytics::LastOpenedId(context).Value();
}

std::string TelemetryModule::CurrentLevelName() const {
    if (!player || !player->Context()) engine::ThrowNullReference();
    const AGameContext& context = *player->Context();
    return GameContextWithAnalytics::LevelName(context,
                                               GameContextWithAnalytics::LastOpenedId(context));
}

float TelemetryModule::Score() const {
    if (!player) engine::ThrowNullReference();
    return player->Score();
}

void TelemetryModule::Report(const AnalyticsEvent& event, const AnalyticsParameters& extra,
                             const char* line, const char* appEvent, bool score) {
    // Fired ahead of the number and name lookups, so an exception from those cannot hold back the
    // game's own event.
    event.FireEvent(extra, -1);
    if (IsTelemetryDisabled()) return;
    const int32_t number = CurrentLevelNumber();
    const std::string name = CurrentLevelName();
    engine::Debug::Log(line + std::to_string(number) + " " + name);
    engine::sdk::EventParameters& parameters = FacebookSdkParameterCache();
    // The cache is shared by all modules; without clearing it, a start would carry the Score of
    // the previous end.
    parameters.Clear();
    parameters["level_index"] = int64_t{number};
    parameters["level_name"] = name;
    if (score) parameters["Score"] = static_cast<double>(Score());
    engine::sdk::Services::SocialEvents().LogAppEvent(appEvent, std::nullopt, parameters);
}

void TelemetryModule::FireLevelStartEvent() {
    try {
        // The context lookup sits inside the try as well, so an exception from it is logged like
        // one from Report.
        Report(Context()->GetAnalytics()->levelStarted, {},
               "telemetry start: ", "fb_mobile_level_started", false);
    } catch (const std::exception& error) {
        engine::Debug::LogError("Exception at telemetry level start: ");
        engine::Debug::LogException(error);
    }
}

void TelemetryModule::FireLevelSuccessEvent(const AnalyticsParameters& optParamsForEvent) {
    try {
        Report(Context()->GetAnalytics()->levelCompleted, optParamsForEvent,
               "telemetry success: ", "fb_mobile_level_achieved", true);
    } catch (const std::exception& error) {
        engine::Debug::LogError("Exception at telemetry level success");
        engine::Debug::LogException(error);
    }
}

void TelemetryModule::FireLevelFailEvent() {
    try {
        Report(Context()->GetAnalytics()->levelFailed, {},
               "telemetry fail: ", "fb_mobile_level_failed", true);
    } catch (const std::exception& error) {
        engine::Debug::LogError("Exception at telemetry level fail");
        engine::Debug::LogException(error);
    }
}

void GameComponent::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    const auto player = _player.As<BaseLevelPlayer<>>();
    if (!player) engine::detail::ThrowInvalidCast();
    // Automatic events are on, so this call reports the start at once and leaves the end to the
    // player's finish event.
    _telemetryModule.TrackLevel(player, true);
}
