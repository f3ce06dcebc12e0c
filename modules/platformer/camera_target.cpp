/*
 * Makes the object the level camera's target and, if asked, supplies a default record and jumps to
 * it.
 */
#include "modules/platformer/camera_target.h"

#include "level/runtime/game_setup.h"
#include "level/runtime/level.h"

REFLECT_DEFINE(Side2DCameraTarget)

void Side2DCameraTarget::Start(const BaseComponent::InitArgs& initData) {
    _camera = ACameraController::FindOrCreateForLevel<Platformer::Side2DCamera>(initData.player);
    if (!_camera) return;
    const engine::Ref<GameSetup> setup = initData.player->level->GameSetup();
    _camera->SetTarget(GetTransform());
    _camera->SetTargetSize(size);
    _camera->EnsureTrigger(setup->camera.layer);
    if (useSetupDefault && setup->camera.default2D) _camera->AddData(setup->camera.default2D, -1);
    // This comes last because the jump needs the target set above and does nothing without a
    // selected record.
    if (goTargetImmediate) _camera->GoTargetImmediate();
}
