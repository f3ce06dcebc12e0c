/*
 * Builds a strip on the first update and from then on moves its bones sideways, one step per
 * frame. Targets in randomXs pair with the strip's bones by index, and LerpVal is the share of the
 * remaining distance that a step covers.
 */
#include "effects/physics/skinned_procedural_test_driver.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/math/mathf.h"
#include "engine/render/texture.h"

REFLECT_DEFINE(SkinnedProceduralTestDriver)

engine::Ref<engine::Material> SkinnedProceduralTestDriver::GenerateMaterial(
    const engine::Ref<engine::Sprite>& sprite) {
    if (!sprite) engine::ThrowNullReference();
    const auto generated = engine::Object::Create<engine::Material>();
    generated->SetName("Sprites/Default");
    generated->SetMainTexture(sprite->Texture().As<engine::Texture>());
    return generated;
}

void SkinnedProceduralTestDriver::RegenRandomPoses() {
    randomXs.Clear();
    const int32_t bones = sp->ControlTransforms().LengthOrZero();
    for (int32_t i = 0; i < bones; ++i) randomXs.Add(engine::Random::Range(-10.0f, 10.0f));
}

void SkinnedProceduralTestDriver::SimulateBandMovement() {
    const auto& bones = sp->ControlTransforms();
    // Update leaves the list empty after building, so the first step draws its targets here. A
    // changed bone count redraws them too, which keeps randomXs[i] in range.
    if (randomXs.IsNull() || randomXs.Count() != bones.LengthOrZero()) RegenRandomPoses();
    for (int32_t i = 0; i < bones.LengthOrZero(); ++i) {
        engine::Vector3 position = bones[i]->LocalPosition();
        // The ease starts from the present x, so steps compound: from 0 toward 10, shares of 0,
        // 0.025 and 0.05 give 0, 0.25 and 0.7375.
        position.x = engine::Mathf::Lerp(position.x, randomXs[i], LerpVal);
        bones[i]->SetLocalPosition(position);
    }
    LerpVal += 0.025f;
    if (LerpVal > 1.0f) {
        LerpVal = 0.0f;
        RegenRandomPoses();
    }
}

void SkinnedProceduralTestDriver::Update() {
    if (_initialized) {
        SimulateBandMovement();
        return;
    }
    _initialized = true;
    sp = GetGameObject()->AddComponent<SkinnedProcedural>();
    sp->SetMaterial(material);
    sp->SetPieceLength(0.5f);
    sp->ReConstruct();
    randomXs = engine::List<float>();
    LerpVal = 0.0f;
    engine::Debug::Log(sprite ? sprite->Name() : std::string("no sprite"));
}
