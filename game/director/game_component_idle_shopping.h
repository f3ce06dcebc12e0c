// GameComponentIdleShopping: the director of a house level. It finds the player character
// (output 0) and the house camera (output 1), gives the player the on-screen joystick, makes the
// player's wallet the level's main wallet, starts the camera and first-play tutorials, the
// analytics of opened and placed furniture and the level telemetry, and starts the registered
// house tutorials. When the normal furniture of the house is placed it points the player to the
// exit zone and reports success; the exit zone opens the neighbourhood street.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"
#include "level/components/camera_components.h"
#include "level/components/component_support.h"
#include "shell/context/base_level_player.h"
#include "shell/controls/joystick.h"
#include "shell/economy/item_cluster.h"

class AGameContext;
class CharacterController;
class TelemetryModule;

/// Camera settings for promotional capture; the game does not read them.
struct CpiCameraSettings {
    float orthographicSize = 9.0f;
    float waitTime = 2.0f;

    REFLECT_STRUCT(CpiCameraSettings, orthographicSize, waitTime)
};

class GameComponentIdleShopping : public ComponentDefinition<GameComponentIdleShopping> {
public:
    /// The level-player extra of the running director.
    static constexpr const char* c_key = "ob_gc_lvl";
    /// Advert placement shown when the player leaves the house.
    static constexpr const char* c_exitPlacement = "exit_home";

    class Data : public LinkedComponent {
    public:
        /// A house tutorial started with the player character once it is known.
        class ITutorial {
        public:
            virtual ~ITutorial() = default;
            virtual void GameStarted(const engine::Ref<CharacterController>& mainCharacter) = 0;
        };
        class CargoEventHandler;
        class CameraAndControlsManager;
        struct CameraStabilizationTracked;
        /// The once-ever hints already shown, saved as an integer.
        enum class TutorialType : int32_t { None = 0, ItemTaken = 2, RightRoomEntered = 4 };

        /// Orthographic size the house camera is given.
        static constexpr float c_cameraSize = 9.0f;
        /// Plane distance of the joystick's canvas.
        static constexpr float c_controlsPlaneDistance = 5.0f;

        /// Setting of an editor-only money shortcut; the game does not read it.
        ItemCluster editor_addMoneyAmount;
        float editor_addMoneyTime = 3.0f;
        /// Pet templates for SpawnPet.
        engine::Array<engine::Ref<engine::Transform>> catPrefabs = nullptr;
        engine::Array<engine::Ref<engine::Transform>> dogPrefabs = nullptr;
        engine::Array<CpiCameraSettings> cpiCameraSettings = nullptr;
        /// The on-screen joystick to instantiate; none leaves the player without controls.
        engine::Ref<Joystick> controlRes;
        /// Camera lift per carried box while several boxes are carried.
        float offsetMultiplication = 0.5f;

        Data();
        ~Data() override;

        /// Registers under "ob_gc_lvl", binds the telemetry to the level without automatic
        /// events, makes the camera and controls manager and schedules the delayed start at the
        /// next physics step.
        void Start(const InitArgs& initData) override;

        /// The player character; none before the delayed start.
        const engine::Ref<CharacterController>& GetController() const {
            return _characterController;
        }
        /// Whether the first-play arrow tutorial is over or was skipped in this visit.
        bool IsArrowTutorialFinished() const;
        /// Starts `tutorial` at once when the character is known, else at the delayed start.
        void RegisterTutorial(const std::shared_ptr<ITutorial>& tutorial);
        /// For the director's own character: asks the screen flow to open the street (the
        /// context's start-level override) and, when the flow accepted, shows the exit advert.
        /// False, with nothing asked, for another character, without a flow or when the
        /// catalogue holds no such level.
        [[nodiscard]] bool CharacterIsOnExit(const engine::Ref<CharacterController>& c);
        /// The end of the normal furniture: the guide arrow points at the exit zone and level
        /// success is reported (again on every call).
        void AllBasicCargosPlaced();
        /// Lifts the camera for `cargoItemCount` carried boxes.
        void SetCameraOffset(int32_t cargoItemCount);
        /// Debug: `number` random pets of the kind at the character's position.
        void SpawnPet(int32_t number, bool isCat);

        const std::shared_ptr<BasicCameraComponent::Data>& Camera() const { return _camera; }
        const engine::Ref<Joystick>& Controls() const { return _controls; }
        const engine::Ref<BaseLevelPlayer<>>& Player() const { return _player; }
        const std::shared_ptr<TelemetryModule>& Telemetry() const { return _telemetryModule; }
        const std::shared_ptr<CameraAndControlsManager>& CameraAndControls() const {
            return _cameraAndControlsManager;
        }
        const std::shared_ptr<CargoEventHandler>& CargoEvents() const { return _cargoEvents; }
        int32_t TutorialCount() const { return static_cast<int32_t>(_tutorials.size()); }

        LEVEL_COMPONENT(GameComponentIdleShopping, BaseComponent, editor_addMoneyAmount,
                        editor_addMoneyTime, catPrefabs, dogPrefabs, cpiCameraSettings, controlRes,
                        offsetMultiplication, SERIALIZED(_connections))

    private:
        void DelayedStart(bool complete, engine::Any data);
        void TakeCharacter();
        void TakeCamera();
        void MakeControls();

        engine::Ref<BaseLevelPlayer<>> _player;
        std::shared_ptr<TelemetryModule> _telemetryModule;
        std::shared_ptr<BasicCameraComponent::Data> _camera;
        engine::Ref<Joystick> _controls;
        engine::Ref<CharacterController> _characterController;
        std::shared_ptr<CameraAndControlsManager> _cameraAndControlsManager;
        std::shared_ptr<CargoEventHandler> _cargoEvents;
        std::vector<std::shared_ptr<ITutorial>> _tutorials;
        int32_t _startKey = 0;
    };

    /// The level's director; none when the level has none (the street).
    static std::shared_ptr<Data> Get(const engine::Ref<LevelPlayer>& player);
};

/// Counts the furniture placed over every house and run and reports opened and placed furniture.
class GameComponentIdleShopping::Data::CargoEventHandler {
public:
    /// The lifetime count of placed furniture.
    static constexpr const char* c_countKey = "plcdCrgCnt";

    /// Reads the saved count of `context`'s progress.
    CargoEventHandler(const engine::Ref<AGameContext>& context,
                      const engine::Ref<CharacterController>& character);
    /// Reports the opened box with the number its item will have when placed.
    void CharacterBoxOpened(engine::Ref<CharacterController> character);
    /// Counts, reports and saves the placement and fires its attribution milestone.
    void CharacterPlacedItem(engine::Ref<CharacterController> character);
    int32_t Count() const { return _count; }

private:
    engine::Ref<AGameContext> _context;
    int32_t _count = 0;
};
