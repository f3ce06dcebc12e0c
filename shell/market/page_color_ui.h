// PageColorUI: a tab strip that also tints a page background with its tabs' colours, blending
// between the two tabs around the carousel's fractional page position while the player swipes.
#pragma once
#include "engine/reflect/reflect.h"
#include "engine/ui/image.h"
#include "shell/menus/ui_page_collection.h"

class PageColorUI : public UIPageTabs {
public:
    /// Takes the colour; may be none.
    engine::Ref<engine::Image> pageBackground;

    /// The tab strip's own step, then the tint: the colour of the first image of tab
    /// floor(progress), blended toward tab ceiling(progress) by the fraction, both held within
    /// the tabs.
    void Update() override;

    REFLECT_DERIVED(PageColorUI, UIPageTabs, pageBackground)
};
