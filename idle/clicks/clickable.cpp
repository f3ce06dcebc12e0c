/*
 * Keeps a clickable's registration with its level's ClickControls in step with its enabled flag,
 * once Start has found the level player on the hierarchy root.
 */
#include "idle/clicks/clickable.h"

#include "engine/core/transform.h"
#include "idle/clicks/click_controls.h"

REFLECT_DEFINE(AClickable)

void AClickable::Awake() { GetGameObject()->SetTag(c_tag); }

void AClickable::Start() {
    _player = GetTransform()->Root()->GetComponent<LevelPlayer>();
    if (enabled) UpdateRegistration();
}

void AClickable::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    // Before Start the change is only stored; Start then registers the object if the flag is set.
    if (_player) UpdateRegistration();
}

void AClickable::HandleClick() { onClick.Invoke(engine::RefTo(this)); }

void AClickable::UpdateRegistration() {
    const engine::Ref<ClickControls> controls = ClickControls::Get(_player);
    if (!controls) return;
    if (enabled) {
        controls->Register(engine::RefTo(this));
    } else {
        controls->UnRegister(engine::RefTo(this));
    }
}
