// What the house's finale asks of its guests. The level's guest manager, kept in the level
// player's extras under "obGstMngr", takes part in the party by implementing
// IPartyGuestManager; a level without one, or whose manager does not, parties without guests.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/delegate.h"
#include "engine/math/geometry.h"
#include "idle/navigation/base_navigation_character.h"
#include "level/runtime/level_player.h"

/// One guest as the party sees it.
class IPartyGuest {
public:
    virtual ~IPartyGuest() = default;
    /// The guest's character; none, or inactive, while the guest is not in the house.
    virtual engine::Ref<BaseNavigationCharacter> PartyCharacter() const = 0;
    /// The animator state the guest dances at the party.
    virtual int32_t PartyAnimation() const = 0;
    /// The animator state the guest plays once the party is over.
    virtual int32_t AfterPartyAnimation() const = 0;
    /// Shows or hides the floating header over the guest.
    virtual void SetHeaderEnabled(bool enabled) = 0;
    /// Allows or forbids the guest's interactions.
    virtual void SetInteractionsEnabled(bool enabled) = 0;
    /// Recomputes the interactions the guest offers and sends it to its place in its room.
    virtual void UpdateCargoCountForActions() = 0;
};

/// The level's guests as the party sees them.
class IPartyGuestManager {
public:
    /// The level-player extra of the guest manager.
    static constexpr const char* c_key = "obGstMngr";

    using GuestEntered = engine::Action<>;

    virtual ~IPartyGuestManager() = default;

    /// The level's guest manager when it takes part in the party; none otherwise.
    static std::shared_ptr<IPartyGuestManager> Get(const engine::Ref<LevelPlayer>& player);

    /// The number of guests, entered or not.
    virtual int32_t GuestCount() const = 0;
    /// Guest `index` in registration order; none for an index out of range.
    virtual std::shared_ptr<IPartyGuest> PartyGuest(int32_t index) const = 0;
    /// The number of guests that have entered the house.
    virtual int32_t InvitedGuestCount() const = 0;
    /// Raised whenever a guest enters the house.
    virtual GuestEntered& OnPartyGuestEntered() = 0;
    /// Frames `pose` with one of the interaction cameras, the main camera zoomed by `zoom`
    /// (0: the manager's own zoom).
    virtual void ActivateInteractionCamera(const engine::Pose& pose, float zoom) = 0;
    /// Lets the interaction camera go and the main camera zoom back.
    virtual void DeactivateInteractionCamera() = 0;
};
