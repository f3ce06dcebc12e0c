/*
 * Routes the shell's reward, interstitial, event and money hooks to the advert manager and the
 * publisher's analytics, and adapts the publisher's remote configuration to the context's
 * interface. Both reporting hooks take the level from the menu manager's screen flow, as a 0-based
 * catalogue index that is sent as a 1-based number. A reward claim fires its own event before it
 * asks for the advert, and falls back to the shell's claim when no advert starts. The advert
 * manager is read again at each use, so creation must have run before adverts can show, and a
 * later replacement takes effect at once.
 */
#include "services/analytics/game_context_with_analytics.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/assets/asset_database.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/text_parse.h"
#include "engine/sdk/services.h"
#include "shell/flow/menu_manager.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_manager.h"

REFLECT_DEFINE(GameContextWithAnalytics)
REFLECT_DEFINE(GameContextRemoteSupport)

namespace {

/// `value` truncated toward zero, within the range of a 64-bit integer (NaN gives 0).
int64_t TruncateToInt64(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 9223372036854775807.0;  // 2^63
    // The literal rounds to 2^63 as a double, one more than the largest int64_t, so equality must
    // be clamped too; casting it would be undefined.
    if (value >= kLimit) return std::numeric_limits<int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

/// The screen flow of `context`, or none.
engine::Ref<VarivAdovovOzozu::UI::MenuManager> FlowOf(const AGameContext& context) {
    // The cast comes back empty for a manager of another type, which callers treat as having no
    // flow.
    return context.BaseGameContext<>::MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
}

}  // namespace

std::string GameContextWithAnalytics::SanitizeWhitespace(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != ' ') {
            // Only the first space of a run writes "_", because later ones see a space before
            // them: "a  b" gives "a_b" and " a" gives "_a". Tabs and other blanks pass unchanged.
            out += s[i];
        } else if (i == 0 || s[i - 1] != ' ') {
            out += '_';
        }
    }
    return out;
}

ALevelSet::ID GameContextWithAnalytics::LastOpenedId(const AGameContext& context) {
    const auto flow = FlowOf(context);
    return flow ? flow->LastOpenedId() : ALevelSet::ID();
}

bool GameContextWithAnalytics::TryGetLastOpenedLinearIndex(const AGameContext& context,
                                                           int32_t& index) {
    // Set first, so that the caller reads -1 when there is no flow to ask.
    index = -1;
    const auto flow = FlowOf(context);
    return flow && flow->TryGetLastOpenedLinearIndex(index);
}

std::string GameContextWithAnalytics::LevelName(const AGameContext& context, ALevelSet::ID id) {
    const engine::Ref<ALevelSet> catalogue = context.LevelData();
    int32_t index = -1;
    // The lookup also guards the indexing below, which is reached only with an identifier the
    // catalogue holds.
    if (!catalogue || !catalogue->TryGetLinearIndex(id, index)) return {};
    const std::string& key = (*catalogue)[id].AssetKey();
    return key.empty() ? std::string() : engine::AssetDatabase::NameOfKey(key);
}

void GameContextWithAnalytics::Awake() {
    // Taken before the base creation, so that a hook called during it already finds the manager.
    adManager = GetComponent<IAdManager>();
    GameContext::Awake();
}

void GameContextWithAnalytics::ClaimReward(const std::string& eventName,
                                           ClaimCallback onStateChanged) {
    if (!adManager) {
        AGameContext::ClaimReward(eventName, std::move(onStateChanged));
        return;
    }
    // Sent before the outcome is known, so it counts claims asked for, including those for which
    // no advert starts. Without a manager the method has returned above and nothing is sent.
    FireAnalyticsEvent(eventName, {}, -1);
    // Captures a copy of the callback, which leaves the original intact for the fallback below.
    const auto answer = [onStateChanged](RewardedResult result) {
        switch (result) {
            case RewardedResult::Finished:
                onStateChanged.Invoke(ClaimResult::Claimed);
                break;
            case RewardedResult::Failed:
                onStateChanged.Invoke(ClaimResult::Failed);
                break;
            case RewardedResult::Skipped:
                onStateChanged.Invoke(ClaimResult::Canceled);
                break;
        }
    };
    // False promises that the answer is never called, so handing the callback to the shell's claim
    // still gives the caller a single result.
    if (!adManager->ShowRewarded({}, answer, {}))
        AGameContext::ClaimReward(eventName, std::move(onStateChanged));
}

