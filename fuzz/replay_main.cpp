// Runs a harness on every file of the given folders (or files); with --write-seeds FOLDER,
// writes the harness's seed inputs there instead.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/harness.h"

namespace {

// Returns 1 so that callers can add up the inputs. A failed check aborts the process, so there is
// no failure result to pass back.
int RunFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Needs exactly a flag and a folder; with other argument counts every argument is taken as a
    // path to replay.
    if (argc == 3 && std::string(argv[1]) == "--write-seeds") {
        std::filesystem::create_directories(argv[2]);
        FuzzWriteSeeds(argv[2]);
        return 0;
    }
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        if (std::filesystem::is_directory(path)) {
            std::vector<std::filesystem::path> entries;
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file()) entries.push_back(entry.path());
            // Directory iteration has no specified order; sorting makes replays repeatable.
            // Subfolders are not entered.
            std::sort(entries.begin(), entries.end());
            for (const auto& entry : entries) files += RunFile(entry);
        } else {
            files += RunFile(path);
        }
    }
    std::printf("replayed %d inputs\n", files);
    // Replaying nothing is reported as failure, so an empty folder cannot pass for a successful
    // run.
    return files > 0 ? 0 : 1;
}
