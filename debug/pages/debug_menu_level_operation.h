// The debug menu's level page: step to the next or previous level of the active catalogue, jump
// to a level by its number, and finish the level being played.
#pragma once
#include "debug/menu/debug_menu.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "level/runtime/level_set.h"

class DebugMenuLevelOperation : public engine::Behaviour, public IDebugMenuExtension {
public:
    /// A 1-based level number.
    engine::Ref<engine::InputField> increaseLevelInput;
    engine::Ref<engine::Button> levelUpButton;
    engine::Ref<engine::Button> finishLevelButton;
    engine::Ref<engine::Button> previousLevelButton;
    engine::Ref<engine::Button> goToLevelButton;
    engine::Ref<engine::Button> increaseButton;
    engine::Ref<engine::Button> increase5xButton;
    engine::Ref<engine::Button> decreaseButton;
    engine::Ref<engine::Button> decrease5xButton;

    /// Keeps the menu and puts the operations on the buttons.
    void Init(const engine::Ref<DebugMenu>& menu) override;

    /// Opens level `id` through the screen flow of `context`; nothing unless the flow exists and
    /// its first extra menu has been made.
    static void SafePlayLevel(const engine::Ref<AGameContext>& context, ALevelSet::ID id);

    /// The level after the one opened last becomes the next to play, saved, and is opened;
    /// nothing at the end of the catalogue.
    void LevelUp();
    /// The level before the one opened last (or that one, at the start) becomes the next to
    /// play and is opened.
    void GoToPreviousLevel();
    /// Opens the level whose number the input holds; nothing for its own number, for a number
    /// the catalogue does not reach, or for a text that is no number.
    void GoToLevel();
    /// Finishes the level being played as won, after 0.5 s.
    void EndCurrentLevel();
    void IncreaseLevelInput();
    /// Never below 1.
    void DecreaseLevelInput();
    void IncreaseLevel5xInput();
    void DecreaseLevel5xInput();

private:
    void StepInput(int delta);

    engine::Ref<DebugMenu> _menu;

    REFLECT_DERIVED(DebugMenuLevelOperation, engine::Behaviour, increaseLevelInput, levelUpButton,
                    finishLevelButton, previousLevelButton, goToLevelButton, increaseButton,
                    increase5xButton, decreaseButton, decrease5xButton, PRIVATE(_menu))
};
