// GuestAI: a guest of a house, a navigation character that carries the guest's data (its
// GuestInteractions instance), a floating header with its name, avatar and level, a popup
// handler that opens the guest's interaction menu when the player stands still next to it, an
// interaction handler that walks the player into place and plays the chosen interaction, and the
// entry counter that remembers in which order guests first entered a house. The guest spawner
// creates, places and drives it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/array.h"
#include "engine/core/delegate.h"
#include "engine/core/game_object.h"
#include "engine/math/geometry.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "foundation/pools/reusable_cache.h"
#include "foundation/timing/routine_manager.h"
#include "game/interactions/guest_interactions.h"
#include "game/interactions/guest_popup.h"
#include "game/player/character_trigger_action_delayer.h"
#include "idle/navigation/base_navigation_character.h"
#include "idle/navigation/navigation_actions.h"
#include "services/analytics/analytics_references.h"
#include "shell/context/base_level_player.h"

class AGameContext;
class CargoAnalytics;
class CharacterController;

class GuestAI : public BaseNavigationCharacter, public GuestPopup::IHandle {
public:
    /// An interaction ended: the level played and whether its option was premium.
    using InteractionDone = engine::Delegate<void(int32_t level, bool premium)>;
    /// An interaction started (true, at the midpoint of guest and player) or ended (false, at
    /// the guest).
    using StatusChanged = engine::Action<engine::Vector3, bool>;
    /// What the welcome calls once the guest's entering interaction is over.
    using EnterFinish = CallAction::Callback;

    /// Idle wandering; it does nothing yet.
    class WanderAroundModule {
    public:
        void Update(GuestAI& /*ai*/, bool /*canWander*/) {}

        REFLECT(GuestAI::WanderAroundModule)
    };

    /// The floating header: name, avatar and level.
    class HeaderModule {
    public:
        engine::Ref<engine::Canvas> canvas;
        engine::Ref<engine::Text> name;
        engine::Ref<engine::Text> lvl;
        engine::Ref<engine::Image> bg;
        /// Backgrounds by level; the last one serves the levels beyond.
        engine::Array<engine::Ref<engine::Sprite>> bgs = nullptr;
        engine::Ref<engine::Image> avatarIcon;
        /// A format with one argument, the level counted from 1.
        std::string lvlFormat = "Lv. {0}";

        /// Shows the guest's name and avatar and `level`.
        void Initialize(const GuestInteractions& guest, int32_t level);
        /// Shows `level`: its background and its number.
        void UpdateLvl(int32_t level);

        REFLECT(GuestAI::HeaderModule, canvas, name, lvl, bg, bgs, avatarIcon, lvlFormat)
    };

    /// Opens the guest's interaction popup when the player stands still next to the guest.
    class PopupHandler : public GuestPopup::IHandle {
    public:
        /// The level-player extra of the level's one guest popup.
        static constexpr const char* c_key = "gstIntrMn";

        std::shared_ptr<CharacterTriggerActionDelayer> delayer =
            std::make_shared<CharacterTriggerActionDelayer>();
        /// The popup's template.
        engine::Ref<GuestPopup> menuRes;
        /// The stand-still progress visual, shown while the handler is enabled.
        engine::Ref<engine::GameObject> interactionLoaderRoot;

        /// Keeps the guest, disables itself and takes the level's popup (made from `menuRes`
        /// by the first guest that asks).
        void Initialize(GuestAI& ai);
        /// Serves the player's stand-still (or stops); nothing when unchanged.
        void SetEnabled(bool value);
        bool Enabled() const { return _enabled; }
        /// The player stood still long enough: it stands while the popup offers the level's
        /// options; nothing while the popup is already open.
        void OpenMenu();
        /// The popup closed: the player walks again and, after a choice, the interaction
        /// starts.
        void OnClose(int32_t index,
                     const GuestInteractions::CustomInteraction& interaction) override;
        const engine::Ref<GuestPopup>& Menu() const { return _menu; }
        const engine::Ref<CharacterController>& CurrentCharacter() const { return _character; }

        REFLECT(GuestAI::PopupHandler, delayer, menuRes, interactionLoaderRoot)

    private:
        void Enable();
        void Disable();
        /// The analytics parameters: the guest's name, entry order and offered level.
        const AnalyticsParameters& Params();
        /// Fires `event` of the cargo analytics with the parameters; nothing without a context.
        void Fire(AnalyticsEvent CargoAnalytics::*event);

        AnalyticsParameters _params = nullptr;
        bool _enabled = false;
        GuestAI* _ai = nullptr;
        engine::Ref<GuestPopup> _menu;
        BaseNavigationCharacter::WaitAction::Handle _characterHandle;
        engine::Ref<CharacterController> _character;
    };

    /// Walks the player in front of the guest and plays the chosen interaction.
    class InteractionHandler {
    public:
        /// Seconds the player takes to step into place.
        float initialDelay = 0.3f;
        ReusableReference doneEffect;
        ReusableReference premiumDoneEffect;

        /// Steps `player` in front of `ai` and then plays `interaction`, option `index` of the
        /// offered level.
        void StartInteraction(GuestAI& ai, int32_t index,
                              const GuestInteractions::CustomInteraction& interaction,
                              const engine::Ref<CharacterController>& player);
        /// Whether an interaction holds the player.
        bool IsBusy() const { return static_cast<bool>(_current); }

