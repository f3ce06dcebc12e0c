// The guests of a house. GuestSpawnerComponent places one guest: it shows up at the level's
// waiting point once enough furniture is placed, walks to the home entry when the count it waits
// for is reached, is welcomed by the empty-handed player entering the home area and from then on
// lives in its room, offering interactions whose level grows with the premium choices. Its
// progress is saved. GuestManagerComponent coordinates the guests of a level, counts the placed
// furniture for them and owns the interaction camera: while an interaction runs, one of its
// cameras frames the pair and the main camera zooms in.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/math/geometry.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/reflect.h"
#include "engine/render/camera.h"
#include "game/guests/guest_ai.h"
#include "game/guests/guest_waiting_point.h"
#include "game/party/party_guests.h"
#include "game/rooms/room_spawner_component.h"
#include "level/components/camera_components.h"
#include "level/components/component_support.h"

class CargoTracker;
class CharacterController;
class RoomScript;

class GuestManagerComponent : public ComponentDefinition<GuestManagerComponent> {
public:
    /// The level-player extra of the manager.
    static constexpr const char* c_key = "obGstMngr";

    class Data;
    class CameraManager;
    class CameraOrthagonalSizeExtension;

    /// The level's manager; none when the level has none.
    static std::shared_ptr<Data> Get(const engine::Ref<LevelPlayer>& player);
};

class GuestSpawnerComponent : public ComponentDefinition<GuestSpawnerComponent> {
public:
    class Data : public BaseComponent, public IRotationOwner, public IPartyGuest {
    public:
        enum class State : int32_t {
            NotEntered = 0,
            /// At the waiting point.
            WaitingForCargoCount = 1,
            /// At the home entry.
            WaitingToEnter = 2,
            Entered = 3,
        };

        /// A moment of the house's progress: the placed furniture.
        struct ActionTime {
            int32_t cargoCount = 0;

            REFLECT_STRUCT(GuestSpawnerComponent::Data::ActionTime, cargoCount)
        };

        /// The highest interaction level allowed from a placed-furniture count on.
        struct ActionEntry {
            ActionTime time;
            int32_t actionLevel = 0;

            REFLECT_STRUCT(GuestSpawnerComponent::Data::ActionEntry, time, actionLevel)
        };

        /// An int of the progress store under a fixed key.
        class SavedValue {
        public:
            SavedValue() = default;
            /// Reads the int under `saveKey` of `player`'s progress (0 when absent).
            SavedValue(const LevelPlayer& player, std::string saveKey);
            int32_t Value() const { return _value; }
            const std::string& SaveKey() const { return _saveKey; }
            /// Stores `value` and asks for a save.
            void SetValue(const LevelPlayer& player, int32_t value);

        private:
            std::string _saveKey;
            int32_t _value = 0;
        };

        /// The room the guest lives in.
        class RoomManager {
        public:
            /// None when the guest's place lies in no room.
            std::shared_ptr<RoomSpawnerComponent::Data> _room;

            /// Whether the guest has no room or its room is unlocked.
            bool IsFree() const;
            /// The guest's place with `rotation` while free, else the room's money stack with
            /// the room's rotation.
            engine::Pose GetWaitingPos(const Data& spawner) const;
        };

        /// Facing of the guest in its room.
        engine::Quaternion rotation = engine::Quaternion::Identity;
        /// Who the guest is.
        engine::Ref<GuestInteractions> guestRes;
        /// Placed furniture at which the guest shows up at the waiting point.
        ActionTime firstAppearTime;
        /// Placed furniture at which it walks to the home entry.
        ActionTime enterTime;
        /// Ascending: from each count on, the highest interaction level allowed.
        engine::Array<ActionEntry> actionUnclockTimes = nullptr;
        /// The guest character; none before the start or when the guest is skipped.
        engine::Ref<GuestAI> Guest;

        engine::Quaternion Rotation() const override { return rotation; }
        void SetRotation(const engine::Quaternion& value) override { rotation = value; }

        // The guest at the house's party.
        engine::Ref<BaseNavigationCharacter> PartyCharacter() const override;
        int32_t PartyAnimation() const override;
        int32_t AfterPartyAnimation() const override;
        void SetHeaderEnabled(bool enabled) override;
        void SetInteractionsEnabled(bool enabled) override;
        /// The guest template's transform; none without one.
        engine::Ref<engine::Transform> PrefabReference() const override;

