/*
 * Shakes the level's side camera by putting the component on the camera's own modifier list. An
 * input adds it and notes the start time; from then on UpdatePosition adds a sine wave to the
 * frame's effect offset and rotation, until the time runs out, input 1 arrives or the component
 * ends.
 */
#include "modules/platformer/camera_shake.h"

#include "engine/core/time.h"
#include "engine/math/mathf.h"

LEVEL_COMPONENT_DEFINE(Camera2DShake)

using engine::Mathf;

void Camera2DShake::Data::Start(const InitArgs& initData) {
    _player = initData.player;
    amplitudeOverTime.EnsureInit();
}

void Camera2DShake::Data::End() { Leave(); }

std::shared_ptr<Platformer::Side2DCamera::Modifier> Camera2DShake::Data::Self() {
    // The cast goes to Data first because Modifier is a separate base of it; the return then
    // converts to that base.
    return std::static_pointer_cast<Data>(shared_from_this());
}

engine::Ref<Platformer::Side2DCamera> Camera2DShake::Data::StoredCamera() const {
    engine::Ref<Platformer::Side2DCamera> camera;
    if (_player)
        (void)_player->TryGetExtra(engine::Any(&engine::TypeOf<Platformer::Side2DCamera>()),
                                   camera);
    return camera;
}

void Camera2DShake::Data::Leave() {
    if (const engine::Ref<Platformer::Side2DCamera> camera = StoredCamera())
        (void)camera->Modifiers().Remove(Self());
}

bool Camera2DShake::Data::IsShaking() {
    const engine::Ref<Platformer::Side2DCamera> camera = StoredCamera();
    return camera && camera->Modifiers().Contains(Self());
}

engine::Any Camera2DShake::Data::HandleInput(ILogicComponent* sender, int32_t index,
                                             const engine::Any& input) {
    if (index == 1) {
        Leave();
        return {};
    }
    if (!_player) return {};
    const engine::Ref<Platformer::Side2DCamera> camera =
        ACameraController::FindOrCreateForLevel<Platformer::Side2DCamera>(_player);
    if (!camera) return {};
    (void)camera->Modifiers().Add(Self());
    // A shake already listed is not added twice, so starting it again only resets its clock.
    _startTime = engine::Time::TimeSeconds();
    return {};
}

void Camera2DShake::Data::UpdatePosition(Platformer::Side2DCamera::UpdateArgs& args,
                                         Platformer::Side2DCamera::UpdateData& data) {
    const float t = engine::Time::TimeSeconds() - _startTime;
    // Testing the duration first also keeps the division by time below from meeting zero.
    if (!(time > 0.0f) || t > time) {
        Leave();
        return;
    }
    // At frequency 8 the sine first peaks after 1/32 second.
    const float a =
        amplitudeOverTime.Evaluate(t / time) * Mathf::Sin(t * frequency * 2.0f * Mathf::PI);
    data.effectOffset += amplitude * a;
    data.effectEulerRotation += rotationalAmplitude * a;
}
