// CharacterController: the player character of the house and street levels. It walks the
// navigation mesh in the world-space direction that the camera and controls write into `Input`,
// hands its trigger contacts to its carry manager and owns the small displays that guide and
// warn the player: the guide arrow, the warning text, the wrong-drop-area effect and the
// drop-area hint text. Other parts recognise it through TryGet on its trigger collider, which
// is tagged "Player".
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/any.h"
#include "engine/core/array.h"
#include "engine/core/delegate.h"
#include "engine/core/transform.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "foundation/pools/reusable_item.h"
#include "foundation/timing/routine_manager.h"
#include "game/player/character_visual_updater.h"
#include "game/player/interactable_character.h"
#include "idle/navigation/base_navigation_character.h"
#include "level/runtime/base_component.h"
#include "shell/context/base_level_player.h"
#include "shell/economy/wallet_component.h"

class RoomScript;

// Registered as "::CharacterController": the plain name belongs to the engine's physics
// character controller.
class CharacterController : public BaseNavigationCharacter, public IComponentExtension {
public:
    /// The tag of the player's trigger collider.
    static constexpr const char* PlayerTag = "Player";
    /// The tag of the area that turns a carried box into furniture.
    static constexpr const char* HomeAreaTag = "HomeArea";

    class CarryManager;
    class PrimePopupManager;
    class ItemPlaceAnimator;

    /// The arrow over the player that points at a target until the player comes near it.
    class ArrowModule {
    public:
        /// The arrow visual, turned towards the target.
        engine::Ref<AReusableItem> arrow;
        /// The house text shown with some targets.
        engine::Ref<engine::Transform> textTransform;
        engine::Ref<engine::Text> text;

        bool Active() const { return _active; }
        const engine::Vector3& TargetPos() const { return _targetPos; }
        float StopDistance() const { return _stopDistance; }

        /// Follows `playerTransform`; the arrow starts inactive.
        void Initialize(const engine::Ref<engine::Transform>& playerTransform);
        /// Points at `target` until the player is within `stopDistance` of it (0: until stopped),
        /// showing the house text when asked; a text already shown stays.
        void SetTarget(const engine::Vector3& target, float stopDistance, bool showHouseText);
        /// Turns the arrow towards the target, or stops it once the player is near enough.
        void UpdateRotation();
        /// Inactive, house text hidden, arrow stopped at once.
        void Stop();

    private:
        bool _active = false;
        engine::Vector3 _targetPos;
        engine::Ref<engine::Transform> _playerTransform;
        float _stopDistance = 0.0f;

        REFLECT(CharacterController::ArrowModule, arrow, textTransform, text, PRIVATE(_active),
                PRIVATE(_targetPos), PRIVATE(_playerTransform), SERIALIZED(_stopDistance))
    };

    /// A text shown for a while, then hidden.
    class WarningText {
    public:
        engine::Ref<engine::Text> text;
        /// The object shown while the warning stands.
        engine::Ref<engine::Transform> textRoot;

        /// Shows the text for `duration` seconds of the level's frame time from now, replacing
        /// a pending close.
        void Display(CharacterController& chr, float duration);
        /// Hides the text; the close step of the display timer.
        void CloseText(bool complete, engine::Any data);
        /// Whether the text is shown.
        bool IsShown() const;

    private:
        RoutineManager::Routine _action;

        REFLECT(CharacterController::WarningText, text, textRoot)
    };

    /// The effect played when the player lingers in a drop area that refuses the carried item.
    class WarningParticleModule {
    public:
        /// Seconds of lingering before the effect plays.
        static constexpr float kDelay = 0.75f;

        engine::Ref<AReusableItem> wrongZoneEffect;

        /// Whether the module is armed.
        bool IsReady() const { return _isReady; }
        /// Arms the module with its time at 0.
        void OnEnter();
        /// Disarms an armed module.
        void OnExit();
        /// While armed: restarts the time when `isBusy`, adds `time`, and after kDelay disarms
        /// and plays the effect once.
        void ParticleUpdate(float time, bool isBusy);
        float TempTime() const { return _tempTime; }

    private:
        bool _isReady = false;
        float _tempTime = 0.0f;

        REFLECT(CharacterController::WarningParticleModule, wrongZoneEffect, PRIVATE(_isReady),
                SERIALIZED(_tempTime))
    };

    /// The hint naming the drop area the carried item belongs to.
    struct FindDropAreaText {
        engine::Ref<engine::Transform> root;
        engine::Ref<engine::Text> text;
        /// A format with one argument, "{0}", the item's name.
        std::string format;

        /// Fills in `itemName` when enabled and given, and shows or hides the root.
        void SetEnabled(bool enabled, const std::string& itemName);