        /// Reads the saved state and interaction progress, makes the inactive guest with its
        /// data and registers with the manager. A level without a guest manager, or a spawner
        /// without a guest, is logged and skipped.
        void Start(const InitArgs& initData) override;
        /// The furniture counts are known: finds the room, restores the guest at the pose of
        /// its saved state and applies `placed`.
        void GameStarted(CargoTracker& tracker, int32_t placed);
        /// Moves the guest on when `placed` allows it (see State).
        void PlacedCargoCountChanged(int32_t placed);
        /// The player welcomes a guest at the home entry: its entering interaction starts and
        /// it counts as entered. False, changing nothing, in another state.
        [[nodiscard]] bool HandleWelcomeToHome(const engine::Ref<CharacterController>& character);
        /// Sends an entered guest to its room and offers the level that the placed furniture
        /// and its room allow.
        void UpdateCargoCountForActions() override;
        /// An interaction ended: a premium one raises the saved level; both count as done.
        void OnInteractionDone(int32_t level, bool premium);
        /// A room was unlocked: an entered guest updates its offer.
        void RoomUnlocked(engine::Ref<RoomScript> room);

        State CurrentState() const { return static_cast<State>(_state.Value()); }
        /// Sets and saves the state.
        void SetCurrentState(State state);
        /// The saved interaction level.
        int32_t InteractionLevel() const;
        /// The number of interactions done.
        int32_t DoneInteractionCount() const;
        int32_t CurrentCargoCount() const { return _currentCargoCount; }
        const std::shared_ptr<RoomSpawnerComponent::Data>& Room() const {
            return _roomManager._room;
        }
        const SavedValue& SavedState() const { return _state; }
        const SavedValue& SavedInteraction() const { return _interactionLevel; }

        LEVEL_COMPONENT(GuestSpawnerComponent, BaseComponent, rotation, guestRes, firstAppearTime,
                        enterTime, actionUnclockTimes, NONSERIALIZED(Guest))

    private:
        void OnEnterInteractionDone(BaseNavigationCharacter& guest);
        void SpawnAtWaitingPoint();
        /// Puts the guest at `pose`: at once (or off the mesh) by its local pose, else walking.
        void MoveTo(const engine::Pose& pose, bool immediate);
        void Activate();

        std::shared_ptr<GuestManagerComponent::Data> Manager() const { return _manager.lock(); }

        std::weak_ptr<GuestManagerComponent::Data> _manager;
        engine::Ref<LevelPlayer> _player;
        SavedValue _interactionLevel;
        SavedValue _state;
        int32_t _currentCargoCount = 0;
        RoomManager _roomManager;
        engine::Ref<RoomScript> _subscribedRoom;
    };
};

/// The interaction camera: one of the manager's cameras frames the pair, the main camera zooms.
class GuestManagerComponent::CameraManager {
public:
    /// Share of the main camera's default size while an interaction runs.
    float zoomAmount = 0.7f;
    /// The zoom's approach per frame at 60 frames per second.
    float zoomLerpAmount = 0.07f;

    /// Takes the cameras and the main camera's size extension.
    void Initialize(std::vector<std::shared_ptr<BasicCameraComponent::Data>> cameras,
                    engine::Ref<CameraOrthagonalSizeExtension> extension);
    /// Frames `pose` with a camera picked at random and zooms to `overrideZoomAmount` (0: to
    /// `zoomAmount`). Without cameras it only zooms.
    void Activate(const engine::Ref<LevelPlayer>& player, const engine::Pose& pose,
                  float overrideZoomAmount);
    /// Releases the camera and the zoom; nothing when no camera is selected.
    void Deactivate();

    const std::vector<std::shared_ptr<BasicCameraComponent::Data>>& Cameras() const {
        return _cameras;
    }
    int32_t SelectedIndex() const { return _selectedIndex; }
    const engine::Ref<CameraOrthagonalSizeExtension>& Extension() const { return _ext; }
    bool IsActive() const { return _active; }

    REFLECT(GuestManagerComponent::CameraManager, zoomAmount, zoomLerpAmount)

private:
    engine::Ref<CameraOrthagonalSizeExtension> _ext;
    std::vector<std::shared_ptr<BasicCameraComponent::Data>> _cameras;
    int32_t _selectedIndex = -1;
    bool _active = false;
};

/// Eases a camera's orthographic size toward a share of its default size.
class GuestManagerComponent::CameraOrthagonalSizeExtension : public engine::Behaviour {
public:
    /// The share of the default size aimed at.
    float TargetRatio = 1.0f;
    /// The share of the remaining distance covered per frame at 60 frames per second.
    float TargetRatioLerp = 1.0f;

