#include "shell/flow/menu_manager.h"

#include "level/context/base_game_context.h"

REFLECT_DEFINE(VarivAdovovOzozu::UI::MenuManager)

namespace VarivAdovovOzozu::UI {

bool MenuManager::TryGetLastOpenedLinearIndex(int32_t& index) const {
    index = -1;
    const engine::Ref<ALevelSet> catalogue = Context() ? Context()->LevelData() : nullptr;
    return catalogue && catalogue->TryGetLinearIndex(_lastId, index);
}

}  // namespace VarivAdovovOzozu::UI
