// The game shell's root context: the root game context whose saved record is the shell's
// progress record. It applies the frame-rate target and the garbage-collector mode at start-up,
// starts a new player at the configured level, answers the active level catalogue, keeps a
// small registry of shared objects, and offers the four service hooks through which the game
// asks for a rewarded advert, an interstitial advert, an analytics event and a money event.
// Here the hooks do nothing, except that a reward claim answers Failed after 0.3 s of real time;
// contexts of the game override them with the real services.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/any.h"
#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/coroutine.h"
#include "engine/core/delegate.h"
#include "engine/core/dictionary.h"
#include "engine/reflect/reflect.h"
#include "level/context/base_game_context.h"
#include "level/runtime/level_player.h"
#include "shell/context/game_progress.h"

namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class AGameContext : public BaseGameContext<GameProgress<LevelResult>> {
public:
    using Progress = ::GameProgress<LevelResult>;

    /// The answer of a rewarded-advert claim.
    enum class ClaimResult { Claimed = 0, Failed = 1, Canceled = 2 };

    /// Remote configuration: each read answers the remote value of `key`, or `defaultValue`.
    class IRemoteConfig {
    public:
        virtual ~IRemoteConfig() = default;
        virtual int32_t GetInt(const std::string& key, int32_t defaultValue) = 0;
        virtual std::string Get(const std::string& key, const std::string& defaultValue) = 0;
        virtual float GetFloat(const std::string& key, float defaultValue) = 0;
        virtual bool GetBool(const std::string& key, bool defaultValue) = 0;
    };

    /// Answers the default for every key.
    class DummyRemoteConfig : public IRemoteConfig {
    public:
        int32_t GetInt(const std::string& key, int32_t defaultValue) override {
            return defaultValue;
        }
        std::string Get(const std::string& key, const std::string& defaultValue) override {
            return defaultValue;
        }
        float GetFloat(const std::string& key, float defaultValue) override { return defaultValue; }
        bool GetBool(const std::string& key, bool defaultValue) override { return defaultValue; }
    };

    /// A component that shows something while the start-up objects load.
    class ILoadingHandler {
    public:
        virtual ~ILoadingHandler() = default;
        virtual void HandleLoading(const std::shared_ptr<AsyncOperationGroup>& group) = 0;
    };

    using ScreenFlowListener = engine::Action<engine::Ref<VarivAdovovOzozu::UI::MenuManager>>;
    using ClaimCallback = engine::Action<ClaimResult>;

    /// Authored; nothing here reads it.
    bool iOSHideHomeButton = true;
    /// The level a new progress record starts at.
    ALevelSet::ID startLevelOverride;
    /// Told of the start-up loading when it is an ILoadingHandler.
    engine::Ref<engine::Component> initialLoadingHandler;
    /// Authored; nothing here reads it.
    bool ignoreAddressableMarkingsForEditor = true;
    /// The frame-rate target applied at start-up.
    int32_t targetFps = 120;
    /// The garbage-collector mode applied at start-up outside the editor.
    engine::GarbageCollector::Mode garbageCollectionMode = engine::GarbageCollector::Mode::Enabled;
    /// Every level counts as unlocked.
    bool bypassLevelUnlocking = false;

    /// The active level catalogue: the replacement when one is set, else the configured
    /// `levelData`.
    engine::Ref<ALevelSet> LevelData() const override;
    /// The saved progress record; none before the save file exists.
    std::shared_ptr<Progress> GameProgressValue() const;
    /// Asks the save file to save the progress record (coalesced by the save cooldown);
    /// nothing before the save file exists.
    void SaveProgress() const;

    /// The screen flow; none until the game has started.
    const engine::Ref<VarivAdovovOzozu::UI::MenuManager>& MenuManager() const {
        return _flowMenuManager;
    }
    void SetMenuManager(const engine::Ref<VarivAdovovOzozu::UI::MenuManager>& manager) {
        _flowMenuManager = manager;
    }
    /// Calls `menuListener` with the screen flow at once when the menu manager exists,
    /// otherwise when the game starts. InvalidCastException (then or at once) when the menu
    /// manager is not a screen flow.
    void GetMenuManagerSafe(ScreenFlowListener::Handler menuListener);

    const std::shared_ptr<IRemoteConfig>& RemoteConfig() const { return _remoteConfig; }
    void SetRemoteConfig(std::shared_ptr<IRemoteConfig> config) {
        _remoteConfig = std::move(config);
    }

    /// Stores `extra` under `key`, replacing an earlier entry (keys compare as the level
    /// player's extras do).
    void SetExtra(const engine::Any& key, engine::Any extra);
    /// True when `key` is present, with `t` the value when it is a T, else T's default.
    template <class T>
    bool TryGetExtra(const engine::Any& key, T& t) const {
        t = T{};
        const engine::Any* value = _extras ? _extras->TryFind(key) : nullptr;
        if (!value) return false;
        (void)value->TryGet(t);  // another type leaves t at T's default
        return true;
    }

    /// Claims the reward of a rewarded advert; `onStateChanged` hears the answer once. Here:
    /// Failed, after 0.3 s of real time (also while game time stands still).
    virtual void ClaimReward(const std::string& eventName, ClaimCallback onStateChanged);
    /// Shows an interstitial advert at the placement `eventName`; nothing here.
    virtual void ShowInterstitial(const std::string& eventName) {}
    /// Sends an analytics event; `levelIndex` -1 stands for the current level. Nothing here.
    virtual void FireAnalyticsEvent(const std::string& eventName,
                                    const engine::Dictionary<std::string, std::string>& extraParams,
                                    int32_t levelIndex) {}
    /// Reports a money transaction; nothing here.
    virtual void FireMoneyTransaction(const std::string& eventName, float amount,
                                      const std::string& source) {}

    /// The base start-up, then the garbage-collector mode (outside the editor) and the frame
    /// rate.
    void Awake() override;

protected:
    /// A new record starts at `startLevelOverride`, before any listener hears of the data.
    void OnGameDataReady(bool dataNewlyCreated) override;
    /// The base start of the game; only then the screen flow is set. InvalidCastException when
    /// the menu manager is not a screen flow.
    void StartGame(std::shared_ptr<AsyncOperationGroup> group) override;
    /// The start-up objects, then the loading handler hears of the group.
    void StartLoading(const std::shared_ptr<AsyncOperationGroup>& group) override;

    /// A replacement for the configured catalogue; none for none.
    engine::Ref<ALevelSet> _modifiedLevelSet;

private:
    engine::Coroutine ClaimFailsLater(ClaimCallback onStateChanged);

    std::shared_ptr<IRemoteConfig> _remoteConfig = std::make_shared<DummyRemoteConfig>();
    std::unique_ptr<LevelPlayer::Args> _extras;
    engine::Ref<VarivAdovovOzozu::UI::MenuManager> _flowMenuManager;

    REFLECT_DERIVED(AGameContext, BaseGameContext<::GameProgress<LevelResult>>, iOSHideHomeButton,
                    startLevelOverride, initialLoadingHandler, ignoreAddressableMarkingsForEditor,
                    targetFps, garbageCollectionMode, bypassLevelUnlocking,
                    PRIVATE(_modifiedLevelSet))
};

/// The game shell's context as games derive from it; it adds nothing.
class GameContext : public AGameContext {
    REFLECT_DERIVED(GameContext, AGameContext)
};
