// MainMenu: the first screen. Its buttons only raise callbacks, which the screen flow fills;
// GenericMenu holds parts that game code reaches by index.
#pragma once
#include "engine/core/array.h"
#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "shell/menus/base_menu.h"

class MainMenu : public BaseMenu {
public:
    using MenuCallback = engine::Action<engine::Ref<MainMenu>>;

    engine::Ref<engine::Button> playButton;
    /// May be none.
    engine::Ref<engine::Button> levelsButton;
    engine::Ref<engine::Button> marketButton;
    MenuCallback onPlayGame;
    MenuCallback openLevelsMenu;
    MenuCallback openMarket;

    /// The base start-up, then the buttons (play required).
    void Awake() override;

private:
    void Play() { onPlayGame.Invoke(engine::RefTo(this)); }
    void Levels() { openLevelsMenu.Invoke(engine::RefTo(this)); }
    void Market() { openMarket.Invoke(engine::RefTo(this)); }

    REFLECT_DERIVED(MainMenu, BaseMenu, playButton, levelsButton, marketButton)
};

class GenericMenu : public BaseMenu {
public:
    engine::Array<engine::Ref<engine::Button>> buttons = nullptr;
    engine::Array<engine::Ref<engine::Text>> texts = nullptr;
    engine::Array<engine::Ref<engine::Image>> images = nullptr;
    engine::Array<engine::Ref<engine::Text>> tmpTexts = nullptr;
    engine::Array<engine::Ref<engine::RectTransform>> transforms = nullptr;

    REFLECT_DERIVED(GenericMenu, BaseMenu, buttons, texts, images, tmpTexts, transforms)
};
