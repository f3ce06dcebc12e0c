#include "shell/shell_content.h"

#include "level/runtime/level_importer.h"
#include "shell/context/base_level_player.h"

void ShellContent::Register() {
    LevelImporter::Register();
    LevelImporter::RegisterKind(engine::TypeOf<BaseLevel>());
}
