#include "engine/sdk/simulated_remote_config.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/base/errors.h"
#include "engine/sdk/call_log.h"
#include "engine/sdk/detail/text.h"

namespace engine::sdk {

namespace {

void Call(std::string name, std::vector<std::string> arguments, std::string result) {
    CallLog::RecordCall("remoteConfig", std::move(name), std::move(arguments), std::move(result));
}

std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The whole of `text` (blanks around it aside) as a number of type N.
template <class N>
bool TryParse(std::string_view text, N& value) {
    text = Trimmed(text);
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool TryParseBool(std::string_view text, bool& value) {
    text = Trimmed(text);
    auto is = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
        return true;
    };
    if (is("true"))
        value = true;
    else if (is("false"))
        value = false;
    else
        return false;
    return true;
}

}  // namespace

const std::string* SimulatedRemoteConfig::Find(const std::string& key) {
    return _values.TryFind(key);
}

void SimulatedRemoteConfig::Initialize(std::string_view json) {
    try {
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
    if (!text || !TryParse(*text, value)) value = fallback;
    Call("GetInt", {key, std::to_string(fallback)}, std::to_string(value));
    return value;
}

float SimulatedRemoteConfig::GetFloat(const std::string& key, float fallback) {
    const std::string* text = Find(key);
    float value = 0;
    if (!text || !TryParse(*text, value) || !std::isfinite(value)) value = fallback;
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
