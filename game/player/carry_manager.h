// CharacterController::CarryManager: the player's carrying logic. Standing still in a box area
// fills the take timer, then the nearest box within reach is taken with the take animation (a
// prime box only after a rewarded advert); entering the home area opens the carried box into the
// next furniture piece, and entering the drop area that accepts the piece places it there. It
// also shows the warnings of a full house, a wrong drop area and a wrong room, and switches the
// character's carry speed and animations. With a carry stack of more than one place (the debug
// menu's setting) several boxes are carried and previewed at once.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/geometry.h"
#include "engine/physics/collider.h"
#include "engine/reflect/reflect.h"
#include "engine/render/material.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "game/cargo/box_control_script.h"
#include "game/cargo/box_drop_zone.h"
#include "game/cargo/cargo_item.h"
#include "game/player/character_controller.h"
#include "idle/navigation/step_routine.h"
#include "idle/stacks/grid_item_stack.h"
#include "level/animation/animation_splitters.h"

class ItemDropZone;

class CharacterController::CarryManager {
public:
    /// The take timer's state; the timer image shows exactly while WaitingToTake.
    enum class EmptyHandState : int32_t { Idle = 0, WaitingToTake = 1, WarningFired = 2 };

    /// The queued action that takes one box out of its area with the take animation. The box
    /// is taken when the animation enters its second division; a prime box waits there for the
    /// advert popup. A box that is not taken in the end goes back to an area.
    class TakeBoxAction : public BaseNavigationCharacter::IAction {
    public:
        /// Readies the action for `box`, already removed from `area`; `waitForClaim` false takes
        /// a prime box without asking for an advert (the debug cycle).
        void Init(const engine::Ref<BoxControlScript>& box, CharacterController& chr,
                  const engine::Ref<BoxDropZone>& area, bool waitForClaim = true);

        void Activated(BaseNavigationCharacter& character) override;
        bool Update(BaseNavigationCharacter& character) override;
        /// Raises onBoxTake after a normal end; a box left untaken goes back (see ReturnBox).
        void Finished(BaseNavigationCharacter& character, FinishReason reason) override;

    private:
        bool UpdateClaim(CharacterController& chr);
        void TakeNow(CharacterController& chr);

        engine::Ref<BoxControlScript> _box;
        engine::Ref<CharacterController> _chr;
        engine::Ref<BoxDropZone> _area;
        AnimatorSplitter::Updater _progress;
        bool _waitingForClaim = false;
        bool _askForClaim = true;
        bool _taken = false;
    };

    /// Where boxes and furniture are held.
    engine::Ref<engine::Transform> carryParent;
    /// Radial fill shown while waiting to take a box.
    engine::Ref<engine::Image> timerImage;
    /// Seconds of standing still before a box is taken.
    float boxTakeDelay = 0.5f;
    /// Greatest distance from the character to a box it takes.
    float boxTakeRadius = 3.0f;
    AnimatorSplitter takeAnim;
    /// Animator state played when placing.
    int32_t dropAnim = 0;
    int32_t carryIdle = 0;
    int32_t carryWalk = 0;
    /// Speed factor while carrying.
    float carrySpeedRate = 1.0f;
    /// Several-box mode: the last opening finished.
    bool isOpeningSequenceFinished = true;
    /// Holds the carried boxes' items; its maxCount is the number of boxes carried at once.
    engine::Ref<GridItemStack> carryStack;
    /// Capture option: a transparent copy of the carried piece stands at its target.
    bool isGhostCpi = false;
    engine::Ref<engine::Material> transparentMat;
    /// Fall animation of the capture scripts.
    int32_t cpiFall = 0;
    /// The current transparent copy.
    engine::Ref<engine::GameObject> lastGhostItem;

    /// The box area the character stands in, or none.
    const engine::Ref<BoxDropZone>& CollidingDropZone() const { return _collidingDropZone; }
    /// The furniture piece in hand after opening, or none.
    const engine::Ref<CargoItem>& CurrentItem() const { return _currentItem; }
    /// The box in hand before opening, or none.
    const engine::Ref<BoxControlScript>& Box() const { return _box; }
    /// The box in hand has been opened.
    bool IsOpened() const { return _isOpened; }
    EmptyHandState State() const { return _emptyHandState; }
    /// Whether a piece is in hand or the carry stack holds an item.
    bool IsCarryingAnything() const;
    /// Whether the box in hand is a prime box.
    bool IsCarryingPrimeBox() const;
    /// Whether the carry stack has room for another box.
    bool CanCarryAnymore() const;
    int32_t CurrentBoxCount() const;
    const engine::Ref<engine::Transform>& GetCarryParent() const { return carryParent; }
    /// The several-box mode: the carry stack holds more than one box.
    bool IsMultipleBoxCarryMethod() const { return carryStack && carryStack->maxCount > 1; }
    /// Several-box mode: the furniture previews in hand.
    const std::vector<engine::Ref<CargoItem>>& MultipleCargoItems() const {
        return _multipleCargoItems;
    }

