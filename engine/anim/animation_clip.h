// AnimationClip: a named motion of a known length. Clips carry no curves here; what the engine
// needs of them is their name, length, frame rate and how they wrap or loop.
#pragma once
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/wrap_mode.h"
#include "engine/core/object.h"

namespace engine {

class AnimationClip : public Object {
public:
    /// A new clip (not legacy, wrap mode Default, 60 frames per second).
    static Ref<AnimationClip> Create(const std::string& name, float length);

    /// Seconds.
    float Length() const { return _length; }
    /// Throws ArgumentException unless `seconds` is finite and not negative.
    void SetLength(float seconds);
    float FrameRate() const { return _frameRate; }
    /// Throws ArgumentException unless `fps` is finite and positive.
    void SetFrameRate(float fps);
    /// How the legacy animation component wraps this clip when its state says Default.
    engine::WrapMode WrapMode() const { return _wrapMode; }
    void SetWrapMode(engine::WrapMode mode) { _wrapMode = mode; }
    /// Only legacy clips can be added to the legacy animation component.
    bool Legacy() const { return _legacy; }
    void SetLegacy(bool legacy) { _legacy = legacy; }
    /// Whether an animator state playing this clip wraps around at its end.
    bool IsLooping() const { return _looping; }
    void SetLooping(bool looping) { _looping = looping; }

    /// Reads {"name", "length", "frameRate", "wrapMode", "legacy", "loop"}; "name" and
    /// "length" are required. Bad input raises FormatException naming the place; no clip is
    /// made then.
    static Ref<AnimationClip> FromJson(const nlohmann::json& json);

private:
    float _length = 0.0f;
    float _frameRate = 60.0f;
    engine::WrapMode _wrapMode = engine::WrapMode::Default;
    bool _legacy = false;
    bool _looping = false;
};

}  // namespace engine
