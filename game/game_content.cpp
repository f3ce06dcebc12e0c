// The content kinds and project settings of the cargo game: the asset database reads the
// houses' level sets from start-up, and the layer of the boxes lying in an area has its name.
#include "engine/physics/layer_mask.h"
#include "game/cargo/box_control_script.h"
#include "game/context/cargo_game_context.h"
#include "level/runtime/level_set_importer.h"

namespace {

/// The layer the boxes lying in an area move to.
constexpr int32_t kCargoBoxLayer = 12;

[[maybe_unused]] const bool kCargoKinds = [] {
    LevelSetImporter::RegisterKind(engine::TypeOf<CargoLevelSet>());
    if (engine::LayerMask::NameToLayer(BoxControlScript::c_layerName) < 0 &&
        engine::LayerMask::LayerToName(kCargoBoxLayer).empty())
        engine::LayerMask::SetLayerName(kCargoBoxLayer, BoxControlScript::c_layerName);
    return true;
}();

}  // namespace
