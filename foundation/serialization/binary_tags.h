// The tag bytes of the tagged binary format and its shared error paths.
#pragma once
#include <cstdint>

inline constexpr uint8_t kTagNone = 0;
inline constexpr uint8_t kTagByte = 1;
inline constexpr uint8_t kTagInt16 = 2;
inline constexpr uint8_t kTagInt32 = 3;
inline constexpr uint8_t kTagInt64 = 4;
inline constexpr uint8_t kTagSingle = 5;
inline constexpr uint8_t kTagDouble = 6;
inline constexpr uint8_t kTagString = 10;
inline constexpr uint8_t kTagList = 15;
inline constexpr uint8_t kTagObject = 20;
inline constexpr uint8_t kTagEngineObject = 21;
inline constexpr uint8_t kTagDictionary = 22;

/// Whether `tag` is one of the format's tags above.
constexpr bool IsKnownTag(uint8_t tag) {
    return tag <= kTagDouble || tag == kTagString || tag == kTagList || tag == kTagObject ||
           tag == kTagEngineObject || tag == kTagDictionary;
}

/// InvalidOperationException: the value nests deeper than the format allows (or contains
/// itself).
[[noreturn]] void ThrowTooDeepToWrite();
