// The shell's types that content names by "$type" alone: calling this once makes the type
// registry know them by name even in a program whose code refers to none of them.
#pragma once

/// Makes the menus, the menu manager and the menu extension base known by name.
void KnowShellContentTypes();
