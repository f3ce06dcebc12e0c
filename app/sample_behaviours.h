// The behaviours of the runner's sample content: a crate whose lid spins and that throws sparks
// from an effect template at a pace set by a settings asset.
#pragma once
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/reflect/reflect.h"
#include "foundation/pools/reusable_cache.h"

class SampleSettings : public engine::Object {
public:
    std::string greeting;
    /// Degrees per second.
    float spinSpeed = 90.0f;
    /// Seconds between two sparks.
    float sparkEvery = 0.5f;

    REFLECT_DERIVED(SampleSettings, engine::Object, greeting, spinSpeed, sparkEvery)
};

class SampleCrate : public engine::Behaviour {
public:
    engine::Ref<SampleSettings> settings;
    engine::Ref<engine::Transform> lid;
    ReusableReference spark;

    /// Sparks thrown so far.
    int32_t Sparks() const { return _sparks; }

    void Start() override;
    void Update() override;

private:
    float _untilSpark = 0.0f;
    int32_t _sparks = 0;

    REFLECT_DERIVED(SampleCrate, engine::Behaviour, settings, lid, spark)
};