        REFLECT_STRUCT(CharacterController::FindDropAreaText, root, text, format)
    };

    using CharacterEvent = engine::Action<engine::Ref<CharacterController>>;
    using RoomEvent = engine::Action<engine::Ref<CharacterController>, engine::Ref<RoomScript>>;

    /// Scale factor of a root furniture item in hand.
    float bigObjectScale = 0.6f;
    /// Scale factor of a sub-item in hand.
    float smallObjectScale = 1.5f;
    std::shared_ptr<CarryManager> carryManager;
    std::shared_ptr<ArrowModule> arrowModule = std::make_shared<ArrowModule>();
    /// Shown when no room can take a box.
    std::shared_ptr<WarningText> needToOpenRoomWarning = std::make_shared<WarningText>();
    std::shared_ptr<PrimePopupManager> primePopupManager;
    std::shared_ptr<WarningParticleModule> warningParticleModule =
        std::make_shared<WarningParticleModule>();
    /// The player's money; the house's main wallet.
    engine::Ref<WalletComponent> wallet;
    FindDropAreaText findDropAreaText;
    engine::Ref<InteractableCharacter> interactable;
    /// Animator states of the finale's dances.
    engine::Array<int32_t> endingAnimations = nullptr;
    CharacterEvent onBoxTake;
    CharacterEvent onBoxOpened;
    RoomEvent onEnterRightRoom;
    CharacterEvent onItemPlaced;
    CharacterEvent onEnterHomeArea;
    engine::Ref<AReusableItem> lightVibration;
    engine::Ref<AReusableItem> heavyVibration;
    engine::Ref<engine::ParticleSystem> openingParticle;
    engine::Ref<AReusableItem> openingParticlePrime;
    engine::Ref<AReusableItem> primeDroppedCargoParticle;
    engine::Ref<engine::ParticleSystem> roomErrorParticle;
    engine::Ref<engine::ParticleSystem> droppedCargoParticle;
    engine::Ref<engine::Canvas> tutorialCanvas;
    std::shared_ptr<ItemPlaceAnimator> itemAnimator;
    engine::Ref<CharacterVisualUpdater> visualUpdater;

    CharacterController();
    ~CharacterController() override;

    /// True only for a trigger collider tagged "Player" whose object has a CharacterController,
    /// which `character` receives; else `character` is none.
    [[nodiscard]] static bool TryGet(const engine::Ref<engine::Collider>& trigger,
                                     engine::Ref<CharacterController>& character);

    /// Whether a queued action is running.
    bool IsBusy() const { return IsDoingAction(); }
    /// Whether the mover follows a path or has a non-zero input.
    bool IsWalking() const;
    /// The level player; none before the start.
    const engine::Ref<BaseLevelPlayer<>>& Player() const { return _player; }
    /// The world-space move direction, zero until the controls write it.
    const engine::Vector3& Input() const { return _input; }
    void SetInput(const engine::Vector3& input) { _input = input; }
    /// Held walk-stop requests.
    int32_t StopWalkRequestCount() const { return _stopWalkRequestCount; }

    /// Holds one walk-stop request; requests nest.
    void StopWalking();
    /// Releases one walk-stop request.
    void StartWalking();
    /// Whether `collider` sits on the character's own object.
    bool Owns(const engine::Ref<engine::Collider>& collider) const;

    engine::Ref<engine::Animator> GetAnimator() const override;
    /// Takes the level player, tags the object "Player", applies the remote speeds and starts
    /// the displays, the carry manager and the visuals.
    void Start(const BaseComponent::InitArgs& initData) override;
    using BaseNavigationCharacter::Start;
    /// The navigation step, the arrow, the carry manager, then the movement from `Input`.
    void Update() override;
    void OnTriggerEnter(const engine::Ref<engine::Collider>& other) override;
    void OnTriggerExit(const engine::Ref<engine::Collider>& other) override;

private:
    int32_t _stopWalkRequestCount = 0;
    engine::Ref<BaseLevelPlayer<>> _player;
    engine::Vector3 _input;

    REFLECT_DERIVED(::CharacterController, BaseNavigationCharacter, bigObjectScale,
                    smallObjectScale, carryManager, arrowModule, needToOpenRoomWarning,
                    primePopupManager, warningParticleModule, wallet, findDropAreaText,
                    interactable, endingAnimations, lightVibration, heavyVibration, openingParticle,
                    openingParticlePrime, primeDroppedCargoParticle, roomErrorParticle,
                    droppedCargoParticle, tutorialCanvas, itemAnimator, visualUpdater,
                    SERIALIZED(_stopWalkRequestCount), PRIVATE(_player), PRIVATE(_input))
};
