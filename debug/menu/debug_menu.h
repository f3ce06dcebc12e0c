// DebugMenu: the testers' hidden full-screen menu on its own canvas, outside the game's menu
// stack. A start-up object of the root context: it is initialised as a game-context extension,
// initialises its pages, and opens when the opening gesture (corner presses) is made. It exists
// only with debugging on (DebugSettings); otherwise it removes itself when made.
#pragma once
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/list.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "level/context/base_game_context.h"
#include "shell/context/game_context.h"

class DebugMenu;
class DebugMenuPasswordScreen;

/// A page of the debug menu.
class IDebugMenuExtension {
public:
    virtual ~IDebugMenuExtension() = default;
    virtual void Init(const engine::Ref<DebugMenu>& menu) = 0;
};

class DebugMenu : public engine::Behaviour, public BaseGameContext<>::IGameContextExtension {
public:
    /// Watches the pointer presses for the opening gesture.
    class DebugMenuOpenRitualChecker {
    public:
        /// The side of a corner region as a fraction of the screen width.
        float screenCornerPercent = 0.15f;
        /// Seconds of unscaled time within which the gesture before login must end.
        float patternInputTime = 5.0f;

        /// Binds the checker to the access screen, which knows the login and the patterns.
        void Init(const engine::Ref<DebugMenuPasswordScreen>& screen);
        /// True in the frame whose press completes the gesture.
        [[nodiscard]] bool Check();
        /// The same for a press at `position` (screen pixels from the bottom-left corner) now.
        [[nodiscard]] bool CheckPress(const engine::Vector2& position);

    private:
        void Restart(bool loggedIn);

        int32_t _patternIndex = 0;
        float _patternInputStart = 0.0f;
        engine::Ref<DebugMenuPasswordScreen> _debugMenuPasswordScreen;

        REFLECT_STRUCT(DebugMenu::DebugMenuOpenRitualChecker, screenCornerPercent, patternInputTime,
                       PRIVATE(_patternIndex), PRIVATE(_patternInputStart),
                       PRIVATE(_debugMenuPasswordScreen))
    };

    engine::Ref<engine::Canvas> canvas;
    /// The pages; the first one's object carries the access screen.
    engine::List<engine::Ref<engine::Component>> extensions = nullptr;
    DebugMenuOpenRitualChecker ritualChecker;
    engine::Ref<engine::Animator> animator;
    /// The opening animation's state hash.
    int32_t openAnim = 0;
    engine::Ref<engine::Button> closeButton;
    engine::Action<> OnMenuOpened;
    engine::Action<> OnMenuClosed;
    engine::Ref<engine::Text> version;
    engine::Ref<engine::Text> commit;

    /// Keeps the root context, initialises the pages, shows version and commit, starts closed.
    void Init(const engine::Ref<BaseGameContext<>>& context) override;
    /// Opens the menu (OnMenuOpened, canvas, animation); nothing while it is open.
    void Show();
    /// Raises OnMenuClosed and closes the menu, also when it is closed already.
    void Hide();
    /// Open while the canvas is enabled; setting it opens (with the animation, without
    /// OnMenuOpened) or closes the canvas.
    bool IsMenuOpened() const;
    void SetIsMenuOpened(bool opened);
    const engine::Ref<GameContext>& Context() const { return _context; }

    /// Removes the menu's object when debugging is off.
    void Awake() override;
    /// Opens the menu when the gesture is complete.
    void Update() override;

private:
    void PlayOpenAnimation();

    engine::Ref<GameContext> _context;

    REFLECT_DERIVED(DebugMenu, engine::Behaviour, canvas, extensions, ritualChecker, animator,
                    openAnim, closeButton, version, commit, PRIVATE(_context))
};
