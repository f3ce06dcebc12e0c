#include "shell/shell_content.h"

#include "level/runtime/level_importer.h"

void ShellContent::Register() { LevelImporter::Register(); }
