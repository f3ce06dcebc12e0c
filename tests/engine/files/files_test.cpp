/*
 * Checks that paths cannot leave the persistent folder and that a write either replaces a file
 * whole or leaves it as it was. The fixture gives each test a temporary persistent folder of its
 * own. After a write, successful or failed, the file named by TemporaryFor must be gone.
 */
#include "engine/files/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <string>

#include "engine/base/errors.h"
#include "engine/files/temporary_folder.h"

namespace {

class FilesTest : public ::testing::Test {
protected:
    engine::TemporaryPersistentFolder _temporary{"/tmp", "files_test"};
    // Must stay below _temporary: members are initialised in order of declaration, and this one
    // reads from it.
    const std::filesystem::path _folder = _temporary.Path();
};

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

TEST_F(FilesTest, PathsStayInsideThePersistentFolder) {
    EXPECT_EQ(engine::Files::InPersistentData("Progress/data"), _folder / "Progress/data");
    for (const char* bad : {"", "/etc/passwd", "../outside", "a/../../b"})
        EXPECT_THROW(engine::Files::InPersistentData(bad), engine::ArgumentException) << bad;
    // A path may step up as long as it stays inside, and its parts are kept as written.
    EXPECT_EQ(engine::Files::InPersistentData("a/../b"), _folder / "a/../b");
}

TEST_F(FilesTest, AtomicWritesReplaceTheWholeFile) {
    const auto file = _folder / "f";
    engine::Files::WriteAtomically(file, Text("first, and longer"));
    // Shorter than the first text, so leftover bytes at the end would show.
    engine::Files::WriteAtomically(file, Text("second"));
    EXPECT_EQ(engine::Files::ReadAllBytes(file), Text("second"));
    EXPECT_FALSE(engine::Files::Exists(engine::Files::TemporaryFor(file)));
    EXPECT_THROW(engine::Files::ReadAllBytes(_folder / "missing"), engine::IOException);
}

TEST_F(FilesTest, AFailedWriteLeavesTheOldFile) {
    const auto file = _folder / "f";
    engine::Files::WriteAtomically(file, Text("good"));
    // Files may grow to 4 KiB only: the next write fails half way, as on a full disk.
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // SIGXFSZ ends the process by default; when it is ignored, the write past the limit reports an
    // error instead.
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so the old value can be restored afterwards without special
    // rights.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(engine::Files::WriteAtomically(file, std::vector<uint8_t>(10000, 7)),
                 engine::IOException);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(engine::Files::ReadAllBytes(file), Text("good"));
    EXPECT_FALSE(engine::Files::Exists(engine::Files::TemporaryFor(file)));
}
