// A shake of the level's side camera: started through an input, it moves and turns the camera
// under its rig for a set time, scaled by a curve over its progress.
#pragma once
#include <cstdint>

#include "engine/math/vector.h"
#include "level/animation/curve.h"
#include "level/runtime/base_component.h"
#include "modules/platformer/camera2d.h"

class Camera2DShake : public ComponentDefinition<Camera2DShake> {
public:
    class Data : public BaseComponent, public Platformer::Side2DCamera::Modifier {
    public:
        /// Oscillations per second.
        float frequency = 8.0f;
        engine::Vector3 amplitude{1.0f, 0.0f, 0.0f};
        /// Degrees.
        engine::Vector3 rotationalAmplitude;
        /// The amplitude's factor over the shake's progress (0 to 1).
        Curve amplitudeOverTime = Curve::New();
        /// Seconds of game time.
        float time = 0.0f;

        void Start(const InitArgs& initData) override;
        /// The shake leaves the camera.
        void End() override;
        /// 1 stops the shake; any other input starts it again from its beginning. Answers none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        /// Adds the shake's offset and turn; once its time has passed (at once for a shake
        /// without time) it leaves the camera instead.
        void UpdatePosition(Platformer::Side2DCamera::UpdateArgs& args,
                            Platformer::Side2DCamera::UpdateData& data) override;
        /// Whether the shake is on the camera's list.
        bool IsShaking();

        LEVEL_COMPONENT(Camera2DShake, BaseComponent, frequency, amplitude, rotationalAmplitude,
                        amplitudeOverTime, time)

    private:
        std::shared_ptr<Platformer::Side2DCamera::Modifier> Self();
        /// The level's camera when one was made; none otherwise (none is made here).
        engine::Ref<Platformer::Side2DCamera> StoredCamera() const;
        void Leave();

        engine::Ref<LevelPlayer> _player;
        float _startTime = 0.0f;
    };
};
