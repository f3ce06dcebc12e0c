// Player preferences: a small store of typed values (integers, floats, texts) under string keys,
// kept in one file of the persistent data folder apart from the save file. Every change is
// written at once, atomically (the old file or the new one, never a torn one). The store follows
// the persistent data folder: when the folder changes, the next access reads the file there.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace engine {

class PlayerPrefs {
public:
    /// The store's file under the persistent data folder.
    static constexpr const char* kFileName = "PlayerPrefs";

    /// Whether a value of any kind is stored under `key`.
    static bool HasKey(const std::string& key);
    /// The integer under `key`; `defaultValue` when absent or of another kind.
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    /// The float under `key`; `defaultValue` when absent or of another kind.
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    /// The text under `key`; `defaultValue` when absent or of another kind.
    static std::string GetString(const std::string& key, const std::string& defaultValue = {});

    /// Store the value under `key` (replacing a value of any kind) and write the file;
    /// IOException when it cannot be written (the value stays set in memory).
    static void SetInt(const std::string& key, int32_t value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    /// Removes `key` and writes the file when it was present.
    static void DeleteKey(const std::string& key);
    /// Removes every key and writes the file.
    static void DeleteAll();

    /// The file of the current persistent data folder.
    static std::filesystem::path FilePath();

    /// One stored value.
    struct Entry {
        enum class Kind : uint8_t { Int = 0, Float = 1, String = 2 };
        std::string key;
        Kind kind = Kind::Int;
        int32_t intValue = 0;
        float floatValue = 0.0f;
        std::string text;
    };
    /// The file's bytes for `entries`.
    static std::vector<uint8_t> Encode(const std::vector<Entry>& entries);
    /// The entries of a file's bytes; FormatException (naming what is wrong) for bytes that are
    /// not a whole store file. A later entry of a key replaces an earlier one.
    static std::vector<Entry> Decode(std::span<const uint8_t> bytes);
};

}  // namespace engine
