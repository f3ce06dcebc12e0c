// Particle and trail effect items.
#pragma once
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "foundation/pools/reusable_item.h"

/// Plays its particle systems, each by itself (not the systems below it), in array order.
class ParticleEffect : public AReusableItem {
public:
    engine::Array<engine::Ref<engine::ParticleSystem>> effects;

    /// Each system stops emitting; live particles run out.
    void Stop() override;
    /// Each system stops and loses its particles.
    void StopImmediately() override;
    /// Any system is playing.
    bool IsActive() const override;

protected:
    void OnPlay() override;

    REFLECT_DERIVED(ParticleEffect, AReusableItem, effects)
};

/// A trail that emits while the item plays.
class TrailEffect : public AReusableItem {
public:
    engine::Ref<engine::TrailRenderer> trail;

    void Awake() override;
    void Stop() override;
    /// Stops emitting and clears the trail's points.
    void StopImmediately() override;
    /// The trail renderer is visible.
    bool IsActive() const override;

protected:
    void OnPlay() override;

    REFLECT_DERIVED(TrailEffect, AReusableItem, trail)
};
