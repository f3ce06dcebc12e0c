// The menu stack as the root game context sees it. The context instantiates the menu manager's
// object at start-up and hands control to it; the menu framework above implements this.
#pragma once
#include "engine/core/object.h"
#include "level/context/base_game_context_fwd.h"

class IMenuManager {
public:
    virtual ~IMenuManager() = default;

    /// Keeps `context` as the manager's context and starts the game; `testMode` tells whether
    /// a level placed in the scene runs on its own for testing.
    virtual void StartGame(const engine::Ref<BaseGameContext<>>& context, bool& testMode) = 0;
};