void GameContextWithAnalytics::ShowInterstitial(const std::string& eventName) {
    if (!adManager) return;
    bool popupEnabled = false;  // a text other than true or false reads as off
    (void)engine::TryParseBool(analyticsReferences->InterstitialPopupEnabledDRD.Value(),
                               popupEnabled);
    if (interstitialExtraMenuIndex < 0) {
        engine::Debug::LogError(
            "GameContextWithAnalytics::ShowInterstitial interstitialExtraMenuIndex < 0");
        adManager->ShowInterstitial({}, eventName);
        return;
    }
    if (!popupEnabled) {
        adManager->ShowInterstitial({}, eventName);
        return;
    }
    // Asked before the popup opens, so that the player does not get a popup with no advert to
    // follow. The direct requests above leave this decision to the manager.
    if (!adManager->IsInterstitialAvailable()) return;

    const auto menus = BaseGameContext<>::MenuManager().As<UI::MenuManager>();
    engine::Ref<BaseMenu> popup;
    if (menus && !menus->extraMenus.IsNull() &&
        interstitialExtraMenuIndex < menus->extraMenus.Count())
        popup = menus->extraMenus[interstitialExtraMenuIndex].InstanceSafe();
    // Reached without a menu manager, with an index past the end of its extra menus, or with an
    // entry that yields no instance; the interstitial is then requested without the popup.
    if (!popup) {
        engine::Debug::LogError(
            "GameContextWithAnalytics::ShowInterstitial interstitialExtraMenuIndex has no menu");
        adManager->ShowInterstitial({}, eventName);
        return;
    }
    if (auto* target = dynamic_cast<IInterstitialPopup*>(popup.Get())) {
        const engine::Ref<GameContextWithAnalytics> self(this);
        // Runs later, when the player leaves the popup, so it holds its own copy of the name and
        // checks the manager again, which may have been replaced or cleared meanwhile.
        target->SetCloseAction([self, eventName] {
            if (self && self->adManager) self->adManager->ShowInterstitial({}, eventName);
        });
    }
    (void)menus->PushMenu(popup, {}, true);
}

void GameContextWithAnalytics::FireAnalyticsEvent(const std::string& eventName,
                                                  const AnalyticsParameters& extraParams,
                                                  int32_t levelIndex) {
    if (engine::Application::IsEditor()) {
        engine::Debug::Log("FireAnalyticsEvent: " + eventName);
        return;
    }
    if (eventName.empty()) return;
    // Level numbers start at 1, and 0 means that no opened level was found: index 4 is sent as 5,
    // while -1 with the first level open gives 1.
    int32_t levelNumber = 0;
    if (levelIndex == -1) {
        int32_t index = -1;
        if (TryGetLastOpenedLinearIndex(*this, index)) levelNumber = index + 1;
    } else {
        levelNumber = levelIndex + 1;
    }
    engine::sdk::TextParameters parameters;
    parameters["levelName"] = LevelName(*this, LastOpenedId(*this));
    // Added after the level name, so an extra parameter whose cleaned key is "levelName" replaces
    // it.
    for (const auto& entry : extraParams)
        parameters[SanitizeWhitespace(entry.key)] = SanitizeWhitespace(entry.value);
    engine::sdk::Services::PublisherAnalytics().Event(SanitizeWhitespace(eventName), levelNumber,
                                                      parameters);
}

void GameContextWithAnalytics::FireMoneyTransaction(const std::string& eventName, float amount,
                                                    const std::string& source) {
    // The base hook hears every transaction, including those the checks below keep from the
    // publisher.
    GameContext::FireMoneyTransaction(eventName, amount, source);
    if (engine::TrimBlanks(source).empty()) return;
    int32_t index = -1;
    if (amount == 0.0f || !TryGetLastOpenedLinearIndex(*this, index)) return;
    const auto progress = GameProgressValue();
    // The player's total score goes along as the balance, or 0 when there is no progress.
    const double total = progress ? progress->TotalScore() : 0.0;
    // Fractions are dropped toward zero, so 12.9 is sent as 12 and -2.7 as -2.
    engine::sdk::Services::PublisherAnalytics().MoneyTransaction(
        eventName, index + 1, TruncateToInt64(amount), TruncateToInt64(total), source);
}

void GameContextRemoteSupport::Awake() {
    const engine::Ref<AGameContext> context = GetComponent<AGameContext>();
    // The context must sit on the same object, since there is nothing else to install the adapter
    // on.
    if (!context) engine::ThrowNullReference();
    // The context shares ownership of the adapter, but the adapter only points at the publisher's
    // service, which must outlive it.
    context->SetRemoteConfig(
        std::make_shared<PublisherRemoteConfig>(engine::sdk::Services::RemoteConfig()));
}

int32_t GameContextRemoteSupport::PublisherRemoteConfig::GetInt(const std::string& key,
                                                                int32_t defaultValue) {
    return _remoteConfig->GetInt(key, defaultValue);
}

std::string GameContextRemoteSupport::PublisherRemoteConfig::Get(const std::string& key,
                                                                 const std::string& defaultValue) {
    // The context's plain Get is the text read, so it maps to GetString.
    return _remoteConfig->GetString(key, defaultValue);
}

float GameContextRemoteSupport::PublisherRemoteConfig::GetFloat(const std::string& key,
                                                                float defaultValue) {
    return _remoteConfig->GetFloat(key, defaultValue);
}

bool GameContextRemoteSupport::PublisherRemoteConfig::GetBool(const std::string& key,
                                                              bool defaultValue) {
    return _remoteConfig->GetBool(key, defaultValue);
}
