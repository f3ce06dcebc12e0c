// The dances of the house's ending party. The EndingManager counts the dancers queued on the
// player and the guests and calls back once every one of them has started; an EndingDanceAction
// dances until the manager is finished. A dance that is cleared before it ever started counts
// as started, so that a dancer who never gets to dance cannot hold the party back.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "game/party/party_guests.h"
#include "idle/navigation/navigation_actions.h"

class EndingDanceAction;

class EndingManager {
public:
    using Callback = engine::Delegate<void()>;

    explicit EndingManager(Callback everyoneStartedDancing);

    /// A dancer started (or will never start): once the started count reaches the total, the
    /// callback runs, once.
    void OnActivated(EndingDanceAction& dance);
    /// Counts one more dancer.
    void OnCreated(EndingDanceAction& dance);
    /// Runs the callback now when it has not run: the party starts without the missing dancers.
    void StartWithoutWaiting();

    /// Whether the party is over; every dance ends at its next update.
    bool IsFinished() const { return _isFinished; }
    void SetIsFinished(bool finished) { _isFinished = finished; }
    int32_t TotalCount() const { return _totalCount; }
    int32_t StartedCount() const { return _startedCount; }
    /// Whether the callback has run.
    bool EveryoneStarted() const { return _called; }

private:
    void CallWhenEveryoneStarted();

    Callback _everyoneStartedDancing;
    int32_t _totalCount = 0;
    int32_t _startedCount = 0;
    bool _isFinished = false;
    bool _called = false;
};

/// Plays a dance on layer 0 and keeps the character dancing until the party is over.
class EndingDanceAction : public BaseNavigationCharacter::PlayAnimation {
public:
    /// The dance `animation` for `manager`, which counts one more dancer.
    void Init(const std::shared_ptr<EndingManager>& manager, int32_t animation);

    /// Plays the dance, reports to the manager and holds the automatic animation.
    void Activated(BaseNavigationCharacter& character) override;
    /// Runs until the manager is finished.
    bool Update(BaseNavigationCharacter& character) override;
    /// Gives the automatic animation back unless the dance never started, which the manager
    /// then counts as started.
    void Finished(BaseNavigationCharacter& character,
                  BaseNavigationCharacter::FinishReason reason) override;

    const std::shared_ptr<EndingManager>& Manager() const { return _manager; }

private:
    std::shared_ptr<EndingManager> _manager;
};

/// Shows a guest's header again once the guest's dance is over; ends at once.
class HeaderCloseModule : public BaseNavigationCharacter::IAction {
public:
    void Init(const std::shared_ptr<IPartyGuest>& guest, bool enabled);

    void Activated(BaseNavigationCharacter& character) override;
    bool Update(BaseNavigationCharacter&) override { return false; }
    void Finished(BaseNavigationCharacter&, BaseNavigationCharacter::FinishReason) override {
        _guest = nullptr;
    }

private:
    std::shared_ptr<IPartyGuest> _guest;
    bool _enabled = false;
};
