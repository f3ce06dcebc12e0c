// Names of scene objects that level components own: "owner.id", where owner is the start index
// of the owning component and id a number of its own choosing.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/dictionary.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class LevelStateManager {
public:
    struct Key {
        int32_t owner = -1;
        int32_t id = -1;

        bool operator==(const Key& other) const { return owner == other.owner && id == other.id; }
        /// "Key(" owner "," id ")".
        std::string ToString() const;
    };

    /// The key in the name of `obj` (digits, '.', digits); (-1, -1) for none, an empty name or
    /// any other name.
    static Key GetKey(const engine::Ref<engine::GameObject>& obj);
    /// The key in `name`, by the rule of GetKey.
    static Key ParseKey(const std::string& name);

private:
    struct KeyHash {
        size_t operator()(const Key& key) const {
            return std::hash<int64_t>()((static_cast<int64_t>(key.owner) << 32) ^
                                        static_cast<uint32_t>(key.id));
        }
    };

    static constexpr int32_t _zeroIndex = '0';
    static constexpr char _dot = '.';
    engine::Dictionary<Key, engine::Ref<engine::GameObject>, KeyHash> _objects;
};
