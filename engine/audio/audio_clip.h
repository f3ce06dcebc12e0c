// AudioClip: a sound of a known length. No samples are held; sources play clips on a clock.
#pragma once
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/object.h"

namespace engine {

class AudioClip : public Object {
public:
    /// A clip of `length` seconds; throws ArgumentException for a negative or non-finite
    /// length or a frequency or channel count below 1.
    static Ref<AudioClip> Create(const std::string& name, float length, int32_t frequency = 44100,
                                 int32_t channels = 1);

    /// Seconds.
    float Length() const { return _length; }
    /// Samples per second.
    int32_t Frequency() const { return _frequency; }
    int32_t Channels() const { return _channels; }
    /// Samples per channel: the length times the frequency, rounded down.
    int32_t Samples() const;

    /// Reads {"name", "length", "frequency", "channels"}; "name" and "length" are required.
    /// Bad input raises FormatException naming the place; no clip is made then.
    static Ref<AudioClip> FromJson(const nlohmann::json& json);

private:
    float _length = 0.0f;
    int32_t _frequency = 44100;
    int32_t _channels = 1;
};

}  // namespace engine
