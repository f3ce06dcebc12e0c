/*
 * Holds the ending party together by counting dancers. Each dance reports to the shared manager
 * when it is initialised and again when it starts or is cancelled, and the manager runs its
 * callback once the second count reaches the first. The dances then go on until the manager is
 * marked finished. All dances should be initialised before the first one starts, or the counts can
 * meet too early.
 */
#include "game/party/ending_manager.h"

#include <utility>

EndingManager::EndingManager(Callback everyoneStartedDancing)
    : _everyoneStartedDancing(std::move(everyoneStartedDancing)) {}

void EndingManager::OnCreated(EndingDanceAction&) { ++_totalCount; }

void EndingManager::OnActivated(EndingDanceAction&) {
    ++_startedCount;
    // With 3 dances created, the third report runs the callback. If only 1 had been created by the
    // first start, 1 of 1 would already run it.
    if (_startedCount >= _totalCount) CallWhenEveryoneStarted();
}

void EndingManager::StartWithoutWaiting() { CallWhenEveryoneStarted(); }

void EndingManager::CallWhenEveryoneStarted() {
    if (_called) return;
    // Set before the call, so a callback that comes back into the manager cannot run a second
    // time.
    _called = true;
    if (_everyoneStartedDancing) _everyoneStartedDancing();
}

// ---- EndingDanceAction ------------------------------------------------------------------------

void EndingDanceAction::Init(const std::shared_ptr<EndingManager>& manager, int32_t animation) {
    PlayAnimation::Init(animation, 0);
    _manager = manager;
    if (_manager) _manager->OnCreated(*this);
}

void EndingDanceAction::Activated(BaseNavigationCharacter& character) {
    PlayAnimation::Activated(character);
    if (_manager) _manager->OnActivated(*this);
    if (character.animationModule) character.animationModule->SetAutoAnimationEnabled(false);
}

bool EndingDanceAction::Update(BaseNavigationCharacter& character) {
    (void)PlayAnimation::Update(character);
    // A dance without a manager ends at its first update, since nothing could ever tell it to
    // stop.
    return _manager && !_manager->IsFinished();
}

void EndingDanceAction::Finished(BaseNavigationCharacter& character,
                                 BaseNavigationCharacter::FinishReason reason) {
    PlayAnimation::Finished(character, reason);
    // Taking the manager out of the member means a repeated Finished cannot report this dancer
    // twice.
    const std::shared_ptr<EndingManager> manager = std::exchange(_manager, nullptr);
    if (reason == BaseNavigationCharacter::FinishReason::Cancelled) {
        // Cleared before it began: the dancer will not come, and the party goes on without it.
        if (manager) manager->OnActivated(*this);
        // Returns before the automatic animation is turned on, because only Activated turns it off
        // and a cancelled dance never got there.
        return;
    }
    if (character.animationModule) character.animationModule->SetAutoAnimationEnabled(true);
}

// ---- HeaderCloseModule ------------------------------------------------------------------------

void HeaderCloseModule::Init(const std::shared_ptr<IPartyGuest>& guest, bool enabled) {
    _guest = guest;
    _enabled = enabled;
}

void HeaderCloseModule::Activated(BaseNavigationCharacter&) {
    if (_enabled && _guest) _guest->SetHeaderEnabled(true);
}
