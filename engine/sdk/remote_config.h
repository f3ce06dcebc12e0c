// The publisher's remote configuration: named values, read as text, integer, float or boolean
// with a default for a key it does not hold. It starts empty and may be initialised again at
// any time with a whole set (a JSON text), which replaces the values it held.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/dictionary.h"

namespace engine::sdk {

/// A remote-configuration set: the text of each value by key, in the set's order.
using RemoteValues = Dictionary<std::string, std::string>;

/// Reads a remote-configuration set: a JSON object whose members are strings (as they are),
/// numbers and booleans (as their JSON text), arrays of those (the texts joined by ",") or null
/// (the key is left out). FormatException "remote configuration: <problem>", naming the member,
/// for any other text, for a text over 1 MiB and for members nested deeper.
RemoteValues ReadRemoteValues(std::string_view json);

class IRemoteConfiguration {
public:
    virtual ~IRemoteConfiguration() = default;
    /// Replaces every value with the set `json` (see ReadRemoteValues); on a FormatException
    /// the values held before stay.
    virtual void Initialize(std::string_view json) = 0;
    /// The text under `key`; false when there is none.
    [[nodiscard]] virtual bool TryGetString(const std::string& key, std::string& value) = 0;
    /// The text under `key`, or `fallback`.
    virtual std::string GetString(const std::string& key, const std::string& fallback) = 0;
    /// The value under `key` read as a whole 32-bit number (blanks around it aside), or
    /// `fallback` when there is none or it is not one.
    virtual int32_t GetInt(const std::string& key, int32_t fallback) = 0;
    /// The value read as a finite float ('.' as decimal separator), or `fallback`.
    virtual float GetFloat(const std::string& key, float fallback) = 0;
    /// The value read as true or false (any letter case, blanks around it aside), or `fallback`.
    virtual bool GetBool(const std::string& key, bool fallback) = 0;
};

}  // namespace engine::sdk
