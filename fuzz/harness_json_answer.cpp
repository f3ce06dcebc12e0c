// The reader of JSON answers from outside: whatever the text, parsing gives a value or a reason,
// and every walk of the value (elements, members, texts, and reads past what is there) stays in
// range.
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/net/json_value.h"
#include "fuzz/harness.h"

namespace {

size_t Walk(const engine::JsonValue& value, int depth) {
    if (depth > 64) std::abort();  // deeper than the parser allows
    std::string text;
    (void)value.TryGetText(text);
    size_t seen = 1;
    const size_t count = value.Count();
    for (size_t i = 0; i < count; ++i) {
        seen += Walk(value.At(i), depth + 1);
        if (value.GetKind() == engine::JsonValue::Kind::Object &&
            value.Get(value.KeyAt(i)).IsNone())
            std::abort();
    }
    if (!value.At(count).IsNone() || !value.KeyAt(count).empty()) std::abort();
    (void)value.Get("0");
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::JsonValue value;
    std::string error;
    if (!engine::JsonValue::TryParse(text, value, error)) {
        if (error.empty() || !value.IsNone()) std::abort();
        return 0;
    }
    Walk(value, 0);
    return 0;
}

void FuzzWriteSeeds(const std::filesystem::path& folder) {
    const std::pair<const char*, const char*> seeds[] = {
        {"version_list", R"([true, ["1", "4", "7"]])"},
        {"version_root", R"(["2", "0", "13"])"},
        {"set_names", R"(["default", "cheap_upgrades"])"},
        {"object", R"({"major": 1, "minor": "4", "patch": 7.0, "tags": {"a": null}})"},
        {"deep", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]"},
        {"strings", R"(["\u00e9\ud83d\ude00", "\"[{", "\\"])"},
        {"broken", R"({"major": )"},
        {"plain", "404 page not found"},
    };
    for (const auto& [name, text] : seeds) std::ofstream(folder / name, std::ios::binary) << text;
}
