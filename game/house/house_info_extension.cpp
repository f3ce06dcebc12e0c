/*
 * Ties a menu's fill bar and stars to the current level's cargo supply. Prepare looks up the
 * supply and starts a routine on the level, which calls Follow to rewrite the widgets when the
 * progress differs from the bar's fill.
 */
#include "game/house/house_info_extension.h"

#include "engine/core/game_object.h"
#include "shell/menus/menu_manager.h"

REFLECT_DEFINE(HouseInfoExtension)

void HouseInfoExtension::Prepare(const engine::Ref<BaseMenu>& menu) {
    // Preparing again may concern another level, so the earlier routine ends before a new one is
    // started.
    _follow.Stop();
    const auto& manager = menu ? menu->MenuManager() : engine::Ref<UI::MenuManager>();
    const engine::Ref<LevelPlayer> level = manager ? manager->CurrentLevel() : nullptr;
    const auto supply = CargoStackComponent::Get(level);
    _stackComp = supply;
    GetGameObject()->SetActive(static_cast<bool>(supply));
    if (!supply) return;
    const engine::Ref<HouseInfoExtension> self(this);
    _follow = level->RoutineManager().DoRoutine(
        [self](float elapsed, const engine::Any& data) {
            if (self) self->Follow(elapsed, data);
        },
        -1.0f);
}

void HouseInfoExtension::Follow(float, const engine::Any&) {
    // The supply is held weakly; once it is released, the widgets keep their last state.
    const auto supply = _stackComp.lock();
    if (!supply || !filledImage) return;
    if (filledImage->FillAmount() == supply->Progress()) return;
    filledImage->SetFillAmount(supply->Progress());
    UpdateStars(supply->Progress());
}

void HouseInfoExtension::UpdateStars(float progress) {
    const int32_t count = stars.LengthOrZero();
    for (int32_t i = 0; i < count; ++i) {
        if (!stars[i]) continue;
        // With three stars the thresholds are 1/3, 2/3 and 1, so a progress of 0.7 shows the first
        // two.
        const float threshold = static_cast<float>(i + 1) / static_cast<float>(count);
        stars[i]->GetGameObject()->SetActive(threshold <= progress);
    }
}
