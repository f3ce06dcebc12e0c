// The content kinds of the game shell: the asset database reads the shell's level files and its
// level catalogues (the replaying level set among them) from start-up.
#include "level/runtime/level_importer.h"
#include "level/runtime/level_set_importer.h"
#include "shell/context/base_level_player.h"
#include "shell/context/level_set.h"

namespace {

[[maybe_unused]] const bool kShellKinds = [] {
    LevelImporter::RegisterKind(engine::TypeOf<BaseLevel>());
    LevelSetImporter::RegisterKind(engine::TypeOf<BaseLevelSet>());
    LevelSetImporter::RegisterKind(engine::TypeOf<LevelSet>());
    return true;
}();

}  // namespace
