// VideoClip: a film of a known number of frames at a known frame rate. No pictures are held:
// players play clips on a clock, and the clip's content file says how long it is.
#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/object.h"

namespace engine {

class VideoClip : public Object {
public:
    /// A clip of `frameCount` frames shown `frameRate` times a second; throws ArgumentException
    /// for a frame rate that is not a positive finite number, or for a size below 0.
    static Ref<VideoClip> Create(const std::string& name, uint64_t frameCount, double frameRate,
                                 int32_t width = 0, int32_t height = 0);

    uint64_t FrameCount() const { return _frameCount; }
    /// Frames per second.
    double FrameRate() const { return _frameRate; }
    /// Seconds: the frame count over the frame rate.
    double Length() const { return static_cast<double>(_frameCount) / _frameRate; }
    /// Pixels; 0 when the file does not say.
    int32_t Width() const { return _width; }
    int32_t Height() const { return _height; }

    /// Reads {"name", "frameCount", "frameRate", "width", "height"}; "frameCount" and
    /// "frameRate" are required. Bad input raises FormatException naming the place; no clip is
    /// made then.
    static Ref<VideoClip> FromJson(const nlohmann::json& json);

private:
    uint64_t _frameCount = 0;
    double _frameRate = 30.0;
    int32_t _width = 0;
    int32_t _height = 0;
};

}  // namespace engine
