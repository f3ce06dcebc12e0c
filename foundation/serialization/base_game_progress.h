// The keyed part of the saved progress record: string-keyed maps of 32-bit values, 64-bit values
// and byte blocks. A feature writes through a setter and then asks the save file to save the
// record; a setter alone saves nothing.
//
// The values of the two number maps are bit patterns: they are stored, copied and written
// unchanged, so an integer whose pattern is a not-a-number float comes back exactly. Strings are
// kept in the byte map as UTF-16 little-endian without a byte-order mark.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/array.h"
#include "engine/core/dictionary.h"
#include "engine/reflect/reflect.h"

class BaseGameProgress {
public:
    virtual ~BaseGameProgress() = default;

    /// The 32-bit map's value as a float, or `defaultValue` when the map or the key is absent.
    float GetFloat(const std::string& key, float defaultValue) const;
    /// Stores the float in the 32-bit map (creating the map), replacing any value.
    void SetFloat(const std::string& key, float value);
    /// The 32-bit map's value read as an integer's bit pattern, or `defaultValue`.
    int32_t GetInt(const std::string& key, int32_t defaultValue) const;
    /// Stores the integer's bit pattern in the 32-bit map.
    void SetInt(const std::string& key, int32_t value);
    /// GetFloat with 1 or 0 as default, compared with 0: any value but zero is true.
    bool GetBool(const std::string& key, bool defaultValue) const;
    /// Stores 1 or 0 in the 32-bit map.
    void SetBool(const std::string& key, bool value);
    /// The 32-bit map exists and holds the key.
    bool Has32BitValue(const std::string& key) const;
    /// Removes the key from the 32-bit map; false when the map or the key is absent.
    bool RemoveValue(const std::string& key);

    /// The 64-bit map's value read as an integer's bit pattern, or `defaultValue`.
    int64_t GetLong(const std::string& key, int64_t defaultValue) const;
    /// Stores the integer's bit pattern in the 64-bit map (creating the map).
    void SetLong(const std::string& key, int64_t value);

    /// The stored byte array itself (not a copy), or null when the map or the key is absent.
    engine::Array<uint8_t>* GetBytes(const std::string& key);
    /// Stores `bytes` in the byte map (creating the map), replacing any value.
    void SetBytes(const std::string& key, engine::Array<uint8_t> bytes);
    /// The byte map exists and holds the key.
    bool HasBytes(const std::string& key) const;
    /// Removes the key from the byte map; false when the map or the key is absent.
    bool RemoveBytes(const std::string& key);
    /// The byte map's bytes decoded as UTF-16 little-endian (to UTF-8), or `defaultValue`.
    std::string GetString(const std::string& key, const std::string& defaultValue) const;
    /// Stores the (UTF-8) text as UTF-16 little-endian bytes in the byte map.
    void SetString(const std::string& key, const std::string& value);

    /// Empties each of the three maps that exists; absent maps stay absent.
    virtual void ResetAllData();

    /// Every stored value as one line "<map> <key> <value>", sorted: map "i" for the 32-bit
    /// values and "l" for the 64-bit values (their bit patterns in hex), "b" for the byte blocks
    /// (in hex). The same records give the same lines, whatever order they were written in.
    std::vector<std::string> SortedRecordLines() const;

private:
    engine::Dictionary<std::string, float> _generalUseValues = nullptr;
    engine::Dictionary<std::string, double> _generalUse64Bits = nullptr;
    engine::Dictionary<std::string, engine::Array<uint8_t>> _generalUseBytes = nullptr;

    REFLECT(BaseGameProgress, SERIALIZED(_generalUseValues), SERIALIZED(_generalUse64Bits),
            SERIALIZED(_generalUseBytes))
};

/// UTF-8 text as UTF-16 little-endian bytes; invalid sequences become U+FFFD.
engine::Array<uint8_t> EncodeUtf16(const std::string& text);
/// UTF-16 little-endian bytes as UTF-8 text; an unpaired surrogate or an odd last byte becomes
/// U+FFFD.
std::string DecodeUtf16(const engine::Array<uint8_t>& bytes);
