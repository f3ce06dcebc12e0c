// The game's analytics asset and the records that name what it holds. Game code spells no
// event name or remote key: it holds an AnalyticsEvent (fired through the game context's
// analytics hook, or the name of a rewarded claim) or a typed remote variable, which reads the
// publisher's remote configuration once per version of the asset and keeps the answer in the
// record itself. The records live inside the asset, by value, and are used in place.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/dictionary.h"
#include "engine/core/list.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"
#include "shell/context/game_context.h"

namespace engine::sdk {
class IRemoteConfiguration;
}

class AnalyticsReferences;

/// Text parameters of an analytics event, in the order they were set.
using AnalyticsParameters = engine::Dictionary<std::string, std::string>;

/// An event name (or a remote key) and the analytics asset it belongs to (none: unbound).
struct AnalyticsEvent {
    std::string name;
    engine::Ref<AnalyticsReferences> analytics;

    const engine::Ref<AnalyticsReferences>& Analytics() const { return analytics; }
    /// The asset's version; 0 without an asset.
    uint8_t Version() const;
    const std::string& ToString() const { return name; }

    /// Fires the event through the asset's context (`levelIndex` -1: the current level);
    /// nothing without an asset.
    void FireEvent(const AnalyticsParameters& extraProperties, int32_t levelIndex) const;
    /// Claims a rewarded advert under this name through the asset's context; without an asset
    /// no advert is shown and `handleResult` hears Failed at once, so that no caller waits.
    void ShowRewardedAdd(AGameContext::ClaimCallback handleResult) const;

    REFLECT_STRUCT(AnalyticsEvent, name, analytics)
};

/// A remote value as a record keeps it: the authored default and the answer fetched at one
/// version of the asset (AnalyticsReferences::RemoteVariable<T>).
template <class T>
struct RemoteVariable {
    /// The answer when no asset is bound or the remote key has no value.
    T defaultValue{};

    /// Whether the value was fetched at asset version `version`.
    bool IsFetched(uint8_t version) const { return _version == version; }
    void SetValue(T value, uint8_t version) {
        _value = std::move(value);
        _version = version;
    }
    const T& Value() const { return _value; }
    void SetValue(T value) { _value = std::move(value); }
    const T& DefaultValue() const { return defaultValue; }

private:
    uint8_t _version = 0;  // 0: never fetched (an asset's version is never 0)
    T _value{};

    REFLECT_STRUCT(RemoteVariable, defaultValue, PRIVATE(_version), PRIVATE(_value))
};

REFLECT_DEFINE_TEMPLATE((class T), RemoteVariable<T>)

/// A remote integer: the package's integer read of `name` with the default.
struct IntRemoveVariable {
    AnalyticsEvent name;
    RemoteVariable<int32_t> variable;

    /// The fetched value; the default without an asset.
    int32_t Value();

    REFLECT_STRUCT(IntRemoveVariable, name, variable)
};

/// A remote float: the package's float read of `name` with the default in force.
struct FloatRemoteVariable {
    AnalyticsEvent name;
    RemoteVariable<float> variable;

    /// GetValue with the authored default.
    float Value() { return GetValue(variable.defaultValue); }
    /// The fetched value; a fetch uses `overrideDefault` as the package's default and its
    /// answer holds for every later read until the asset's version changes. `overrideDefault`
    /// itself without an asset.
    float GetValue(float overrideDefault);

    REFLECT_STRUCT(FloatRemoteVariable, name, variable)
};

/// A remote text: the package's text read of `name` with the default.
struct StringRemoteVariable {
    AnalyticsEvent name;
    RemoteVariable<std::string> variable;

    std::string Value();

    REFLECT_STRUCT(StringRemoteVariable, name, variable)
};

/// A remote list of integers: the remote text split at every "," (empty parts kept), each part
/// read as an integer; a part that is not one takes the default's entry at its place, or 0
/// past the default's end. An absent or empty text gives the default.
struct IntArrayRemoteVariable {
    AnalyticsEvent name;
    RemoteVariable<engine::List<int32_t>> variable;

