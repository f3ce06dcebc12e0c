/*
 * Builds clips from arguments or JSON and works out their sample count. Both ways end in Create,
 * which checks the numbers before it makes the object, so a refused clip leaves nothing behind.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>

#include "engine/base/errors.h"
#include "engine/core/json_reader.h"

namespace engine {

Ref<AudioClip> AudioClip::Create(const std::string& name, float length, int32_t frequency,
                                 int32_t channels) {
    if (!std::isfinite(length) || length < 0.0f)
        throw ArgumentException(
            "An audio clip's length must be a finite number of seconds, not negative.");
    if (frequency < 1 || channels < 1)
        throw ArgumentException(
            "An audio clip needs a frequency and a channel count of at least 1.");
    Ref<AudioClip> clip = Object::Create<AudioClip>();
    clip->SetName(name);
    clip->_length = length;
    clip->_frequency = frequency;
    clip->_channels = channels;
    return clip;
}

int32_t AudioClip::Samples() const {
    const double samples = std::floor(static_cast<double>(_length) * _frequency);
    // The product is taken in double: 60000 s at 44100 Hz is 2,646,000,000, more than int32_t
    // holds, so it returns 2147483647 instead of making an undefined cast.
    return samples >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(samples);
}

Ref<AudioClip> AudioClip::FromJson(const nlohmann::json& json) {
    std::string name;
    const JsonReader r = JsonReader::Asset(json, "AudioClip", name);
    // These bounds match those in Create, so content below them fails here, where the reader can
    // name the place.
    const float length = r.FloatAtLeast("length", 0.0f);
    const int32_t frequency = r.IntAtLeast("frequency", 1, 44100);
    const int32_t channels = r.IntAtLeast("channels", 1, 1);
    return Create(name, length, frequency, channels);
}

}  // namespace engine
