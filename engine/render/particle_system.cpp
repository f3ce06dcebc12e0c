/*
 * Simulates particles as ages and lifetimes only, with no positions. A tick in PostLateUpdate runs
 * Step on live systems with scaled frame time, and Simulate runs the same Step with a time chosen
 * by the caller. Play, Pause and Stop mainly set the state that Step reads, for one system or for
 * those found under its owner. Step ages and removes old particles before it emits new ones, so
 * expired particles free room under the maximum first.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/player_loop.h"
#include "engine/core/tick_list.h"
#include "engine/core/time.h"

REFLECT_DEFINE(engine::ParticleSystem::MainModule)
REFLECT_DEFINE(engine::ParticleSystem::EmissionModule)
REFLECT_DEFINE(engine::ParticleSystem)

namespace engine {

struct ParticleSystemSystem {
    static void Tick() {
        TickListOf<ParticleSystem>().ForEach([](ParticleSystem& ps) {
            // Systems stay listed from construction to destruction, so inactive ones have to be
            // skipped here.
            if (!ps.IsLive()) return;
            const float dt =
                ps._main.useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime();
            ps.Step(dt * ps._main.simulationSpeed);
        });
    }
};

ParticleSystem::ParticleSystem() {
    TickListOf<ParticleSystem>().Add(this, LoopPhase::PostLateUpdate, &ParticleSystemSystem::Tick);
}

ParticleSystem::~ParticleSystem() { TickListOf<ParticleSystem>().Remove(this); }

template <class F>
void ParticleSystem::ForSystems(bool withChildren, F&& f) {
    // Without an owner there is no hierarchy to search, so only this system is visited.
    if (!withChildren || !Owner()) {
        f(*this);
        return;
    }
    for (const auto& system : Owner()->GetComponentsInChildren<ParticleSystem>(true)) f(*system);
}

void ParticleSystem::PlaySelf() {
    // Resuming keeps the cycle time, remaining delay and owed fraction. Only a start from Stopped
    // resets them, and particles still alive from an earlier run are kept.
    if (_state == State::Paused) {
        _state = State::Playing;
        return;
    }
    if (_state == State::Playing) return;
    _state = State::Playing;
    _emitting = true;
    _time = 0.0f;
    _delayLeft = _main.startDelay > 0.0f ? _main.startDelay : 0.0f;
    _emissionDue = 0.0f;
}

void ParticleSystem::Play(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& ps) { ps.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior) {
    ForSystems(withChildren, [stopBehavior](ParticleSystem& ps) {
        ps._state = State::Stopped;
        ps._emitting = false;
        // Step still ages the particles of a stopped system, so those left here die at their
        // normal time.
        if (stopBehavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps._particles.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& ps) {
        if (ps._state == State::Playing) ps._state = State::Paused;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSystems(withChildren, [](ParticleSystem& ps) { ps._particles.clear(); });
}

void ParticleSystem::Emit(int32_t count) {
    for (int32_t i = 0; i < count; ++i) Spawn(0.0f);
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    ForSystems(withChildren, [t, restart](ParticleSystem& ps) {
        if (restart) {
            ps._particles.clear();
            // Stopped makes PlaySelf below reset the timers; a system left Paused would merely
            // resume.
            ps._state = State::Stopped;
        }
        if (ps._state != State::Playing) ps.PlaySelf();
        ps.Step(t * ps._main.simulationSpeed);
        // A non-looping system that ran out during the step is already Stopped and stays that way.
        if (ps._state == State::Playing) ps._state = State::Paused;
    });
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    const auto alive = [](const ParticleSystem& ps) {
        return ps.IsEmitting() || !ps._particles.empty();
    };
    if (!withChildren || !Owner()) return alive(*this);
    const auto systems = Owner()->GetComponentsInChildren<ParticleSystem>(true);
    return std::any_of(systems.begin(), systems.end(), [&](const auto& ps) { return alive(*ps); });
}

void ParticleSystem::EngineEnable() {
    if (_main.playOnAwake) PlaySelf();
}

void ParticleSystem::EngineDisable() {
    _state = State::Stopped;
    _emitting = false;
    _particles.clear();
}

// A positive age stands for a particle emitted earlier within the current step. One that would
// already have outlived its lifetime is not added, and a lifetime of 0 adds none.
void ParticleSystem::Spawn(float age) {
    if (static_cast<int32_t>(_particles.size()) >= _main.maxParticles) return;
    const float lifetime = _main.startLifetime;
    if (!(age < lifetime)) return;
    _particles.push_back({age, lifetime});
}

void ParticleSystem::Step(float dt) {
    // The negated comparison also turns away a NaN step.
    if (_state == State::Paused || !(dt > 0.0f)) return;
    for (Particle& p : _particles) p.age += dt;
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (_state == State::Playing && _emitting) {
        // [start, end) is the part of this step in which the system emits.
        float start = 0.0f;
        // The delay uses up the front of the step: with 0.3 s left and a step of 0.5 s, emission
        // covers only the last 0.2 s.
        if (_delayLeft > 0.0f) {
            start = std::min(_delayLeft, dt);
            _delayLeft -= start;
        }
        float end = dt;
        const float duration = _main.duration > 0.0f ? _main.duration : 0.0f;
        if (end > start) {
            if (_main.loop) {
                // Wraps within the cycle: at 4.9 of 5 s, 0.3 s of emission leaves the time at 0.2.
                _time = duration > 0.0f ? std::fmod(_time + (end - start), duration) : 0.0f;
            } else if (end - start >= duration - _time) {
                // Cuts emission off at the end of the duration: at 4.9 of 5 s, a 0.3 s window
                // shrinks to 0.1 s.
                end = start + std::max(duration - _time, 0.0f);
                _time = duration;
                _emitting = false;
            } else {
                _time += end - start;
            }
            const float rate = _emission.rateOverTime;
            if (_emission.enabled && rate > 0.0f && end > start) {
                // Particle j falls where the running total reaches j. At 10 per second with 0.5
                // owed, a 0.25 s step makes 3 due, emitted at 0.05, 0.15 and 0.25 s, so their ages
                // are 0.2, 0.1 and 0.
                const double due =
                    static_cast<double>(_emissionDue) + static_cast<double>(rate) * (end - start);
                const double whole = std::floor(due);
                // Only the youngest ones can fit below the maximum.
                const double room =
                    static_cast<double>(std::max(_main.maxParticles - ParticleCount(), 0));
                // With 3 due and room for 1, the loop starts at j = 3. Skipped particles are not
                // owed later, since only the fraction carries over.
                for (double j = std::max(1.0, whole - room + 1.0); j <= whole; j += 1.0) {
                    const double emittedAt = start + (j - _emissionDue) / rate;
                    Spawn(static_cast<float>(dt - emittedAt));
                }
                _emissionDue = static_cast<float>(due - whole);
            }
        }
    }
    // Checked after emission, so particles spawned in the final step keep the system playing until
    // they die.
    if (_state == State::Playing && !_emitting && _particles.empty()) _state = State::Stopped;
}

}  // namespace engine
