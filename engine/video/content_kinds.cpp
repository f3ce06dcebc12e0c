// The video module's kind of content files: video clips.
#include "engine/assets/content_kind.h"
#include "engine/video/video_clip.h"

namespace engine {

namespace {

const ContentKind kVideoClipKind("VideoClip", ReadNamed<VideoClip>);

}  // namespace

}  // namespace engine
