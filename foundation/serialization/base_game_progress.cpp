/*
 * Keeps saved values in three maps created on first write, and converts them at the edges. Floats,
 * integers and booleans share the 32-bit map, and strings share the byte map with raw blocks, so a
 * key names one slot whichever setter wrote it and must be read back with the matching getter.
 * Integers pass through bit casts and strings through the UTF-16 converters. Reads go through one
 * lookup that treats an absent map like an absent key.
 */
#include "foundation/serialization/base_game_progress.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <vector>

REFLECT_DEFINE(BaseGameProgress)

namespace {

// Writers go through here because the maps start null; a map that is never written stays null.
template <class V>
engine::Dictionary<std::string, V>& Created(engine::Dictionary<std::string, V>& map) {
    if (map.IsNull()) map = engine::Dictionary<std::string, V>();
    return map;
}

// A null result lets callers tell a missing entry from a stored zero or an empty block. The cast
// only reaches TryFind; nothing is changed here.
template <class V>
const V* Lookup(const engine::Dictionary<std::string, V>& map, const std::string& key) {
    if (map.IsNull()) return nullptr;
    return const_cast<engine::Dictionary<std::string, V>&>(map).TryFind(key);
}

constexpr char32_t kReplacement = 0xFFFD;

// Picks the shortest form for the value: U+20AC takes three bytes, E2 82 AC. Surrogates are not
// checked, so callers replace them beforehand.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next code point of UTF-8 `text` at `i`; an invalid sequence yields U+FFFD and one byte.
char32_t NextUtf8(const std::string& text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    // The caller guarantees that `i` is inside the text.
    const uint8_t lead = byte(i);
    size_t length;
    char32_t c;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        // Leads C0 and C1 could only begin overlong forms of values below 0x80, so the range
        // starts at C2.
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        length = 3;
        c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        length = 4;
        c = lead & 0x07;
    } else {
        ++i;
        return kReplacement;
    }
    // Only the lead is consumed on failure, so the bytes after it are examined again: a text
    // ending in E2 82 yields two replacements.
    if (i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    // Two-byte forms need no overlong test, since their smallest lead, C2, already gives 0x80. E0
    // 80 80 decodes to 0 and is refused here.
    const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return c;
}

}  // namespace

engine::Array<uint8_t> EncodeUtf16(const std::string& text) {
    std::vector<uint8_t> out;
    // Two output bytes per input byte is the upper bound: ASCII and invalid bytes reach it, longer
    // sequences need no more.
    out.reserve(text.size() * 2);
    const auto put = [&out](char32_t unit) {
        // Low byte first, the order DecodeUtf16 reads back.
        out.push_back(static_cast<uint8_t>(unit & 0xFF));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    };
    for (size_t i = 0; i < text.size();) {
        const char32_t c = NextUtf8(text, i);
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction; its top bits give D83D and its low ten
            // bits DE00.
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return engine::Array<uint8_t>(out.begin(), out.end());
}

std::string DecodeUtf16(const engine::Array<uint8_t>& bytes) {
    std::string out;
    const int32_t n = bytes.LengthOrZero();
    const auto unit = [&](int32_t k) -> char32_t { return bytes[k] | (bytes[k + 1] << 8); };
    int32_t i = 0;
    for (; i + 1 < n; i += 2) {
        const char32_t u = unit(i);
        // A high surrogate is paired only when a complete second unit follows it.
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < n) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                // Skips the low surrogate; together with the loop's own step the pair advances
                // four bytes.
                i += 2;
                continue;
            }
        }
        // After an unpaired high surrogate only that unit is consumed, so the next one is decoded
        // on its own.
        AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? kReplacement : u);
    }
    // The loop stops with `i` on the last byte only when the length is odd.
    if (i < n) AppendUtf8(out, kReplacement);
    return out;
}

float BaseGameProgress::GetFloat(const std::string& key, float defaultValue) const {
    const float* value = Lookup(_generalUseValues, key);
    return value ? *value : defaultValue;
}

void BaseGameProgress::SetFloat(const std::string& key, float value) {
    Created(_generalUseValues)[key] = value;
}

int32_t BaseGameProgress::GetInt(const std::string& key, int32_t defaultValue) const {
    const float* value = Lookup(_generalUseValues, key);
    // The bits are reinterpreted, not converted: a value stored by SetFloat as 1.0 reads here as
    // 0x3F800000, not 1.
    return value ? std::bit_cast<int32_t>(*value) : defaultValue;
}

