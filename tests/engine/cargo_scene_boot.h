// Test support: the cargo game booted from one of its scenes on a fresh persistent data folder,
// frames of 0.05 s, until its screen flow rests with a level open; the level's player walked on
// the ground by the test's own steering, and the drop zone that takes a piece.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/files/temporary_folder.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/render/camera.h"
#include "game/cargo/cargo_item.h"
#include "game/context/cargo_game_context.h"
#include "game/director/game_component_idle_shopping.h"
#include "game/dropzones/drop_zone_component.h"
#include "game/player/character_controller.h"
#include "level/components/camera_components.h"
#include "shell/flow/menu_manager.h"

namespace testing_support {

class CargoSceneTest : public ::testing::Test {
protected:
    /// Keeps the game's data in a fresh folder under /tmp named after `folder`.
    explicit CargoSceneTest(const std::string& folder) : _folder{"/tmp", folder} { Restart(); }

    /// A fresh engine on the same data folder, reading the game's content.
    void Restart() {
        _world.reset();
        _world.emplace(0.05f, 0.05f);
        engine::AssetDatabase::SetContentRoot(GAME_CONTENT);
    }
    /// Loads `scene` and keeps its one cargo game context, not yet active.
    void LoadContext(const std::string& scene) {
        engine::SceneLoader::LoadScene(scene);
        const auto contexts = engine::Object::FindObjectsOfType<CargoGameContext>();
        ASSERT_EQ(contexts.size(), 1u);
        context = contexts.front();
    }
    /// Activates the context, runs frames (at most 200) until its screen flow rests with a
    /// level open and keeps that level's player, then runs ten frames more.
    void OpenLevel() {
        context->GetGameObject()->SetActive(true);
        engine::Ref<VarivAdovovOzozu::UI::MenuManager> flow;
        for (int frame = 0; frame < 200; ++frame) {
            _world->Step();
            flow = context->MenuManager();
            if (flow && !flow->IsBusy() && flow->CurrentPlayer()) break;
        }
        ASSERT_TRUE(flow && flow->CurrentPlayer());
        player = flow->CurrentPlayer();
        _world->Step(10);
    }

    /// Steers the player towards the world direction `direction` (zero stops it).
    virtual void Steer(const engine::Vector3& direction) = 0;
    /// Sets the joystick of the house director `director` so that the player heads along the
    /// world direction `direction` as seen by the house camera, as a person would steer.
    static void SteerByJoystick(const GameComponentIdleShopping::Data& director,
                                const engine::Vector3& direction) {
        const auto& camera = director.Camera();
        const auto view = camera && camera->CameraToUpdate()
                              ? camera->CameraToUpdate()->GetTransform()
                              : engine::Ref<engine::Transform>();
        const engine::Quaternion flat = ACameraComponentData::FlattenRotation(
            view ? view->Rotation() : engine::Quaternion::Identity);
        const engine::Vector3 local = engine::Quaternion::Inverse(flat) * direction;
        director.Controls()->SetAxis(engine::Vector2(local.x, local.z));
    }
    /// Steers `chr` towards `target` on the ground plane until it is within `near` or `done`
    /// holds (at most `seconds`), then stops it; whether it got there.
    bool WalkOnGround(const engine::Vector3& target, float near, float seconds,
                      const std::function<bool()>& done) {
        for (float t = 0; t < seconds; t += _world->FrameTime()) {
            engine::Vector3 delta = target - chr->GetTransform()->Position();
            delta.y = 0;
            if (delta.Magnitude() < near || (done && done())) {
                Steer({});
                _world->Step();
                return true;
            }
            Steer(delta.Normalized());
            _world->Step();
        }
        Steer({});
        return false;
    }
    /// The drop zone among the level's that takes `item`, or none.
    std::shared_ptr<DropZoneComponent::Data> Accepting(const engine::Ref<CargoItem>& item) const {
        for (const auto& entry : *player->RootComponents) {
            const auto zone = std::dynamic_pointer_cast<DropZoneComponent::Data>(entry.value);
            if (zone && zone->CanTakeCargo(item)) return zone;
        }
        return nullptr;
    }

    engine::TemporaryPersistentFolder _folder;
    engine::LogCapture _log;
    std::optional<engine::TestWorld> _world;
    engine::Ref<CargoGameContext> context;
    engine::Ref<BaseLevelPlayer<>> player;
    engine::Ref<CharacterController> chr;
};

}  // namespace testing_support