    /// The extension of `camera`, added (recording the camera's size as the default) on first
    /// use, else restoring the camera to its default; it serves `player`, aiming at ratio 1.
    static engine::Ref<CameraOrthagonalSizeExtension> Get(
        const engine::Ref<LevelPlayer>& player, const engine::Ref<engine::Camera>& camera);
    float DefaultSize() const { return _defaultSize; }

    /// Eases the size while the player lives; once it is gone, restores the default at once.
    void Update() override;

private:
    float _defaultSize = 0.0f;
    engine::Ref<LevelPlayer> _player;
    engine::Ref<engine::Camera> _cam;
    bool _serving = false;

    REFLECT_DERIVED(GuestManagerComponent::CameraOrthagonalSizeExtension, engine::Behaviour,
                    TargetRatio, TargetRatioLerp, SERIALIZED(_defaultSize), PRIVATE(_player),
                    PRIVATE(_cam))
};

class GuestManagerComponent::Data : public LinkedComponent, public IPartyGuestManager {
public:
    using GuestEntered = engine::Action<std::shared_ptr<GuestSpawnerComponent::Data>>;

    /// The guest character template.
    engine::Ref<GuestAI> aiRes;
    std::shared_ptr<CameraManager> cameraManager = std::make_shared<CameraManager>();
    /// Raised with a guest when the player welcomed it.
    GuestEntered onGuestEntered;

    /// Keeps the level player, registers in its extras and starts an empty guest list.
    void Load(const LevelPlayer::LoadArgs& loadArgs) override;
    /// Schedules the delayed start: the cameras, the player's home-area event and the
    /// furniture counts.
    void Start(const InitArgs& initData) override;

    /// Appends a guest; the spawners' start.
    void Register(const std::shared_ptr<GuestSpawnerComponent::Data>& guest);
    /// The guests in registration order.
    const std::vector<std::shared_ptr<GuestSpawnerComponent::Data>>& Guests() const {
        return _guests;
    }
    /// Guests that entered.
    int32_t InvitedGuestCount() const override;

    // The guests at the house's party.
    int32_t GuestCount() const override { return static_cast<int32_t>(_guests.size()); }
    std::shared_ptr<IPartyGuest> PartyGuest(int32_t index) const override;
    IPartyGuestManager::GuestEntered& OnPartyGuestEntered() override { return _partyGuestEntered; }
    void ActivateInteractionCamera(const engine::Pose& pose, float zoom) override;
    void DeactivateInteractionCamera() override;
    /// No guest stands at the waiting point.
    bool IsWaitingAreaAvailable() const;
    /// The first guest at the home entry.
    [[nodiscard]] bool TryGetGuestAtHomeEntry(
        std::shared_ptr<GuestSpawnerComponent::Data>& guest) const;
    /// The player entered the home area: empty-handed, it welcomes the first guest at the
    /// home entry.
    void CharacterEnteredHomeArea(engine::Ref<CharacterController> character);
    /// The level's first waiting point; none without one.
    engine::Ref<::GuestWaitingPoint> GuestWaitingPoint() const;
    /// The home-entry pose of the level's first waiting point.
    engine::Pose HomeEnterPose() const;
    /// A guest interaction started or ended at `position`.
    void InteractionStatusChanged(engine::Vector3 position, bool active);
    const engine::Ref<BaseLevelPlayer<>>& Player() const { return _player; }
    /// Whether the furniture counts reached the guests.
    bool IsInitialized() const { return _initialized; }

    LEVEL_COMPONENT(GuestManagerComponent, BaseComponent, SERIALIZED(_connections), aiRes,
                    cameraManager)

private:
    void DelayedStart(bool complete, engine::Any data);
    void Initialize(CargoTracker* tracker);
    void CargoCountsChanged(CargoTracker* tracker);
    static int32_t PlacedCount(const CargoTracker& tracker);

    std::vector<std::shared_ptr<GuestSpawnerComponent::Data>> _guests;
    engine::Ref<BaseLevelPlayer<>> _player;
    std::shared_ptr<GuestWaitingPointComponent::Manager> _waitingPointManager;
    std::shared_ptr<CargoTracker> _tracker;
    bool _initialized = false;
    int32_t _key = 0;
    IPartyGuestManager::GuestEntered _partyGuestEntered;
};
