/*
 * Formats numbers, booleans and parameter sets as the text that goes into the call log. The Text
 * overloads for sets share Braced, which takes the writer for one value as an argument, and
 * numbers end in Shortest.
 */
#include "engine/sdk/detail/text.h"

#include <charconv>

namespace engine::sdk::detail {

namespace {

// Keeping the argument's own type matters: 0.1f is written "0.1" as a float, but would be
// "0.10000000149011612" once widened to double. The buffer has room for the shortest form of
// either type.
template <class F>
std::string Shortest(F value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

template <class Map, class Write>
std::string Braced(const Map& map, Write write) {
    std::string text = "{";
    bool first = true;
    for (const auto& entry : map) {
        text += (first ? "" : ", ") + entry.key + ": " + write(entry.value);
        first = false;
    }
    return text + "}";
}

}  // namespace

std::string Number(double value) { return Shortest(value); }
std::string Number(float value) { return Shortest(value); }
std::string Bool(bool value) { return value ? "true" : "false"; }

std::string Text(const ParameterValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* integer = std::get_if<int64_t>(&value)) return std::to_string(*integer);
    return Number(std::get<double>(value));
}

std::string Text(const EventParameters& parameters) {
    return Braced(parameters, [](const ParameterValue& v) { return Text(v); });
}

std::string Text(const TextParameters& parameters) {
    return Braced(parameters, [](const std::string& v) { return v; });
}

}  // namespace engine::sdk::detail
