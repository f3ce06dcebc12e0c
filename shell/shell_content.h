// The content kinds of the game shell: makes the asset database read level files and level
// catalogues (the shell's replaying level set among them).
#pragma once

class ShellContent {
public:
    /// Registers the level files' kinds and the catalogue kinds; may run more than once.
    static void Register();
};
