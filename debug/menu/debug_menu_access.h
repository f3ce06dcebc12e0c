// The access configuration of the debug menu, a settings asset: the hash of the access code and
// the corner presses that open the menu before and after the tester has logged in.
#pragma once
#include <string>

#include "engine/core/array.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"

/// A corner region of the screen that the opening gesture presses.
enum class DebugMenuCorner : int32_t { TopLeft = 0, TopRight = 1 };
REFLECT_ENUM(DebugMenuCorner, TopLeft, TopRight)

class DebugMenuAccess : public engine::Object {
public:
    /// AccessCodeHash of the access code; the code itself is kept nowhere.
    std::string passwordHash;
    /// The presses that open the menu before login, in order.
    engine::Array<DebugMenuCorner> loginPattern = nullptr;
    /// The presses that open the menu once logged in.
    engine::Array<DebugMenuCorner> shortPattern = nullptr;

    /// Whether `code` hashes to `passwordHash` (letter case of the stored hex aside); false
    /// without a stored hash.
    [[nodiscard]] bool Accepts(const std::string& code) const;

    REFLECT_DERIVED(DebugMenuAccess, engine::Object, passwordHash, loginPattern, shortPattern)
};
