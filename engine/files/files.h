// The persistent data folder and the file operations stored data needs: whole-file reads and
// writes that either complete or leave the previous file in place.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace engine {

class Files {
public:
    /// The folder where the game keeps its files (a setting; "PersistentData" under the
    /// working folder unless set).
    static std::filesystem::path PersistentDataPath();
    static void SetPersistentDataPath(const std::filesystem::path& folder);
    /// `relative` under the persistent data folder. ArgumentException when `relative` is
    /// empty, absolute or climbs out of the folder ("..").
    static std::filesystem::path InPersistentData(const std::filesystem::path& relative);

    static bool Exists(const std::filesystem::path& file);
    /// Every byte of `file`; IOException when it cannot be read.
    static std::vector<uint8_t> ReadAllBytes(const std::filesystem::path& file);
    /// Writes `bytes` to `file` (replacing it) and flushes them to the device before
    /// returning; IOException on any failure, after removing what was written.
    static void WriteDurably(const std::filesystem::path& file, std::span<const uint8_t> bytes);
    /// Renames `from` to `to`, replacing `to`, in one step; IOException on failure.
    static void Move(const std::filesystem::path& from, const std::filesystem::path& to);
    /// Removes `file` if it exists; IOException on failure.
    static void Delete(const std::filesystem::path& file);
    /// Flushes the entries of `folder` (names created, renamed or removed) to the device.
    static void SyncFolder(const std::filesystem::path& folder);
    /// Creates `folder` and its missing parents.
    static void CreateFolders(const std::filesystem::path& folder);
    /// Replaces `file` with `bytes` so that a failure or a crash at any moment leaves either
    /// the old or the new file: writes a temporary file beside it, flushes it, renames it into
    /// place and flushes the folder.
    static void WriteAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes);
    /// The temporary file WriteAtomically uses for `file`.
    static std::filesystem::path TemporaryFor(const std::filesystem::path& file);
};

}  // namespace engine
