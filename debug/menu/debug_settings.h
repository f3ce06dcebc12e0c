// Whether the game runs with debugging on: the debug menu is made, and its stored remote
// configuration applied, only then. On by default (tests, debug builds); the game runner
// switches it off in its release build unless asked for it.
#pragma once

class DebugSettings {
public:
    static bool Enabled();
    static void SetEnabled(bool enabled);
};
