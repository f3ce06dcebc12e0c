/*
 * Reads and writes whole files through POSIX calls and reports failures as IOException with the
 * system's error text. WriteAtomically joins the steps of a replacement: write and flush a
 * temporary file, rename it over the target, then flush the folder, so readers find either the old
 * content or the new. The persistent data folder is shared state behind a mutex, and paths into it
 * are checked before they are joined to it.
 */
#include "engine/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/base/errors.h"

namespace engine {

namespace {

struct Settings {
    std::mutex mutex;
    std::filesystem::path folder;
};

Settings& State() {
    static Settings settings;
    return settings;
}

[[noreturn]] void ThrowIo(const std::string& what, const std::filesystem::path& file, int error) {
    throw IOException(what + " '" + file.string() + "': " + std::strerror(error));
}

// Closes a descriptor on every path out of a scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::filesystem::path Files::PersistentDataPath() {
    std::lock_guard lock(State().mutex);
    // Worked out on each call while no folder is set, so it follows the current directory.
    if (State().folder.empty()) return std::filesystem::current_path() / "PersistentData";
    return State().folder;
}

void Files::SetPersistentDataPath(const std::filesystem::path& folder) {
    std::lock_guard lock(State().mutex);
    State().folder = folder;
}

std::filesystem::path Files::InPersistentData(const std::filesystem::path& relative) {
    if (relative.empty() || relative.is_absolute() || relative.has_root_name())
        throw ArgumentException("A file path in the persistent data folder must be relative.");
    // Normalizing first lets "a/../b" through as "b", while "a/../../b" becomes "../b" and is
    // refused.
    for (const auto& part : relative.lexically_normal())
        if (part == "..")
            throw ArgumentException("A file path may not leave the persistent data folder.");
    return PersistentDataPath() / relative;
}

bool Files::Exists(const std::filesystem::path& file) {
    struct stat info {};
    // A folder, or a path that can't be examined, counts as not existing.
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<uint8_t> Files::ReadAllBytes(const std::filesystem::path& file) {
    Descriptor d{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    if (d.fd < 0) ThrowIo("Cannot open", file, errno);
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    while (true) {
        // A read may return less than a full chunk; only 0 marks the end of the file. An
        // interrupted call is simply repeated.
        const ssize_t n = ::read(d.fd, chunk, sizeof(chunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowIo("Cannot read", file, errno);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

void Files::WriteDurably(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    Descriptor d{::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (d.fd < 0) ThrowIo("Cannot create", file, errno);
    const auto fail = [&](const char* what) {
        // Saved first, since close and unlink may overwrite errno.
        const int error = errno;
        ::close(d.fd);
        // Keeps the destructor from closing the descriptor again when ThrowIo unwinds; by then the
        // number could belong to another file.
        d.fd = -1;
        ::unlink(file.c_str());
        ThrowIo(what, file, error);
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(d.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Cannot write");
        }
        // write may take only part of the data, so the next round continues after it.
        done += static_cast<size_t>(n);
    }
    // The content must be on disk before a caller renames the file, or a crash could leave the new
    // name with incomplete data.
    if (::fsync(d.fd) != 0) fail("Cannot flush");
    const int fd = d.fd;
    d.fd = -1;
    // Closed by hand because close can report a late write error, which the destructor would drop.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(file.c_str());
        ThrowIo("Cannot close", file, error);
    }
}

void Files::Move(const std::filesystem::path& from, const std::filesystem::path& to) {
    // rename replaces an existing target in one step, but only within one file system.
    if (::rename(from.c_str(), to.c_str()) != 0) ThrowIo("Cannot move", from, errno);
}

void Files::Delete(const std::filesystem::path& file) {
    // A file that is already gone counts as deleted.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) ThrowIo("Cannot delete", file, errno);
}

void Files::SyncFolder(const std::filesystem::path& folder) {
    // The parent path of a bare name such as "save.dat" is empty and means the current folder.
    const std::filesystem::path dir = folder.empty() ? "." : folder;
    Descriptor d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (d.fd < 0) ThrowIo("Cannot open folder", dir, errno);
    // EINVAL is let pass because some file systems can't flush a folder.
    if (::fsync(d.fd) != 0 && errno != EINVAL) ThrowIo("Cannot flush folder", dir, errno);
}

void Files::CreateFolders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw IOException("Cannot create folder '" + folder.string() + "': " + error.message());
}

std::filesystem::path Files::TemporaryFor(const std::filesystem::path& file) {
    std::filesystem::path temporary = file;
    // Appended to the full name, so the temporary file lies beside its target and the rename stays
    // within one folder.
    temporary += ".tmp";
    return temporary;
}

void Files::WriteAtomically(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
    const std::filesystem::path temporary = TemporaryFor(file);
    WriteDurably(temporary, bytes);
    try {
        Move(temporary, file);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    // Makes the rename itself durable. If this throws, the new content is already in place under
    // `file`.
    SyncFolder(file.parent_path());
}

}  // namespace engine
