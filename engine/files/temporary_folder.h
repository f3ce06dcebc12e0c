// A fresh folder for one test or one tool run, set as the persistent data folder while it
// lives and removed with everything in it afterwards.
#pragma once
#include <filesystem>
#include <string>

namespace engine {

class TemporaryPersistentFolder {
public:
    /// Creates a new folder under `parent` (named after `prefix`) and makes it the persistent
    /// data folder. IOException when it cannot be created.
    explicit TemporaryPersistentFolder(const std::filesystem::path& parent = "/tmp",
                                       const std::string& prefix = "persistent");
    /// Removes the folder and sets the persistent data folder back to its default.
    ~TemporaryPersistentFolder();
    TemporaryPersistentFolder(const TemporaryPersistentFolder&) = delete;
    TemporaryPersistentFolder& operator=(const TemporaryPersistentFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

}  // namespace engine
