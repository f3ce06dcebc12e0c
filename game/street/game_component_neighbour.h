// The neighbourhood street's root: it wires the player character, the on-screen joystick and the
// street camera, places the character in front of the house entered last, and opens a house's
// level when the character walks into a bought house.
#pragma once
#include <memory>

#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "level/components/camera_components.h"
#include "level/components/component_support.h"
#include "level/runtime/level_set.h"
#include "shell/controls/joystick.h"

class CharacterController;
template <class T>
class BaseLevelPlayer;

class GameComponentNeighbour : public ComponentDefinition<GameComponentNeighbour> {
public:
    /// The key of the root in the level player's extras.
    static constexpr const char* c_key = "ob_gcn_lvl";
    /// The progress key of the packed identifier of the house entered last.
    static constexpr const char* c_lastOpenedKey = "last_opened_level";
    /// The interstitial placement shown when a house opens.
    static constexpr const char* c_enterPlacement = "enter_home";
    /// How far in front of the camera the joystick's canvas is drawn.
    static constexpr float kControlsPlaneDistance = 5.0f;

    /// Output 0 leads to the component carrying the player character, output 1 to the street
    /// camera component.
    class Data : public LinkedComponent {
    public:
        float cameraOrthographicSize = 5.0f;
        /// The joystick template.
        engine::Ref<Joystick> controlRes;

        /// Registers the root and sets the street up at the first physics step.
        void Start(const InitArgs& initData) override;
        /// For the street's own character: saves `levelId` as the house entered last and opens
        /// that house's level with an interstitial. Nothing for another character.
        void CharacterTriesToEnterHome(ALevelSet::ID levelId,
                                       const engine::Ref<CharacterController>& character);
        /// Points the character's guide arrow, with the house text, at `target` until the
        /// character is within `stopDistance` of it; nothing before the set-up.
        void TakeCharacterToNextHouse(const engine::Vector3& target, float stopDistance);
        /// The saved house entered last; false when none was saved.
        [[nodiscard]] bool TryGetLastOpenedId(ALevelSet::ID& id) const;
        /// Saves `id` as the house entered last and asks for a save.
        void SaveLastOpenedID(ALevelSet::ID id);

        /// The street's character; none before the set-up.
        const engine::Ref<CharacterController>& Character() const { return _character; }
        /// The street camera; none before the set-up or when output 1 leads to no camera.
        const std::shared_ptr<BasicCameraComponent::Data>& Camera() const { return _camera; }
        /// The joystick instance; none before the set-up.
        const engine::Ref<Joystick>& Controls() const { return _controls; }

        LEVEL_COMPONENT(GameComponentNeighbour, BaseComponent, SERIALIZED(_connections),
                        cameraOrthographicSize, controlRes)

    private:
        void DelayedStart(bool complete, engine::Any data);
        void PlaceAtLastHouse();
        void UpdateCamera(bool teleport);
        void FrameUpdate(float elapsed, const engine::Any& data);

        engine::Ref<BaseLevelPlayer<void>> _player;
        engine::Ref<CharacterController> _character;
        std::shared_ptr<BasicCameraComponent::Data> _camera;
        engine::Ref<Joystick> _controls;
    };

    /// The street root of `player`; none when the level has none.
    static std::shared_ptr<Data> Get(const engine::Ref<LevelPlayer>& player);
};
