/*
 * Feeds a typed amount and a choice of cat or dog to the level's director. Both buttons share one
 * stored amount, which stays in place after a spawn, so pressing again spawns the same number.
 */
#include "debug/cargo/debug_menu_pet.h"

#include "debug/cargo/cargo_debug_level.h"
#include "debug/pages/debug_text_number.h"

REFLECT_DEFINE(DebugMenuPet)

void DebugMenuPet::Init(const engine::Ref<DebugMenu>& menu) {
    _context = menu ? menu->Context() : nullptr;
    if (inputField) {
        const auto handler =
            engine::Action<std::string>::Handler::Bind(this, &DebugMenuPet::SetPetVariable);
        inputField->onValueChanged -= handler;
        inputField->onValueChanged += handler;
    }
    if (catButton) {
        const auto handler = engine::Action<>::Handler::Bind(this, &DebugMenuPet::SetCat);
        catButton->onClick -= handler;
        catButton->onClick += handler;
    }
    if (dogButton) {
        const auto handler = engine::Action<>::Handler::Bind(this, &DebugMenuPet::SetDog);
        dogButton->onClick -= handler;
        dogButton->onClick += handler;
    }
}

void DebugMenuPet::SetPetVariable(const std::string& text) {
    int32_t amount = 0;
    // Parsing into a local protects the stored amount: after "5", a change to "5x" still leaves 5.
    if (TryParseDebugInt(text, amount)) _petAmount = amount;
}

void DebugMenuPet::SetPet(bool isCat) {
    // Runs before the director lookup, so the default is stored even when no house is running.
    if (_petAmount == 0) _petAmount = 1;
    if (const auto director = cargo_debug::Director(_context))
        director->SpawnPet(_petAmount, isCat);
}
