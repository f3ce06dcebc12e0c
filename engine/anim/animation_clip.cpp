/*
 * Builds clips from plain arguments or from a JSON asset and refuses lengths and frame rates that
 * make no sense. The JSON path reads and checks its fields before it creates the object, so a bad
 * one cannot leave a half-filled clip.
 */
#include "engine/anim/animation_clip.h"

#include <cmath>

#include "engine/base/errors.h"
#include "engine/core/json_reader.h"

namespace engine {

Ref<AnimationClip> AnimationClip::Create(const std::string& name, float length) {
    Ref<AnimationClip> clip = Object::Create<AnimationClip>();
    clip->SetName(name);
    clip->SetLength(length);
    return clip;
}

void AnimationClip::SetLength(float seconds) {
    // NaN compares false with everything, so the sign test alone would let it through. Zero is
    // allowed.
    if (!std::isfinite(seconds) || seconds < 0.0f)
        throw ArgumentException(
            "A clip's length must be a finite number of seconds, not negative.");
    _length = seconds;
}

void AnimationClip::SetFrameRate(float fps) {
    if (!std::isfinite(fps) || fps <= 0.0f)
        throw ArgumentException("A clip's frame rate must be positive.");
    _frameRate = fps;
}

Ref<AnimationClip> AnimationClip::FromJson(const nlohmann::json& json) {
    std::string name;
    const JsonReader at = JsonReader::Asset(json, "AnimationClip", name);
    const float length = at.FloatAtLeast("length", 0.0f);
    const float frameRate = at.Float("frameRate", 60.0f);
    // The value goes straight into the field below, past SetFrameRate, so it is checked here,
    // where the error can name its place.
    if (frameRate <= 0.0f) at.Field("frameRate").Fail("a frame rate must be positive");
    const engine::WrapMode wrapMode =
        at.Has("wrapMode") ? ReadWrapMode(at.Field("wrapMode")) : engine::WrapMode::Default;
    const bool legacy = at.Bool("legacy", false);
    const bool looping = at.Bool("loop", false);

    Ref<AnimationClip> out = Create(name, length);
    out->_frameRate = frameRate;
    out->_wrapMode = wrapMode;
    out->_legacy = legacy;
    out->_looping = looping;
    return out;
}

}  // namespace engine
