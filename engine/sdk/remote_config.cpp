/*
 * Turns one JSON object into a flat set of texts by key. ReadRemoteValues parses within the limits
 * and walks the members in order, while ValueText converts each value or reports that there is
 * none. Faults found here leave through Fail as a FormatException with a common prefix, and since
 * the set is built in a local, a fault hands the caller no partial result.
 */
#include "engine/sdk/remote_config.h"

#include "engine/base/errors.h"
#include "engine/net/json_value.h"

namespace engine::sdk {

namespace {

constexpr size_t kMaxSetBytes = size_t{1} << 20;

[[noreturn]] void Fail(const std::string& problem) {
    throw FormatException("remote configuration: " + problem);
}

std::string Member(std::string_view key) { return "\"" + std::string(key) + "\""; }

// The text of a member's value; false for null.
bool ValueText(const JsonValue& value, std::string_view key, std::string& text) {
    switch (value.GetKind()) {
        case JsonValue::Kind::Null:
            return false;
        case JsonValue::Kind::Array: {
            // Clearing first makes an empty array an empty text, which still counts as a value.
            // The array [1, true, "a"] becomes "1,true,a".
            text.clear();
            for (size_t i = 0; i < value.Count(); ++i) {
                std::string element;
                if (!value.At(i).TryGetText(element))
                    Fail(Member(key) + "[" + std::to_string(i) +
                         "]: expected a string, a number or a boolean");
                text += (i ? "," : "") + element;
            }
            return true;
        }
        default:
            if (!value.TryGetText(text))
                Fail(Member(key) + ": expected a string, a number, a boolean, an array or null");
            return true;
    }
}

}  // namespace

RemoteValues ReadRemoteValues(std::string_view json) {
    JsonValue root;
    std::string error;
    // One level more than a set holds, so that a nested member is named in its fault.
    if (!JsonValue::TryParse(json, root, error, JsonValue::Limits{kMaxSetBytes, 3})) Fail(error);
    if (root.GetKind() != JsonValue::Kind::Object) Fail("expected an object of values");
    RemoteValues values;
    for (size_t i = 0; i < root.Count(); ++i) {
        const std::string key(root.KeyAt(i));
        std::string text;
        // A null member adds no entry, which keeps it distinct from a member whose text is empty.
        if (ValueText(root.At(i), key, text)) values[key] = std::move(text);
    }
    return values;
}

}  // namespace engine::sdk