    /// A copy of the fetched list (of the default without an asset).
    engine::List<int32_t> Value();

    REFLECT_STRUCT(IntArrayRemoteVariable, name, variable)
};

/// A remote list of floats, read as IntArrayRemoteVariable reads integers.
struct FloatArrayRemoteVariable {
    AnalyticsEvent name;
    RemoteVariable<engine::List<float>> variable;

    engine::List<float> Value();

    REFLECT_STRUCT(FloatArrayRemoteVariable, name, variable)
};

/// The analytics asset: the events and remote values that the services read, the live game
/// context, and the publisher package's remote configuration. The cargo game's asset derives
/// from it.
class AnalyticsReferences : public engine::Object {
public:
    template <class T>
    using RemoteVariable = ::RemoteVariable<T>;

    AnalyticsEvent levelStarted;
    AnalyticsEvent levelFailed;
    AnalyticsEvent levelCompleted;

    IntRemoveVariable InterstitialFirstIOS;
    IntRemoveVariable InterstitialFrequencyIOS;
    IntRemoveVariable InterstitialCooldownAfterSuccessfulRewardedIOS;
    StringRemoteVariable InterstitialPopupEnabledIOS;
    IntRemoveVariable InterstitialPopupBonusMoneyIOS;

    /// Seconds of the advert clock before the first interstitial.
    IntRemoveVariable InterstitialFirstDRD;
    /// Seconds of the advert clock between two interstitials.
    IntRemoveVariable InterstitialFrequencyDRD;
    /// Seconds of the advert clock from a completed rewarded advert to the next interstitial.
    IntRemoveVariable InterstitialCooldownAfterSuccessfulRewardedDRD;
    /// "true" or "false": whether the bonus popup stands in front of an interstitial.
    StringRemoteVariable InterstitialPopupEnabledDRD;
    IntRemoveVariable InterstitialPopupBonusMoneyDRD;

    /// Seconds of play before the first review prompt, and between two prompts.
    IntRemoveVariable RateUsFirst;
    IntRemoveVariable RateUsFrequency;

    /// The live game context; set by GameContextWithAnalytics::GetAnalytics.
    const engine::Ref<AGameContext>& Context() const { return _context; }
    void SetContext(const engine::Ref<AGameContext>& context) { _context = context; }
    /// The publisher package's remote configuration, taken at each enable; null before.
    engine::sdk::IRemoteConfiguration* RemoteConfig() const { return _remoteConfig; }
    void SetRemoteConfig(engine::sdk::IRemoteConfiguration* config) { _remoteConfig = config; }
    /// Raised at each enable, skipping 0 when it wraps (0 is the version of a record that
    /// never fetched); every remote variable of the asset fetches again on its next read.
    uint8_t Version() const { return _version; }

    /// Each enable (each load): takes the package's remote configuration, raises the version,
    /// and binds to this asset every event record among its own fields (nested records
    /// included) that names no asset, since a stored asset cannot name the file it is in.
    void OnEnable();
    /// Loading enables the asset.
    void OnAfterDeserialize() { OnEnable(); }

private:
    uint8_t _version = 0;
    engine::Ref<AGameContext> _context;
    engine::sdk::IRemoteConfiguration* _remoteConfig = nullptr;

    REFLECT_DERIVED(AnalyticsReferences, engine::Object, levelStarted, levelFailed, levelCompleted,
                    InterstitialFirstIOS, InterstitialFrequencyIOS,
                    InterstitialCooldownAfterSuccessfulRewardedIOS, InterstitialPopupEnabledIOS,
                    InterstitialPopupBonusMoneyIOS, InterstitialFirstDRD, InterstitialFrequencyDRD,
                    InterstitialCooldownAfterSuccessfulRewardedDRD, InterstitialPopupEnabledDRD,
                    InterstitialPopupBonusMoneyDRD, RateUsFirst, RateUsFrequency, PRIVATE(_version))
};
