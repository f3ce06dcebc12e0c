// ParticleSystem: the state and the particle count of an emitter, simulated simply: particles are
// emitted at the emission rate while the system emits and live for the start lifetime. A system
// plays for its duration (again and again when it loops), starting after its start delay; one
// that does not loop stops emitting at the end of its duration and stops once its last particle
// has died. Simulated each frame after LateUpdate on scaled frame time (unscaled when the main
// module says so) times the simulation speed, while its object is active. Nothing is drawn.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/reflect/reflect.h"

namespace engine {

enum class ParticleSystemStopBehavior {
    /// Stops emitting and removes every particle.
    StopEmittingAndClear = 0,
    /// Stops emitting; live particles run out their lives.
    StopEmitting = 1,
};

class ParticleSystem : public Component {
public:
    struct MainModule {
        /// Seconds of one cycle of emission.
        float duration = 5.0f;
        bool loop = true;
        /// Seconds between Play and the first emission.
        float startDelay = 0.0f;
        /// Seconds each particle lives.
        float startLifetime = 5.0f;
        float startSpeed = 5.0f;
        float startSize = 1.0f;
        Color startColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
        /// Scales the system's time.
        float simulationSpeed = 1.0f;
        /// Whether the system plays each time its object becomes active.
        bool playOnAwake = true;
        /// Particles beyond this count are not emitted.
        int32_t maxParticles = 1000;
        bool useUnscaledTime = false;

        REFLECT_STRUCT(MainModule, duration, loop, startDelay, startLifetime, startSpeed, startSize,
                       startColor, simulationSpeed, playOnAwake, maxParticles, useUnscaledTime)
    };
    struct EmissionModule {
        bool enabled = true;
        /// Particles per second while the system emits.
        float rateOverTime = 10.0f;

        REFLECT_STRUCT(EmissionModule, enabled, rateOverTime)
    };

    ParticleSystem();
    ~ParticleSystem() override;

    MainModule& Main() { return _main; }
    const MainModule& Main() const { return _main; }
    EmissionModule& Emission() { return _emission; }
    const EmissionModule& Emission() const { return _emission; }

    /// Starts the system from the start of its duration, or resumes a paused one; nothing for a
    /// playing one. With `withChildren`, the particle systems below it do the same.
    void Play(bool withChildren = true);
    /// Stops emitting, and with StopEmittingAndClear removes the particles.
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior stopBehavior = ParticleSystemStopBehavior::StopEmitting);
    /// Holds the system and its particles where they are until Play.
    void Pause(bool withChildren = true);
    /// Removes every particle; the play state stays.
    void Clear(bool withChildren = true);
    /// Emits `count` particles now (within the maximum), whatever the play state.
    void Emit(int32_t count);
    /// Runs the system forward by `t` seconds at once (from the start when `restart`, as if it
    /// had just been played), then pauses it.
    void Simulate(float t, bool withChildren = true, bool restart = true);

    bool IsPlaying() const { return _state == State::Playing; }
    bool IsPaused() const { return _state == State::Paused; }
    /// Neither playing nor paused (live particles may still be running out).
    bool IsStopped() const { return _state == State::Stopped; }
    bool IsEmitting() const { return _state == State::Playing && _emitting; }
    /// Whether the system has particles or will emit more (with `withChildren`, or any below it).
    bool IsAlive(bool withChildren = true) const;
    int32_t ParticleCount() const { return static_cast<int32_t>(_particles.size()); }
    /// Seconds into the current cycle.
    float Time() const { return _time; }

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend struct ParticleSystemSystem;
    enum class State { Stopped, Playing, Paused };
    struct Particle {
        float age;
        float lifetime;
    };
    template <class F>
    void ForSystems(bool withChildren, F&& f);
    void PlaySelf();
    /// Advances particles and emission by `dt` seconds of system time.
    void Step(float dt);
    void Spawn(float age);

    MainModule _main;
    EmissionModule _emission;
    std::vector<Particle> _particles;
    State _state = State::Stopped;
    bool _emitting = false;
    float _time = 0.0f;
    float _delayLeft = 0.0f;
    float _emissionDue = 0.0f;  // the fraction of a particle owed by the emission rate

    REFLECT_DERIVED(ParticleSystem, Component, SERIALIZED(_main), SERIALIZED(_emission))
};

}  // namespace engine