void BaseGameProgress::SetInt(const std::string& key, int32_t value) {
    Created(_generalUseValues)[key] = std::bit_cast<float>(value);
}

bool BaseGameProgress::GetBool(const std::string& key, bool defaultValue) const {
    // A stored not-a-number also reads as true, since it compares unequal to 0.
    return GetFloat(key, defaultValue ? 1.0f : 0.0f) != 0.0f;
}

void BaseGameProgress::SetBool(const std::string& key, bool value) {
    SetFloat(key, value ? 1.0f : 0.0f);
}

bool BaseGameProgress::Has32BitValue(const std::string& key) const {
    return Lookup(_generalUseValues, key) != nullptr;
}

bool BaseGameProgress::RemoveValue(const std::string& key) {
    return !_generalUseValues.IsNull() && _generalUseValues.Remove(key);
}

int64_t BaseGameProgress::GetLong(const std::string& key, int64_t defaultValue) const {
    const double* value = Lookup(_generalUse64Bits, key);
    return value ? std::bit_cast<int64_t>(*value) : defaultValue;
}

void BaseGameProgress::SetLong(const std::string& key, int64_t value) {
    Created(_generalUse64Bits)[key] = std::bit_cast<double>(value);
}

engine::Array<uint8_t>* BaseGameProgress::GetBytes(const std::string& key) {
    // Editing the array through this pointer changes the stored record without a call to SetBytes.
    return const_cast<engine::Array<uint8_t>*>(Lookup(_generalUseBytes, key));
}

void BaseGameProgress::SetBytes(const std::string& key, engine::Array<uint8_t> bytes) {
    Created(_generalUseBytes)[key] = std::move(bytes);
}

bool BaseGameProgress::HasBytes(const std::string& key) const {
    return Lookup(_generalUseBytes, key) != nullptr;
}

bool BaseGameProgress::RemoveBytes(const std::string& key) {
    return !_generalUseBytes.IsNull() && _generalUseBytes.Remove(key);
}

std::string BaseGameProgress::GetString(const std::string& key,
                                        const std::string& defaultValue) const {
    const engine::Array<uint8_t>* bytes = Lookup(_generalUseBytes, key);
    // A key holding an empty block gives an empty string, not the default.
    return bytes ? DecodeUtf16(*bytes) : defaultValue;
}

void BaseGameProgress::SetString(const std::string& key, const std::string& value) {
    // Replaces any raw block under the same key; "A" is stored as the bytes 41 00.
    SetBytes(key, EncodeUtf16(value));
}

void BaseGameProgress::ResetAllData() {
    if (!_generalUseValues.IsNull()) _generalUseValues.Clear();
    if (!_generalUse64Bits.IsNull()) _generalUse64Bits.Clear();
    if (!_generalUseBytes.IsNull()) _generalUseBytes.Clear();
}

std::vector<std::string> BaseGameProgress::SortedRecordLines() const {
    std::vector<std::string> lines;
    // Large enough for the longest number, 16 hex digits and the terminator.
    char hex[24];
    if (!_generalUseValues.IsNull())
        for (const auto& entry : _generalUseValues) {
            // Printing the pattern instead of the number keeps values distinct that would print
            // alike, such as different not-a-number patterns; 1.0 becomes 3f800000.
            std::snprintf(hex, sizeof hex, "%08x", std::bit_cast<uint32_t>(entry.value));
            lines.push_back("i " + entry.key + " " + hex);
        }
    if (!_generalUse64Bits.IsNull())
        for (const auto& entry : _generalUse64Bits) {
            std::snprintf(hex, sizeof hex, "%016llx",
                          static_cast<unsigned long long>(std::bit_cast<uint64_t>(entry.value)));
            lines.push_back("l " + entry.key + " " + hex);
        }
    if (!_generalUseBytes.IsNull())
        for (const auto& entry : _generalUseBytes) {
            std::string line = "b " + entry.key + " ";
            // A null array is written like an empty one, as a line ending after the key's space.
            for (int32_t i = 0; i < entry.value.LengthOrZero(); ++i) {
                std::snprintf(hex, sizeof hex, "%02x", entry.value[i]);
                line += hex;
            }
            lines.push_back(std::move(line));
        }
    // Whole lines are compared, so byte blocks come first, then 32-bit and 64-bit values, whatever
    // order the maps were walked in.
    std::sort(lines.begin(), lines.end());
    return lines;
}
