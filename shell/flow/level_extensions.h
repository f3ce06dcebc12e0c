// Menu extensions that show where the player is and pace a screen: LevelTextExtension names the
// last opened level ("LEVEL 1"), LevelProgressBar shows one cell per sub-level of the current
// level (the completed ones in their second state) and the current and next level numbers, and
// DelayedFadeInExtension keeps a group hidden and untouchable for a moment after the screen
// opens, then fades it in.
#pragma once
#include <cstdint>
#include <string>

#include "engine/reflect/reflect.h"
#include "engine/ui/canvas_group.h"
#include "shell/flow/list_element.h"
#include "shell/menus/base_menu.h"
#include "shell/menus/menu_extension.h"
#include "shell/menus/text_reference.h"
#include "shell/menus/ui_collection.h"

class LevelTextExtension : public MenuExtension, public BaseMenu::IExtension {
public:
    TextReference text;
    std::string levelTextPrefix = "LEVEL ";
    std::string levelTextPostFix;
    /// Added to the level number shown.
    int32_t indexOffset = 0;

    /// Prefix, the last opened level's number (its linear index + indexOffset + 1) and postfix;
    /// empty when the flow does not know the index; nothing with a manager that is not the
    /// screen flow.
    void Prepare(const engine::Ref<BaseMenu>& menu) override;

    REFLECT_DERIVED(LevelTextExtension, MenuExtension, text, levelTextPrefix, levelTextPostFix,
                    indexOffset)
};

class LevelProgressBar : public MenuExtension, public BaseMenu::IExtension {
public:
    using ProgressBar = UICollection<ListElement>;

    TextReference leftProgress;
    TextReference rightProgress;
    ProgressBar bar;

    /// One cell per sub-level of the last opened level, the completed ones first in their
    /// secondary state; the current and next level numbers (InvalidCastException when the
    /// menu's manager is not the screen flow).
    void Prepare(const engine::Ref<BaseMenu>& menu) override;

    REFLECT_DERIVED(LevelProgressBar, MenuExtension, leftProgress, rightProgress, bar)
};

class DelayedFadeInExtension : public MenuExtension, public BaseMenu::IExtension {
public:
    /// Seconds hidden, then seconds of the fade, on the menu's own timer.
    float delay = 2.0f;
    float fadeDuration = 0.25f;
    engine::Ref<engine::CanvasGroup> group;

    /// Hides the group and stops its input; after `delay` it fades in over `fadeDuration` and
    /// then takes input again. A stopped timer leaves it hidden.
    void Prepare(const engine::Ref<BaseMenu>& menu) override;

private:
    void StartFade(bool completed, engine::Any data);
    void Fade(float progress, const engine::Any& data);
    void Shown(bool completed, engine::Any data);
    void SetInput(bool enabled);

    engine::Ref<BaseMenu> _menu;

    REFLECT_DERIVED(DelayedFadeInExtension, MenuExtension, delay, fadeDuration, group)
};
