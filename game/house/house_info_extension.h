// The house's progress on a menu of the in-game display: a fill bar and stars that follow the
// current level's cargo supply.
#pragma once
#include <memory>

#include "engine/core/array.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/image.h"
#include "game/cargo/cargo_stack_component.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_extension.h"

class HouseInfoExtension : public MenuExtension, public BaseMenu::IExtension {
public:
    engine::Ref<engine::Image> filledImage;
    engine::Array<engine::Ref<engine::Image>> stars = nullptr;

    /// Follows the current level's cargo supply each frame of that level; the extension's
    /// object is shown exactly when the level has one.
    void Prepare(const engine::Ref<BaseMenu>& menu) override;
    /// Star i of n shows when its threshold (i + 1) / n is at or below `progress`, so that full
    /// progress shows every star.
    void UpdateStars(float progress);

    REFLECT_DERIVED(HouseInfoExtension, MenuExtension, filledImage, stars)

private:
    void Follow(float elapsed, const engine::Any& data);

    std::weak_ptr<CargoStackComponent::Data> _stackComp;
    RoutineManager::Routine _follow;
};
