// The runner's boot: the start scene's root context, a menu manager that opens the start menu
// when the game starts, and a start-up extension. Each says what happens on the console.
#pragma once
#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"
#include "foundation/serialization/base_game_progress.h"
#include "level/context/base_game_context.h"
#include "shell/menus/menu_manager.h"

/// Prints `line` after the frame number and game time.
void Say(const std::string& line);

class SampleGameContext : public BaseGameContext<::BaseGameProgress> {
public:
    /// Why the boot could not make or write the save file; empty while it could.
    const std::string& SaveFault() const { return _saveFault; }
    /// Whether the save file holds exactly the current record.
    bool ProgressKept() const;

    /// Makes the save file; a failure is kept as the save fault instead of passing on.
    void EnsureGameProgress() override;

protected:
    /// Checks that the save file can be written (a failure becomes the save fault), then boots.
    void OnGameDataReady(bool dataNewlyCreated) override;
    void StartGame(std::shared_ptr<AsyncOperationGroup> group) override;

private:
    std::string _saveFault;

    REFLECT_DERIVED(SampleGameContext, BaseGameContext<::BaseGameProgress>)
};

class SampleMenuManager : public UI::MenuManager {
public:
    /// Keeps the context, then opens the first extra menu with its enter animation.
    void StartGame(const engine::Ref<BaseGameContext<>>& context, bool& testMode) override;

    REFLECT_DERIVED(SampleMenuManager, UI::MenuManager)
};

class SampleStartup : public engine::Behaviour, public BaseGameContext<>::IGameContextExtension {
public:
    void Init(const engine::Ref<BaseGameContext<>>& context) override;

    REFLECT_DERIVED(SampleStartup, engine::Behaviour)
};

/// Says on the console when the button on its object is clicked.
class SampleClickLog : public engine::Behaviour {
public:
    void Start() override;

    REFLECT_DERIVED(SampleClickLog, engine::Behaviour)
};
