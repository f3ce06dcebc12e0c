/*
 * Maps play, both stops and the activity test onto particle systems and a trail renderer; after a
 * gentle stop an item stays active while a system still plays or the trail is still visible.
 */
#include "foundation/pools/visual_effects.h"

REFLECT_DEFINE(ParticleEffect)
REFLECT_DEFINE(TrailEffect)

void ParticleEffect::OnPlay() {
    for (int32_t i = 0; i < effects.LengthOrZero(); ++i) {
        effects[i]->Play(false);
        // Both stops switch emission off, so a reused item would play without emitting if this
        // were left out.
        effects[i]->Emission().enabled = true;
    }
}

void ParticleEffect::Stop() {
    for (int32_t i = 0; i < effects.LengthOrZero(); ++i) {
        effects[i]->Stop(false, engine::ParticleSystemStopBehavior::StopEmitting);
        effects[i]->Emission().enabled = false;
    }
}

void ParticleEffect::StopImmediately() {
    for (int32_t i = 0; i < effects.LengthOrZero(); ++i) {
        effects[i]->Stop(false, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
        effects[i]->Emission().enabled = false;
    }
}

bool ParticleEffect::IsActive() const {
    for (int32_t i = 0; i < effects.LengthOrZero(); ++i)
        if (effects[i]->IsPlaying()) return true;
    return false;
}

void TrailEffect::Awake() { trail->SetEmitting(false); }
void TrailEffect::OnPlay() { trail->SetEmitting(true); }
void TrailEffect::Stop() { trail->SetEmitting(false); }

void TrailEffect::StopImmediately() {
    trail->SetEmitting(false);
    trail->Clear();
}

// Judged by visibility, not emission, so a stopped trail isn't taken back while it still shows.
bool TrailEffect::IsActive() const { return trail->IsVisible(); }
