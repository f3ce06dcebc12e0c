/*
 * Greets once, then turns the lid every frame and throws sparks at the pace in the settings asset.
 */
#include "app/sample_behaviours.h"

#include <cstdio>

#include "engine/core/time.h"

REFLECT_DEFINE(SampleSettings)
REFLECT_DEFINE(SampleCrate)

void SampleCrate::Start() {
    std::printf("%s says: %s\n", Name().c_str(), settings->greeting.c_str());
    _untilSpark = settings->sparkEvery;
}

void SampleCrate::Update() {
    lid->Rotate(engine::Vector3(0, settings->spinSpeed * engine::Time::DeltaTime(), 0));
    _untilSpark -= engine::Time::DeltaTime();
    if (_untilSpark > 0.0f) return;
    // Added rather than assigned, so lateness carries over: at 0.5 s, -0.02 becomes 0.48.
    _untilSpark += settings->sparkEvery;
    spark.SpawnItem(lid->LocalPosition() + engine::Vector3(0, 0.5f, 0), GetTransform());
    ++_sparks;
}
