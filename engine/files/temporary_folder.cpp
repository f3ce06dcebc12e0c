/*
 * Makes a uniquely named folder the shared persistent data folder for the object's lifetime;
 * destruction resets the path first and then deletes the folder.
 */
#include "engine/files/temporary_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/base/errors.h"
#include "engine/files/files.h"

namespace engine {

TemporaryPersistentFolder::TemporaryPersistentFolder(const std::filesystem::path& parent,
                                                     const std::string& prefix) {
    std::string pattern = (parent / (prefix + "_XXXXXX")).string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer ending in a null.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data()))
        throw IOException("Cannot create a folder in '" + parent.string() +
                          "': " + std::strerror(errno));
    _path = name.data();
    Files::SetPersistentDataPath(_path);
}

TemporaryPersistentFolder::~TemporaryPersistentFolder() {
    Files::SetPersistentDataPath({});
    std::error_code ignored;
    // The error_code overload reports failure without throwing from the destructor.
    std::filesystem::remove_all(_path, ignored);
}

}  // namespace engine
