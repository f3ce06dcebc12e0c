/*
 * Values are held as text and parsed anew at each typed read, so the same key can be read as a
 * string, a number or a flag. A missing key and text that does not parse both lead to the caller's
 * fallback, and the log shows the value returned, not which case applied.
 */
#include "engine/sdk/simulated_remote_config.h"

#include "engine/base/errors.h"
#include "engine/core/text_parse.h"
#include "engine/sdk/call_log.h"
#include "engine/sdk/detail/text.h"

namespace engine::sdk {

namespace {

void Call(std::string name, std::vector<std::string> arguments, std::string result) {
    CallLog::RecordCall("remoteConfig", std::move(name), std::move(arguments), std::move(result));
}

}  // namespace

// Null means the key is absent. Use the pointer at once: Initialize and SetValues replace the set
// it was found in.
const std::string* SimulatedRemoteConfig::Find(const std::string& key) {
    return _values.TryFind(key);
}

void SimulatedRemoteConfig::Initialize(std::string_view json) {
    try {
        // If reading throws, the assignment never happens and the earlier values stay in force;
        // the failure is recorded and passed on to the caller.
        _values = ReadRemoteValues(json);
    } catch (const FormatException& error) {
        Call("Initialize", {std::to_string(json.size()) + " bytes"}, error.what());
        throw;
    }
    Call("Initialize", {std::to_string(json.size()) + " bytes"},
         std::to_string(_values.Count()) + " values");
}

bool SimulatedRemoteConfig::TryGetString(const std::string& key, std::string& value) {
    const std::string* text = Find(key);
    Call("TryGetString", {key}, text ? *text : "none");
    // On a missing key the caller's `value` is left untouched.
    if (!text) return false;
    value = *text;
    return true;
}

std::string SimulatedRemoteConfig::GetString(const std::string& key, const std::string& fallback) {
    const std::string* text = Find(key);
    const std::string value = text ? *text : fallback;
    Call("GetString", {key, fallback}, value);
    return value;
}

int32_t SimulatedRemoteConfig::GetInt(const std::string& key, int32_t fallback) {
    const std::string* text = Find(key);
    int32_t value = 0;
    // The null test comes first, so a missing key is never parsed. With fallback 5, the text "12"
    // gives 12, while "abc" or no entry gives 5.
    if (!text || !TryParseInt32(*text, value)) value = fallback;
    Call("GetInt", {key, std::to_string(fallback)}, std::to_string(value));
    return value;
}

float SimulatedRemoteConfig::GetFloat(const std::string& key, float fallback) {
    const std::string* text = Find(key);
    float value = 0;
    if (!text || !TryParseFloat(*text, value)) value = fallback;
    Call("GetFloat", {key, detail::Number(fallback)}, detail::Number(value));
    return value;
}

bool SimulatedRemoteConfig::GetBool(const std::string& key, bool fallback) {
    const std::string* text = Find(key);
    bool value = false;
    if (!text || !TryParseBool(*text, value)) value = fallback;
    Call("GetBool", {key, detail::Bool(fallback)}, detail::Bool(value));
    return value;
}

}  // namespace engine::sdk
