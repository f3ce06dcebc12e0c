/*
 * Holds back a level's start until the player taps. Requests are joined into one action kept in an
 * extra on the level's player, and the screen is pushed when the flow becomes available. Preparing
 * the screen records the session; the tap pops the screen, and the callback of that pop takes the
 * extra and runs it. Two session numbers steer this: one stops a second push, the other tells
 * whether the screen was already prepared for this level.
 */
#include "shell/flow/level_start_menu.h"

#include <string>
#include <utility>

#include "engine/base/errors.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "engine/math/vector.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(LevelStartMenu)
LEVEL_COMPONENT_DEFINE(StartMenuTestComponent)

namespace {

/// The screen flow that manages `menu`; InvalidCastException for another manager.
engine::Ref<VarivAdovovOzozu::UI::MenuManager> FlowOf(const BaseMenu& menu) {
    const auto flow = menu.MenuManager().As<VarivAdovovOzozu::UI::MenuManager>();
    if (!flow) engine::detail::ThrowInvalidCast();
    return flow;
}

}  // namespace

void LevelStartMenu::OpenMenu(const engine::Ref<LevelPlayer>& player, int32_t extraMenuIndex,
                              engine::Action<>::Handler onLevelStart) {
    const engine::Ref<BaseLevelPlayer<>> shell = player.As<BaseLevelPlayer<>>();
    const engine::Ref<AGameContext> context = shell ? shell->Context() : nullptr;
    const engine::Ref<VarivAdovovOzozu::UI::MenuManager> flow =
        context ? context->MenuManager() : nullptr;
    // Whatever is missing here, control falls through to the last line, so the level starts even
    // without a screen to tap.
    if (flow && flow->CurrentPlayer()) {
        engine::Ref<LevelStartMenu> screen;
        auto& extras = flow->extraMenus;
        if (!extras.IsNull() && extraMenuIndex >= 0 && extraMenuIndex < extras.Count())
            screen = extras[extraMenuIndex].InstanceSafe().As<LevelStartMenu>();
        if (screen) {
            screen->OpenMenu(flow, shell, std::move(onLevelStart));
            return;
        }
        engine::Debug::LogWarning(engine::Format(
            "There is no {0} in extra menus at index {1} for menu manager given at context.",
            "LevelStartMenu", extraMenuIndex));
    }
    if (onLevelStart) onLevelStart();
}

void LevelStartMenu::OpenMenu(const engine::Ref<VarivAdovovOzozu::UI::MenuManager>& flow,
                              const engine::Ref<BaseLevelPlayer<>>& player,
                              engine::Action<>::Handler onLevelStart) {
    const uint32_t session = player->Session();
    const engine::Ref<LevelStartMenu> self = engine::RefTo(this);
    // With session 5 already prepared and another menu on top, no tap is coming, so the action
    // runs now. While the screen is on top, the action joins those waiting.
    if (flow->TopMenu() != self && session == _currentSession) {
        if (onLevelStart) onLevelStart();  // shown and left for this level already
        return;
    }
    AddOnStartAction(player, std::move(onLevelStart));
    // The action is stored by now. A second push is not needed when the screen is already up for
    // this session or its push is still waiting.
    if (session == _currentSession || session == _pushedForSession) return;
    // Recorded when the push is asked for, not when it happens, so further requests made while the
    // flow is busy do not queue another.
    _pushedForSession = session;
    flow->NotifyWhenAvailable([flow, self] {
        if (flow && self) (void)flow->PushMenu(self, nullptr, true);
    });
}

void LevelStartMenu::AddOnStartAction(const engine::Ref<BaseLevelPlayer<>>& player,
                                      engine::Action<>::Handler action) {
    // Stays empty when the player has no such extra yet, so the first request creates it and later
    // ones are appended and stored back.
    engine::Action<> actions;
    (void)player->TryGetExtra(std::string(c_levelStartActionKey), actions);
    actions += std::move(action);
    player->SetExtra(std::string(c_levelStartActionKey), engine::Any(std::move(actions)));
}

void LevelStartMenu::Prepare() {
    BaseMenu::Prepare();
    _menuManager = FlowOf(*this);
    _player = _menuManager->CurrentPlayer();
    // Preparing again within the same level keeps the button as it is wired.
    if (!_player || _player->Session() == _currentSession) return;
    _currentSession = _player->Session();
    if (!playButton) return;
    const auto handler = engine::Action<>::Handler::Bind(this, &LevelStartMenu::PlayGameAction);
    // The handler from an earlier level is removed first, so one tap does not call PlayGameAction
    // twice.
    playButton->onClick -= handler;
    playButton->onClick += handler;
}

bool LevelStartMenu::PlayGame() {
    (void)gameStartSoundEffect.SpawnItem(engine::Vector3::Zero, GetTransform());
    const engine::Ref<LevelStartMenu> self = engine::RefTo(this);
    // The waiting actions are run by the callback and not here, so a refused pop leaves them
    // stored for another tap.
    return MenuManager()->PopMenuControlled(
        self,
        [self](engine::Ref<::UI::MenuManager> manager) {
            if (self) self->StartLevel(manager);
        },
        true);
}

void LevelStartMenu::StartLevel(engine::Ref<::UI::MenuManager>) { FireOnLevelStart(); }

void LevelStartMenu::FireOnLevelStart() {
    const engine::Ref<BaseLevelPlayer<>> player = FlowOf(*this)->CurrentPlayer();
    if (!player) return;
    // Taken off the player before they run, so a second call does not run the same actions again.
    const auto actions = player->RemoveExtra<engine::Action<>>(std::string(c_levelStartActionKey));
    actions.Invoke();
}

void StartMenuTestComponent::Data::Start(const InitArgs& initData) {
    // A player of another type leaves this null, and OpenMenu then runs the start action at once.
    _player = initData.player.As<BaseLevelPlayer<>>();
    _components = initData.components;
    if (subscribeDelay == 0.0f) return Subscribe();
    if (!initData.player) engine::ThrowNullReference();
    // The weak binding means a component that is gone by the end of the delay asks for nothing.
    initData.player->FixedRoutineManager().DoAction(
        RoutineManager::RoutineFinish::BindWeak(std::static_pointer_cast<Data>(shared_from_this()),
                                                &Data::Delayed),
        subscribeDelay);
}

void StartMenuTestComponent::Data::Delayed(bool completed, engine::Any) {
    // A timer that was stopped early does not ask for the screen.
    if (completed) Subscribe();
}

void StartMenuTestComponent::Data::Subscribe() {
    // The screen is looked up at index 0, so the flow's first extra menu has to be a
    // LevelStartMenu for the tap to be awaited.
    LevelStartMenu::OpenMenu(
        _player, 0,
        engine::Action<>::Handler::BindWeak(std::static_pointer_cast<Data>(shared_from_this()),
                                            &Data::LeveStarted));
}

void StartMenuTestComponent::Data::LeveStarted() {
    // The links name their targets and the dictionary is where those are found, so without either
    // there is nothing to pass on.
    if (connections && _components)
        (void)connections->InvokeSimple(this, 0, engine::Any(), *_components);
}
