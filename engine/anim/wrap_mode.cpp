/*
 * Maps the enumerator names of WrapMode to their values for JSON input. Once and Clamp share the
 * value 1, so either name reads as the same mode.
 */
#include "engine/anim/wrap_mode.h"

#include "engine/core/json_reader.h"

namespace engine {

WrapMode ReadWrapMode(const JsonReader& reader) {
    return reader.AsEnum<WrapMode>({{"Default", WrapMode::Default},
                                    {"Once", WrapMode::Once},
                                    {"Clamp", WrapMode::Clamp},
                                    {"Loop", WrapMode::Loop},
                                    {"PingPong", WrapMode::PingPong},
                                    {"ClampForever", WrapMode::ClampForever}});
}

}  // namespace engine
