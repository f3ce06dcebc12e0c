// SkinnedProceduralTestDriver: a demo that bends a skinned strip at random. When first updated it
// adds a SkinnedProcedural with its material to its object and builds it; each later frame it
// eases every bone's x toward a random target in [-10, 10], drawing new targets each time the
// ease completes.
#pragma once
#include <cstdint>

#include "effects/physics/skinned_procedural.h"
#include "engine/core/behaviour.h"
#include "engine/core/list.h"
#include "engine/reflect/reflect.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"

class SkinnedProceduralTestDriver : public engine::Behaviour {
public:
    engine::Ref<SkinnedProcedural> sp;
    engine::Ref<engine::Material> material;
    int32_t numberOfNodes = 0;
    engine::List<float> randomXs;
    float LerpVal = 0.0f;
    engine::Ref<engine::Sprite> sprite;

    /// A new material showing the sprite's texture; NullReferenceException for none.
    static engine::Ref<engine::Material> GenerateMaterial(
        const engine::Ref<engine::Sprite>& sprite);
    /// One random x in [-10, 10] per bone.
    void RegenRandomPoses();
    /// Moves each bone's x by the ease's share toward its target and advances the ease by 0.025;
    /// past 1 it starts again toward new targets.
    void SimulateBandMovement();

    void Update() override;

private:
    bool _initialized = false;

    REFLECT_DERIVED(SkinnedProceduralTestDriver, engine::Behaviour, sp, material, numberOfNodes,
                    randomXs, LerpVal, sprite, PRIVATE(_initialized))
};
