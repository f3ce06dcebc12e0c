/*
 * Turns object names such as "12.3" into owner and id keys, with the default key standing for
 * every name that does not parse.
 */
#include "level/runtime/level_state_manager.h"

#include <limits>

std::string LevelStateManager::Key::ToString() const {
    return "Key(" + std::to_string(owner) + "," + std::to_string(id) + ")";
}

LevelStateManager::Key LevelStateManager::GetKey(const engine::Ref<engine::GameObject>& obj) {
    if (!obj) return {};
    return ParseKey(obj->Name());
}

LevelStateManager::Key LevelStateManager::ParseKey(const std::string& name) {
    // Each half is at least one digit; a number too large for 32 bits names nothing.
    auto number = [&name](size_t from, size_t to, int32_t& out) {
        if (from == to) return false;
        int64_t value = 0;
        for (size_t i = from; i < to; ++i) {
            const char c = name[i];
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - _zeroIndex);
            // Checked after each digit, so `value` never comes near the 64-bit limit, however long
            // the name.
            if (value > std::numeric_limits<int32_t>::max()) return false;
        }
        out = static_cast<int32_t>(value);
        return true;
    };
    // Splits at the first dot; in "1.2.3" the second half is "2.3", which fails on its dot.
    const size_t dot = name.find(_dot);
    Key key;
    if (dot == std::string::npos || !number(0, dot, key.owner) ||
        !number(dot + 1, name.size(), key.id))
        return {};
    return key;
}