    /// Take timer idle; records the unloaded speeds (after the character set its own).
    void Initialize(CharacterController& chr);
    /// The frame step: the take timer, then the wrong-drop-area effect.
    void Update(CharacterController& chr);
    /// Box areas, the home area, drop areas and rooms; true when the contact was handled.
    bool OnTriggerEnter(CharacterController& chr, const engine::Ref<engine::Collider>& other);
    bool OnTriggerExit(CharacterController& chr, const engine::Ref<engine::Collider>& other);

    /// Carry animations and carry speed on, or the unloaded ones back.
    void SetMode(CharacterController& character, bool carry);
    /// Puts `box` in hand: its item onto the carry stack, carry mode on.
    void Take(CharacterController& chr, const engine::Ref<BoxControlScript>& box);
    /// Whether the character may start taking a box now.
    bool IsReadyToTakeBox(const CharacterController& chr) const;
    void SetState(EmptyHandState state);
    /// Shows the timer image exactly while WaitingToTake.
    void RefreshTimerEnabled();

    // ---- opening and placing ----

    /// Clears the piece in hand and leaves carry mode; answers the piece.
    engine::Ref<CargoItem> ReleaseItem(CharacterController& chr);
    /// Several-box mode: clears the piece and box in hand; carry mode stays while boxes remain.
    engine::Ref<CargoItem> ReleaseItemMultipleCarry(CharacterController& chr);
    /// Several-box mode: selects the piece the box in hand will become.
    void SetCargoItem(CharacterController& chr);
    /// Several-box mode: the last carried box becomes the box in hand.
    void SelectNewBox(CharacterController& chr);
    /// Recycles the box in hand and holds `item` instead.
    void ReplaceBoxWithItem(CharacterController& controller, const engine::Ref<CargoItem>& item,
                            const engine::Vector3& localScale, const engine::Pose& localPose);
    /// Parents `item` under carryParent with the given local scale and pose.
    void HoldItem(const engine::Ref<engine::Transform>& item, const engine::Vector3& localScale,
                  const engine::Pose& localPose);
    /// Several-box mode: drops the first preview and lowers the others by its height.
    void FinalizeMultipleBoxes();
    /// Raises the camera for `count` carried boxes; the house director does this while the
    /// level has one.
    void UpdateCameraPosition(CharacterController& controller, int32_t count);

    /// Opens the box in hand into the next piece of its type. A box that yields no piece goes
    /// back to the item pool and carry mode ends.
    engine::Coroutine OpenCargoBox(engine::Ref<CharacterController> chr);
    /// Several-box mode: previews every carried box's piece, stacked in hand.
    engine::Coroutine OpenMultipleBoxes(engine::Ref<CharacterController> chr);
    /// Places the piece in hand into `dropZone`'s slot; runs as the character's queued action.
    StepRoutine PlaceCargo(engine::Ref<CharacterController> chr,
                           engine::Ref<ItemDropZone> dropZone);
    /// The debug menu's automatic take-open cycle; `button` becomes interactable again when no
    /// room needs a box.
    engine::Coroutine SetNextItem(engine::Ref<CharacterController> chr,
                                  engine::Ref<engine::Button> button);

private:
    bool OnTriggerEnterCarrying(CharacterController& chr,
                                const engine::Ref<engine::Collider>& other);
    void UpdateTimer(CharacterController& chr);
    void StartPlacing(CharacterController& chr, const engine::Ref<ItemDropZone>& zone);
    void MakeGhost(CharacterController& chr, CargoType type);

    float _timerStartTime = 0.0f;
    EmptyHandState _emptyHandState = EmptyHandState::Idle;
    float _originalSpeed = 0.0f;
    float _originalTurnSpeed = 0.0f;
    engine::Ref<BoxDropZone> _collidingDropZone;
    engine::Ref<CargoItem> _currentItem;
    engine::Ref<BoxControlScript> _box;
    bool _isOpened = false;
    engine::Ref<BoxDropZone> _cargoZoneDebug;
    std::vector<engine::Ref<BoxControlScript>> _multipleBoxScripts;
    std::vector<engine::Ref<CargoItem>> _multipleCargoItems;
    engine::Ref<BoxControlScript> _lastHiddenBox;
    /// Several-box mode: the stand-in that names the piece selected for the box in hand.
    engine::Ref<CargoItem> _selection;

    REFLECT(CharacterController::CarryManager, carryParent, timerImage, boxTakeDelay, boxTakeRadius,
            takeAnim, dropAnim, carryIdle, carryWalk, carrySpeedRate, PRIVATE(_timerStartTime),
            PRIVATE(_emptyHandState), PRIVATE(_originalSpeed), PRIVATE(_originalTurnSpeed),
            isOpeningSequenceFinished, carryStack, isGhostCpi, transparentMat, cpiFall,
            lastGhostItem)
};
REFLECT_ENUM(CharacterController::CarryManager::EmptyHandState, Idle, WaitingToTake, WarningFired)
