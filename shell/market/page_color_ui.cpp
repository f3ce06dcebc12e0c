/*
 * Runs the tab strip's own step, then colours the background from the one or two tabs nearest the
 * carousel's fractional position, leaving it untouched when there is no colour to read.
 */
#include "shell/market/page_color_ui.h"

#include "engine/math/color.h"
#include "engine/math/mathf.h"

REFLECT_DEFINE(PageColorUI)

namespace {

/// The colour of the first image of `tab`; none when it has no image.
bool TryGetTabColor(const engine::Ref<UIItem>& tab, engine::Color& color) {
    if (!tab || tab->images.LengthOrZero() == 0 || !tab->images[0]) return false;
    color = tab->images[0]->GetColor();
    return true;
}

}  // namespace

void PageColorUI::Update() {
    UIPageTabs::Update();
    const int32_t count = tabs.Count();
    if (!pageBackground || !pageCollection || count == 0) return;
    const float p = pageCollection->CurrentProgress();
    // With three tabs, progress 1.25 gives tabs 1 and 2 and a blend of 0.25. Progress 2.3 clamps
    // both to 2, so the blend is skipped.
    const int32_t a = engine::Mathf::Clamp(engine::Mathf::FloorToInt(p), 0, count - 1);
    const int32_t b = engine::Mathf::Clamp(engine::Mathf::CeilToInt(p), 0, count - 1);
    engine::Color color;
    if (!TryGetTabColor(tabs[a], color)) return;
    engine::Color toward;
    if (a != b && TryGetTabColor(tabs[b], toward))
        color = engine::Color::LerpUnclamped(color, toward, p - static_cast<float>(a));
    pageBackground->SetColor(color);
}
