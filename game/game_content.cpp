// The content kinds of the cargo game: the asset database reads the houses' level sets from
// start-up.
#include "game/context/cargo_game_context.h"
#include "level/runtime/level_set_importer.h"

namespace {

[[maybe_unused]] const bool kCargoKinds = [] {
    LevelSetImporter::RegisterKind(engine::TypeOf<CargoLevelSet>());
    return true;
}();

}  // namespace
