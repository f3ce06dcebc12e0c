// How the simulated services write the arguments of calls into the call log.
#pragma once
#include <string>

#include "engine/reflect/reflect.h"
#include "engine/sdk/analytics.h"

namespace engine::sdk::detail {

/// The shortest text that reads back as the same number.
std::string Number(double value);
std::string Number(float value);
std::string Bool(bool value);
/// A string as it is, an integer in decimal, a float as Number.
std::string Text(const ParameterValue& value);
/// "{name: value, ...}" in the parameters' order.
std::string Text(const EventParameters& parameters);
std::string Text(const TextParameters& parameters);

/// The registered name of an enumeration value, or its number when it has none.
template <class E>
std::string Name(E value) {
    const auto number = static_cast<int64_t>(value);
    const std::string_view name = TypeOf<E>().EnumName(number);
    return name.empty() ? std::to_string(number) : std::string(name);
}

}  // namespace engine::sdk::detail
