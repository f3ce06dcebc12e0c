// The user-interface components that content names by "$type" alone: calling this once makes the
// type registry know them by name even in a program whose code refers to none of them.
#pragma once

namespace engine {

/// Makes the event system, the canvases, raycasters, rect transforms, graphics and widgets known by name.
void KnowUiContentTypes();

}  // namespace engine
