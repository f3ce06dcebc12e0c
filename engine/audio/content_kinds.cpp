// The audio module's kinds of content files: audio clips and mixers.
#include "engine/assets/content_kind.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"

namespace engine {

namespace {

const ContentKind kClipKind("AudioClip", ReadNamed<AudioClip>);
const ContentKind kMixerKind("AudioMixer", ReadNamed<AudioMixer>);

}  // namespace

}  // namespace engine