        REFLECT(GuestAI::InteractionHandler, initialDelay, doneEffect, premiumDoneEffect)

    private:
        void Step(float progress);
        void StepDone(bool complete);
        void OnCharacterInteractionEnd();
        void Forget();

        GuestAI* _ai = nullptr;
        engine::Ref<CharacterController> _current;
        int32_t _interactionOptionIndex = -1;
        GuestInteractions::CustomInteraction _interaction;
        engine::Pose _startPose;
        engine::Pose _targetPose;
        RoutineManager::Routine _routine;
    };

    /// The order in which guests first entered, by display name, saved with the game.
    class GuestEntryCounter {
    public:
        /// The progress-store key, also the context extra that holds the counter.
        static constexpr const char* c_key = "gstEntrCntr";

        class Data {
        public:
            engine::List<std::string> order = nullptr;

            REFLECT(GuestAI::GuestEntryCounter::Data, order)
        };

        /// The counter of `context`, read from its progress on first use.
        static std::shared_ptr<GuestEntryCounter> Get(AGameContext& context);
        explicit GuestEntryCounter(AGameContext& context);
        /// Appends `name` unless it is known, and saves.
        void GuestEntered(const std::string& name);
        /// The index of `name` in the order; -1 when it never entered.
        int32_t GetOrder(const std::string& name) const;

    private:
        AGameContext* _ctx = nullptr;
        std::shared_ptr<Data> _data;
    };

    InteractionDone onInteractionDone;
    /// Seconds after an interaction during which the popup stays off.
    float minInteractionCooldowm = 0.0f;
    std::shared_ptr<WanderAroundModule> wanderAroundModule = std::make_shared<WanderAroundModule>();
    /// Where the player stands to open the popup.
    engine::Ref<engine::Collider> characterTrigger;
    std::shared_ptr<PopupHandler> menuOpener = std::make_shared<PopupHandler>();
    /// Distance in front of the guest where the player stands during an interaction.
    float interactionDistance = 1.5f;
    std::shared_ptr<InteractionHandler> interactionHandler = std::make_shared<InteractionHandler>();
    StatusChanged interactionStatusChanged;
    std::shared_ptr<HeaderModule> headerModule = std::make_shared<HeaderModule>();
    /// Whether the guest may interact at all.
    bool InteractoinsEnabled = false;

    /// The guest's data; none before SetInteractions.
    const engine::Ref<GuestInteractions>& Interactions() const { return _interactions; }
    const engine::Ref<BaseLevelPlayer<>>& Player() const { return _player; }
    /// The level offered now; -1 for none.
    int32_t InteractionLevel() const { return _interactionLevel; }
    int32_t PreviousInteractionCount() const { return _previousInteractionCount; }
    /// Game time until which the popup stays off.
    float DisableCharacterActionUntil() const { return _disableCharacterActionUntil; }

    /// Enabled, not walking and not busy.
    bool ReadyToDoInteraction() const;
    /// The offered level is one of the guest's levels.
    bool HasCharaacterInteractionToDo() const;
    /// Ready, with nothing to offer the player.
    bool CanDoCasualInteraction() const;
    /// The guest data's interaction filter: touching interactables meet an idle guest that
    /// has nothing to offer.
    bool InteractionFilter(const engine::Ref<Interactable>& other) const;

    /// Takes `guest` as the guest's data: parented to the guest, sharing its animation module,
    /// filtered by the guest; the header shows level 0 and the popup handler starts.
    void SetInteractions(const engine::Ref<LevelPlayer>& player,
                         const engine::Ref<GuestInteractions>& guest);
    /// The welcome: records the entry, then after the initial delay plays the entering
    /// interaction with `other`, `onFinish` running once the guest has finished it (at once
    /// when it cannot start). Always true.
    bool TryDoEnterInteraction(const engine::Ref<CharacterController>& other, EnterFinish onFinish);
    /// Offers `actionLevelExecute` (-1: nothing), with `previousInteractionCount` interactions
    /// done, showing `realInteractionLevel`; enables interactions.
    void SetNextInteraction(int32_t actionLevelExecute, int32_t previousInteractionCount,
                            int32_t realInteractionLevel);
    /// Forwards the popup's close to the popup handler.
    void OnClose(int32_t index, const GuestInteractions::CustomInteraction& interaction) override;

    /// The navigation step, then the popup handler is enabled exactly while the guest has an
    /// interaction to offer, is idle and past its cooldown.
    void Update() override;

private:
    friend class PopupHandler;
    friend class InteractionHandler;

    engine::Ref<GuestInteractions> _interactions;
    engine::Ref<BaseLevelPlayer<>> _player;
    float _disableCharacterActionUntil = 0.0f;
    int32_t _interactionLevel = -1;
    int32_t _previousInteractionCount = 0;

    REFLECT_DERIVED(GuestAI, BaseNavigationCharacter, minInteractionCooldowm, wanderAroundModule,
                    characterTrigger, menuOpener, interactionDistance, interactionHandler,
                    PRIVATE(_interactions), PRIVATE(_player),
                    SERIALIZED(_disableCharacterActionUntil), SERIALIZED(_interactionLevel),
                    SERIALIZED(_previousInteractionCount), headerModule, InteractoinsEnabled)
};
