/*
 * Connects two controls to the running level and the main camera. Init keeps the menu's context
 * and hooks the controls; the level's character is looked up at each toggle, so the page follows a
 * change of level.
 */
#include "debug/cargo/debug_menu_arrow.h"

#include "debug/cargo/cargo_debug_level.h"
#include "engine/render/camera.h"
#include "game/player/character_controller.h"
#include "game/player/debug_menu_character_script.h"

REFLECT_DEFINE(DebugMenuArrow)

void DebugMenuArrow::Init(const engine::Ref<DebugMenu>& menu) {
    _context = menu ? menu->Context() : nullptr;
    if (toggle) {
        const auto handler =
            engine::Action<bool>::Handler::Bind(this, &DebugMenuArrow::SetHelperArrow);
        // Removing the handler before adding it leaves one listener when Init runs again.
        toggle->onValueChanged -= handler;
        toggle->onValueChanged += handler;
    }
    if (cameraSlider) {
        const auto handler =
            engine::Action<float>::Handler::Bind(this, &DebugMenuArrow::SetCameraOrthographicSize);
        cameraSlider->onValueChanged -= handler;
        cameraSlider->onValueChanged += handler;
    }
}

void DebugMenuArrow::SetHelperArrow(bool on) {
    const engine::Ref<CharacterController> character = cargo_debug::Character(_context);
    if (!character) return;
    // The arrow is driven by a script on the character's own object; a character without that
    // script is left alone.
    const engine::Ref<DebugMenuCharacterScript> script =
        character->GetComponent<DebugMenuCharacterScript>();
    if (script) script->SetHelperArrow(on, cargo_debug::CurrentPlayer(_context));
}

void DebugMenuArrow::SetCameraOrthographicSize(float size) {
    if (const engine::Ref<engine::Camera> camera = engine::Camera::Main())
        camera->SetOrthographicSize(size);
}
