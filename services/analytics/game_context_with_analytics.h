// The analytics game context: the game context whose four service hooks do their real work. A
// reward claim and an interstitial go through the advert manager found on the context's own
// object (an interstitial optionally behind the bonus popup, an extra menu of the menu
// manager); analytics events and money transactions go to the publisher's analytics package.
// GameContextRemoteSupport, beside it, lets the context's remote configuration read the
// publisher's.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "services/analytics/ad_manager_interface.h"
#include "services/analytics/analytics_references.h"
#include "shell/context/game_context.h"

namespace engine::sdk {
class IRemoteConfiguration;
}

class GameContextWithAnalytics : public GameContext {
public:
    /// A menu that can stand in front of an interstitial; it runs its close action when the
    /// player leaves it.
    class IInterstitialPopup {
    public:
        virtual ~IInterstitialPopup() = default;
        virtual void SetCloseAction(engine::Action<> action) = 0;
    };

    /// The game's analytics asset.
    engine::Ref<AnalyticsReferences> analyticsReferences;
    /// The advert manager: the first IAdManager on the context's object, taken at creation;
    /// others may replace it (each hook reads it when it runs).
    engine::Ref<IAdManager> adManager;
    /// The index of the bonus popup among the menu manager's extra menus; negative: none.
    int32_t interstitialExtraMenuIndex = -1;

    /// Claims a rewarded advert: the claim's event, then the advert; `onStateChanged` hears
    /// Claimed, Failed or Canceled once. Without an advert manager, or when none can be shown,
    /// the shell's claim answers Failed after 0.3 s of real time.
    void ClaimReward(const std::string& eventName, ClaimCallback onStateChanged) override;
    /// Requests the interstitial at placement `eventName` through the advert manager, behind
    /// the bonus popup when remote configuration switches it on and an interstitial is
    /// available. Never fails for its caller.
    void ShowInterstitial(const std::string& eventName) override;
    /// Sends `eventName` with the level's number and name and `extraParams` (runs of spaces in
    /// names, keys and values as one "_"); inside the editor it is only logged.
    void FireAnalyticsEvent(const std::string& eventName, const AnalyticsParameters& extraParams,
                            int32_t levelIndex) override;
    /// Sends a money transaction of a non-zero `amount` with a non-blank `source` once a level
    /// of the catalogue has been opened.
    void FireMoneyTransaction(const std::string& eventName, float amount,
                              const std::string& source) override;

    /// The analytics asset as a T, tied to this context. NullReferenceException when none is
    /// set, InvalidCastException when it is not a T.
    template <class T = AnalyticsReferences>
    engine::Ref<T> GetAnalytics();

    /// `s` with every run of spaces (U+0020) replaced by one "_".
    static std::string SanitizeWhitespace(const std::string& s);

    /// The level the screen flow of `context` opened last; an unset identifier without a flow.
    static ALevelSet::ID LastOpenedId(const AGameContext& context);
    /// The 0-based place of that level in the active catalogue; false without a flow or when
    /// the catalogue does not hold it.
    [[nodiscard]] static bool TryGetLastOpenedLinearIndex(const AGameContext& context,
                                                          int32_t& index);
    /// The name of the level asset the active catalogue holds under `id`; empty when it holds
    /// none there.
    static std::string LevelName(const AGameContext& context, ALevelSet::ID id);

    /// Takes the advert manager, then the shell context's creation.
    void Awake() override;

    REFLECT_DERIVED(GameContextWithAnalytics, GameContext, analyticsReferences,
                    interstitialExtraMenuIndex)
};

template <class T>
engine::Ref<T> GameContextWithAnalytics::GetAnalytics() {
    if (!analyticsReferences) engine::ThrowNullReference();
    engine::Ref<T> typed = analyticsReferences.template As<T>();
    if (!typed) engine::detail::ThrowInvalidCast();
    typed->SetContext(engine::Ref<AGameContext>(this));
    return typed;
}

/// Installs the remote-configuration adapter on the context of its own object when created.
class GameContextRemoteSupport : public engine::Behaviour {
public:
    /// The context's remote configuration read from the publisher package's.
    class PublisherRemoteConfig : public AGameContext::IRemoteConfig {
    public:
        explicit PublisherRemoteConfig(engine::sdk::IRemoteConfiguration& remoteConfig)
            : _remoteConfig(&remoteConfig) {}

        int32_t GetInt(const std::string& key, int32_t defaultValue) override;
        std::string Get(const std::string& key, const std::string& defaultValue) override;
        float GetFloat(const std::string& key, float defaultValue) override;
        bool GetBool(const std::string& key, bool defaultValue) override;

    private:
        engine::sdk::IRemoteConfiguration* _remoteConfig;
    };

    /// Sets the context's remote configuration to the publisher's. NullReferenceException when
    /// the object carries no game context.
    void Awake() override;

    REFLECT_DERIVED(GameContextRemoteSupport, engine::Behaviour)
};
