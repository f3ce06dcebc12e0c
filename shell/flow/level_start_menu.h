// LevelStartMenu: a tap-to-play screen shown when a level starts. Game code asks for it with the
// action to run when the player taps play; every action asked for during one level runs, in
// order, on that tap, and the screen is shown once per level. Asked for after the screen was
// left, an action runs at once. StartMenuTestComponent is a level component that asks for the
// screen and passes the start on through its links.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "foundation/pools/reusable_cache.h"
#include "level/runtime/base_component.h"
#include "level/runtime/logic_connections.h"
#include "shell/context/base_level_player.h"
#include "shell/menus/base_menu.h"

namespace VarivAdovovOzozu::UI {
class MenuManager;
}

class LevelStartMenu : public BaseMenu {
public:
    /// The player's extra under which the actions wait for the tap.
    static constexpr const char* c_levelStartActionKey = "lsm_start";

    engine::Ref<engine::Button> playButton;
    /// Played when the player taps play.
    ReusableReference gameStartSoundEffect;

    /// Shows the screen that the flow of `player`'s context holds among its extra menus at
    /// `extraMenuIndex`, with `onLevelStart` to run on the tap. Without such a screen (a
    /// warning names what is missing), or without a shell player and a flow playing a level,
    /// `onLevelStart` runs at once.
    static void OpenMenu(const engine::Ref<LevelPlayer>& player, int32_t extraMenuIndex,
                         engine::Action<>::Handler onLevelStart);
    /// Adds `onLevelStart` to the player's actions and, once per level, pushes this screen as
    /// soon as the flow is idle; after the screen was left for this level, runs it at once.
    void OpenMenu(const engine::Ref<VarivAdovovOzozu::UI::MenuManager>& flow,
                  const engine::Ref<BaseLevelPlayer<>>& player,
                  engine::Action<>::Handler onLevelStart);
    /// Adds `action` after the actions waiting in `player`'s extra.
    static void AddOnStartAction(const engine::Ref<BaseLevelPlayer<>>& player,
                                 engine::Action<>::Handler action);

    /// The extensions, then the flow's current player; a new level rewires the play button.
    void Prepare() override;
    /// Plays the start sound and closes the screen; the waiting actions run when it is closed.
    /// False when the stack refuses.
    bool PlayGame();
    /// The level session the screen was last prepared for.
    uint32_t CurrentSession() const { return _currentSession; }

private:
    void PlayGameAction() { (void)PlayGame(); }
    void StartLevel(engine::Ref<::UI::MenuManager> manager);
    /// Takes the waiting actions from the flow's current player and runs them.
    void FireOnLevelStart();

    engine::Ref<VarivAdovovOzozu::UI::MenuManager> _menuManager;
    engine::Ref<BaseLevelPlayer<>> _player;
    uint32_t _currentSession = 0;
    uint32_t _pushedForSession = 0;

    REFLECT_DERIVED(LevelStartMenu, BaseMenu, playButton, gameStartSoundEffect)
};

class StartMenuTestComponent : public ComponentDefinition<StartMenuTestComponent> {
public:
    class Data : public BaseComponent {
    public:
        /// Output 0 is pushed, with no parameter, when the level is started from the screen.
        std::shared_ptr<LogicConnections> connections = std::make_shared<LogicConnections>();
        /// Seconds of fixed-step time before the screen is asked for; 0 asks at once.
        float subscribeDelay = 0.0f;

        void Start(const InitArgs& initData) override;
        std::shared_ptr<LogicConnections> Connections() const override { return connections; }
        void SetConnections(std::shared_ptr<LogicConnections> links) override {
            connections = std::move(links);
        }

        LEVEL_COMPONENT(StartMenuTestComponent, BaseComponent, connections, PRIVATE(_components),
                        subscribeDelay)

    private:
        void Subscribe();
        void Delayed(bool completed, engine::Any data);
        void LeveStarted();

        std::shared_ptr<ComponentDictionary> _components;
        engine::Ref<BaseLevelPlayer<>> _player;
    };
};
