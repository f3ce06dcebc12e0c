/*
 * Builds video clips from plain values or from JSON, both through Create, which checks its
 * arguments before it makes the object. FromJson tests the fields first, so that an error names
 * the field at fault. A clip of zero frames is accepted and has length 0.
 */
#include "engine/video/video_clip.h"

#include <cmath>

#include "engine/base/errors.h"
#include "engine/core/json_reader.h"

namespace engine {

Ref<VideoClip> VideoClip::Create(const std::string& name, uint64_t frameCount, double frameRate,
                                 int32_t width, int32_t height) {
    if (!std::isfinite(frameRate) || !(frameRate > 0.0))
        throw ArgumentException("A video clip's frame rate must be a positive finite number.");
    if (width < 0 || height < 0)
        throw ArgumentException("A video clip's width and height cannot be negative.");
    Ref<VideoClip> clip = Object::Create<VideoClip>();
    clip->SetName(name);
    clip->_frameCount = frameCount;
    clip->_frameRate = frameRate;
    clip->_width = width;
    clip->_height = height;
    return clip;
}

Ref<VideoClip> VideoClip::FromJson(const nlohmann::json& json) {
    std::string name;
    const JsonReader r = JsonReader::Asset(json, "VideoClip", name);
    const int32_t frames = r.Field("frameCount").AsInt();
    // Must come before the unsigned cast below, where -1 would become 18446744073709551615.
    if (frames < 0) r.Field("frameCount").Fail("must be at least 0");
    const JsonReader rateField = r.Field("frameRate");
    (void)rateField.AsFloat();  // a number within range
    // Reads the value again as a double, so a rate such as 29.97 is not rounded to float.
    const double rate = rateField.Value().get<double>();
    if (!(rate > 0.0)) rateField.Fail("must be above 0");
    const int32_t width = r.IntAtLeast("width", 0, 0);
    const int32_t height = r.IntAtLeast("height", 0, 0);
    return Create(name, static_cast<uint64_t>(frames), rate, width, height);
}

}  // namespace engine
