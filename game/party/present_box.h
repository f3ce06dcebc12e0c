// PresentBox: the behaviour on the house's present box, the finale of the furniture. It shows
// counters of the placed furniture and the guests while the house fills, becomes openable once
// every normal piece is placed (standing still at it opens it, the navigation obstacle keeping
// walkers out of it), plays its opening and tells its spawner who opened it.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/transform.h"
#include "engine/nav/nav_mesh_obstacle.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/pools/reusable_item.h"
#include "game/player/character_trigger_action_delayer.h"
#include "level/runtime/base_component.h"
#include "shell/menus/ui_item.h"

class CharacterController;
class IPartyGuestManager;
template <class T>
class BaseLevelPlayer;

class PresentBox : public engine::Behaviour, public IComponentExtension {
public:
    using OpenedEvent = engine::Action<engine::Ref<CharacterController>>;

    /// The box states of `box`.
    enum BoxState : int32_t { kClosed = 0, kReady = 1, kOpening = 2 };

    /// Opening by standing still at the box.
    class PresentBoxOpenManager {
    public:
        std::shared_ptr<CharacterTriggerActionDelayer> popupDelayer =
            std::make_shared<CharacterTriggerActionDelayer>();
        /// The opening indicator.
        engine::Ref<engine::Transform> root;
        engine::Ref<engine::BoxCollider> openTrigger;
        /// Not called by the box.
        engine::Delegate<void()> OnBoxOpened;

        /// Serves the player's character with `action` through the open trigger and shows the
        /// indicator.
        void Activate(const engine::Ref<LevelPlayer>& player,
                      CharacterTriggerActionDelayer::Callback action);
        /// Stops serving and hides the indicator.
        void Deactivate();

        REFLECT(PresentBox::PresentBoxOpenManager, popupDelayer, root, openTrigger)
    };

    /// The counters over the box.
    class UIManager {
    public:
        engine::Ref<engine::Transform> root;
        engine::Ref<engine::Text> cargoCountText;
        engine::Ref<engine::Text> guestCountText;
        /// Image 0 shows while incomplete, image 1 once complete.
        engine::Array<engine::Ref<engine::Image>> cargoCountImages = nullptr;
        engine::Array<engine::Ref<engine::Image>> humanCountImages = nullptr;

        /// "placed/total", complete once placed reaches total.
        void UpdateCargoUI(int32_t placedCargoCount, int32_t totalCargoCount);
        /// "invited/guests" of `manager` ("0/0" without one), complete once all came.
        void UpdateGuestUI(const IPartyGuestManager* manager);
        /// Image 0 enabled when not `completed`, image 1 when `completed`; missing ones skipped.
        static void UpdateImages(const engine::Array<engine::Ref<engine::Image>>& images,
                                 bool completed);
        /// Shows or hides the root.
        void SetEnable(bool enabled);

        REFLECT(PresentBox::UIManager, root, cargoCountText, guestCountText, cargoCountImages,
                humanCountImages)
    };

    std::shared_ptr<PresentBoxOpenManager> openManager = std::make_shared<PresentBoxOpenManager>();
    /// Played while the box waits to be opened and after the party.
    engine::Ref<AReusableItem> closedEffect;
    /// Played when the opening animation is nearly done.
    engine::Ref<AReusableItem> openEffect;
    /// Raised with the character that opened the box.
    OpenedEvent onPresentBoxOpened;
    std::shared_ptr<UIManager> uiManager = std::make_shared<UIManager>();
    /// Seconds of dancing once every dancer started.
    float partyDuration = 5.5f;
    /// Distance of the guests from the box while they dance.
    float danceRadius = 2.5f;
    /// Seconds of the guests' after-party animation.
    float afterPartyDuration = 5.0f;
    /// Seconds the party waits for its dancers to start before it starts without them.
    float gatherTimeLimit = 15.0f;
    /// Enabled once the box can be opened.
    engine::Ref<engine::NavMeshObstacle> obtacle;
    /// The box visual, whose states are BoxState.
    engine::Ref<UIItem> box;
    /// Zoom of the interaction camera during the party (0: the guest manager's own).
    float partyZoomAmount = 0.0f;

    /// Keeps the level player; closed, not openable, counters shown, obstacle off.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;
    /// Openable: the closed effect stops, the counters and the opener show, obstacle on.
    void SetReadyToOpen();
    /// After the party: the closed effect plays, the opener and the counters hide.
    void CloseBox();
    /// The player stood still at the box: it opens for that character.
    void OnActivated();

    const engine::Ref<BaseLevelPlayer<void>>& Player() const { return _player; }

private:
    void PlayOpenEffect(bool complete, engine::Any data);

    engine::Ref<BaseLevelPlayer<void>> _player;

    REFLECT_DERIVED(PresentBox, engine::Behaviour, openManager, closedEffect, openEffect, uiManager,
                    partyDuration, danceRadius, afterPartyDuration, gatherTimeLimit, obtacle, box,
                    partyZoomAmount, PRIVATE(_player))
};
