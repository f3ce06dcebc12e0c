#include "shell/shell_content.h"

#include "level/runtime/level_importer.h"
#include "level/runtime/level_set_importer.h"
#include "shell/context/base_level_player.h"
#include "shell/context/level_set.h"

void ShellContent::Register() {
    LevelImporter::Register();
    LevelImporter::RegisterKind(engine::TypeOf<BaseLevel>());
    LevelSetImporter::RegisterKind(engine::TypeOf<BaseLevelSet>());
    LevelSetImporter::RegisterKind(engine::TypeOf<LevelSet>());
}
