// The debug menu's pet page: its cat and dog buttons spawn the typed number of pets (1 when none
// is typed) at the house's player.
#pragma once
#include <cstdint>
#include <string>

#include "debug/menu/debug_menu.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"

class DebugMenuPet : public engine::Behaviour, public IDebugMenuExtension {
public:
    engine::Ref<engine::InputField> inputField;
    engine::Ref<engine::Button> catButton;
    engine::Ref<engine::Button> dogButton;

    void Init(const engine::Ref<DebugMenu>& menu) override;
    /// Keeps the amount `text` holds; a text that is no whole number keeps the old amount.
    void SetPetVariable(const std::string& text);
    /// Spawns the amount of cats or dogs in the house; nothing without a house.
    void SetPet(bool isCat);
    void SetCat() { SetPet(true); }
    void SetDog() { SetPet(false); }
    int32_t PetAmount() const { return _petAmount; }

private:
    engine::Ref<GameContext> _context;
    int32_t _petAmount = 0;

    REFLECT_DERIVED(DebugMenuPet, engine::Behaviour, inputField, catButton, dogButton,
                    PRIVATE(_context), PRIVATE(_petAmount))
};
