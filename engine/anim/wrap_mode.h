// How a clip, an animation state or a curve behaves past its end (and, for curves, before its
// start).
#pragma once
#include "engine/reflect/reflect.h"

namespace engine {

class JsonReader;

enum class WrapMode {
    /// Use the setting of the level above (the clip, then the component); Once when none is set.
    Default = 0,
    /// Stops at the end; a curve holds its end values.
    Once = 1,
    Clamp = 1,
    /// Starts again from the beginning.
    Loop = 2,
    /// Plays to the end, then backwards to the start, and so on.
    PingPong = 4,
    /// Holds the last frame and keeps playing.
    ClampForever = 8,
};
REFLECT_ENUM(WrapMode, Default, Once, Clamp, Loop, PingPong, ClampForever)

/// Reads a wrap mode written as its enumerator's name ("Default", "Once", "Clamp", "Loop",
/// "PingPong", "ClampForever"); anything else is a FormatException naming the place.
WrapMode ReadWrapMode(const JsonReader& reader);

}  // namespace engine
