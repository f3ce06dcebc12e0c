// The remote-configuration reader: whatever the text, it gives a set or a FormatException; a set
// it gives is the one the simulated configuration takes, and every typed read of it answers.
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/base/errors.h"
#include "engine/sdk/call_log.h"
#include "engine/sdk/simulated_remote_config.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::sdk::RemoteValues values;
    // Only FormatException counts as a refusal; another exception type escapes and ends the run.
    try {
        values = engine::sdk::ReadRemoteValues(text);
    } catch (const engine::FormatException&) {
        return 0;
    }
    engine::sdk::SimulatedRemoteConfig config;
    config.Initialize(text);
    // Equal counts, together with finding each entry below, show that the configuration holds the
    // same set with nothing extra.
    if (config.Values().Count() != values.Count()) std::abort();
    for (const auto& entry : values) {
        std::string held;
        if (!config.TryGetString(entry.key, held) || held != entry.value) std::abort();
        (void)config.GetInt(entry.key, 0);
        (void)config.GetFloat(entry.key, 0.0f);
        (void)config.GetBool(entry.key, false);
    }
    // The log is static, so clearing it keeps one input's entries from carrying over to the next.
    engine::sdk::CallLog::Clear();
    return 0;
}

// Includes repeated and empty keys, nested values, a number above the 32-bit range, a top-level
// array and text that ends inside a string.
void FuzzWriteSeeds(const std::filesystem::path& folder) {
    const std::pair<const char*, const char*> seeds[] = {
        {"pacing", R"({"InterstitialFirstDRD": 30, "InterstitialFrequencyDRD": "45",
                       "InterstitialPopupEnabledDRD": "TRUE", "RateUsFirst": 120.5})"},
        {"lists", R"({"homeUnlockCosts": [100, 250, "x", 1e3], "homeEconomyScales": "1,1.5,,2",
                      "empty": [], "gone": null})"},
        {"escapes", R"({"na\u00efve \"key\"": "line\nbreak", "": false, "dup": 1, "dup": 2})"},
        {"nested", R"({"a": {"b": [1, [2]]}})"},
        {"numbers", R"({"big": 3000000000, "neg": -7, "tiny": 1e-300, "huge": 1e308})"},
        {"not_an_object", "[1, 2, 3]"},
        {"cut_short", R"({"key": "val)"},
    };
    // Each temporary stream is closed at the end of its statement, so every seed is complete on
    // disk before the next is opened.
    for (const auto& [name, text] : seeds) std::ofstream(folder / name, std::ios::binary) << text;
}
