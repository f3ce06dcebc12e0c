// The readers of the version service's answers: whatever the text, each either reads three
// numbers or reads none and writes nothing.
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <utility>

#include "fuzz/harness.h"
#include "services/version/version_setting.h"

namespace {

// The three numbers start at a marker value, so a refusal that comes after a partial write shows
// up: had a reader stored a major of 1 before rejecting the minor, 1 would differ from -7. An
// accepted answer may hold any numbers, -7 included.
void Check(bool (*read)(std::string_view, int32_t&, int32_t&, int32_t&), std::string_view text) {
    int32_t major = -7, minor = -7, patch = -7;
    if (read(text, major, minor, patch)) return;
    if (major != -7 || minor != -7 || patch != -7) std::abort();  // a refused answer wrote
}

}  // namespace

// Both readers get every text, so each also meets answers shaped for the other.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(&VersionSetting::TryReadNewVersionAnswer, text);
    Check(&VersionSetting::TryReadCurrentVersionAnswer, text);
    return 0;
}

// Covers strings, plain numbers, signs and blanks, missing parts and extra ones; 2147483648 is one
// above the largest int32_t.
void FuzzWriteSeeds(const std::filesystem::path& folder) {
    const std::pair<const char*, const char*> seeds[] = {
        {"new_version", R"([true, ["1", "4", "8"]])"},
        {"new_numbers", R"([1, [2, 0, 13, 99]])"},
        {"current_version", R"(["2", "0", "13"])"},
        {"signed_blanks", R"([" 1 ", "+4", "-7"])"},
        {"not_integers", R"([true, ["1", "4.5", "x"]])"},
        {"too_big", R"(["2147483648", "0", "1"])"},
        {"short", R"([true, ["1", "4"]])"},
        {"object", R"({"major": 1, "minor": 4, "patch": 7})"},
        {"plain", "404 page not found"},
    };
    for (const auto& [name, text] : seeds) std::ofstream(folder / name, std::ios::binary) << text;
}
