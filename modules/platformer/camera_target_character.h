// What the side camera reads of a character it follows, kept apart from the camera so that a
// character can offer it without knowing the camera.
#pragma once
#include "engine/math/vector.h"

namespace Platformer {

class ITargetCharacter {
public:
    virtual ~ITargetCharacter() = default;
    /// The point the camera frames.
    virtual engine::Vector3 Center() const = 0;
    /// Whether the character stands on ground.
    virtual bool OnGroundStanding() const = 0;
};

}  // namespace Platformer
