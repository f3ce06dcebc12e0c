/*
 * Carries health from units to bars through a list shared by each level. The module passes health
 * to its Notifier, the Notifier adds itself to the Manager when its renderer is visible, and
 * HealthBarCanvas reads the list in LateUpdate. Leaving works the other way round: a notifier just
 * clears its visible flag, and the canvas removes the entry on its next pass.
 */
#include "shell/overlays/health_bars.h"

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform_utility.h"
#include "level/runtime/level_player.h"

REFLECT_DEFINE(HealthBarModule)
REFLECT_DEFINE(HealthBarCanvas)
REFLECT_DEFINE(HealthBarModule::Notifier)

void HealthBarModule::SetEnabled(const engine::Ref<LevelPlayer>& player, const Health& health) {
    if (!_notifier) _notifier = mainRenderer->GetGameObject()->AddComponent<Notifier>();
    _notifier->SetEnabled(mainRenderer, health, HealthBarCanvas::GetManager(player));
    _notifier->offset = offset;
}

void HealthBarModule::SetDisabled() {
    if (_notifier) _notifier->SetDisabled();
}

void HealthBarModule::UpdateHealth(const Health& health) {
    // The notifier holds a copy, so a change in the unit's health reaches the bar only through
    // this call or SetEnabled.
    if (_notifier) _notifier->health = health;
}

void HealthBarModule::Notifier::SetEnabled(
    const engine::Ref<engine::Renderer>& renderer, const Health& health,
    const std::shared_ptr<HealthBarCanvas::Manager>& manager) {
    _tr = renderer->GetTransform();
    _visible = renderer->IsVisible();
    this->health = health;
    // Already joined: the transform, visibility and health above are refreshed, but the manager
    // from the first enabling is kept.
    if (_canvas) return;
    _canvas = manager;
    if (_visible) _canvas->Add(engine::RefTo(this));
}

void HealthBarModule::Notifier::SetDisabled() {
    _visible = false;
    // Without a manager, later OnBecameVisible calls are ignored and the next SetEnabled joins
    // afresh.
    _canvas = nullptr;
}

void HealthBarModule::Notifier::OnBecameVisible() {
    if (!_canvas) return;
    _visible = true;
    _canvas->Add(engine::RefTo(this));
}

void HealthBarModule::Notifier::OnBecameInvisible() { _visible = false; }

std::shared_ptr<HealthBarCanvas::Manager> HealthBarCanvas::Manager::Get(
    const engine::Ref<LevelPlayer>& player) {
    std::shared_ptr<Manager> manager;
    // A stored but null manager counts as absent and is replaced below.
    if (player->TryGetExtra(c_key, manager) && manager) return manager;
    manager = std::make_shared<Manager>();
    player->SetExtra(c_key, manager);
    return manager;
}

void HealthBarCanvas::Manager::Add(const engine::Ref<HealthBarModule::Notifier>& notifier) {
    // A notifier that hides and shows again before the next LateUpdate is still listed; this check
    // keeps it from getting two bars.
    for (const BarRef& entry : healths)
        if (entry.notifier == notifier) return;
    healths.Add({notifier});
}

void HealthBarCanvas::Start(const BaseComponent::InitArgs& initData) {
    _manager = GetManager(initData.player);
    _canvas = GetComponent<engine::Canvas>();
    _tr = GetComponent<engine::RectTransform>();
    _canvas->SetWorldCamera(engine::Camera::Main());
}

void HealthBarCanvas::LateUpdate() {
    if (!_manager) return;
    ExposedList<BarRef>& list = _manager->healths;
    _tempModules.clear();
    // The index advances only past entries that stay. After a removal, slot i holds an entry not
    // yet examined, so it is looked at again.
    for (int32_t i = 0; i < list.Count();) {
        const engine::Ref<HealthBarModule::Notifier>& notifier = list.array[i].notifier;
        // A notifier destroyed with its unit counts as no longer visible.
        if (!notifier || !notifier->Visible()) {
            (void)list.RemoveFast(i);
            continue;
        }
        // Undamaged units stay listed but get no bar. This also protects the division below: a
        // maximum of 0 clamps the current value to 0, so the two are equal and the unit is
        // skipped.
        if (notifier->health.Max() != notifier->health.Current())
            _tempModules.push_back(list.array[i]);
        ++i;
    }
    // Must come before the early return, so that last frame's bars go away when no unit is
    // damaged.
    healthBars.SetCount(static_cast<int32_t>(_tempModules.size()));
    if (_tempModules.empty()) return;
    const engine::Ref<engine::Camera> camera = _canvas->WorldCamera();
    if (!camera) engine::ThrowNullReference();
    const engine::Ref<engine::RectTransform> parent = healthBars.CurrentParent();
    for (size_t k = 0; k < _tempModules.size(); ++k) {
        const HealthBarModule::Notifier& notifier = *_tempModules[k].notifier;
        const engine::Ref<UIItem> bar = healthBars[static_cast<int32_t>(k)];
        // A unit with 30 of 120 health fills 0.25 of its bar.
        bar->images[0]->SetFillAmount(notifier.health.Current() / notifier.health.Max());
        const engine::Vector3 screen = camera->WorldToScreenPoint(notifier.WorldPoint());
        // The anchor goes from world to screen to the bars' parent space, because the bar's local
        // position is relative to that parent. Depth is dropped and z set to 0.
        const engine::Vector2 local = engine::RectTransformUtility::ScreenPointToCanvasLocal(
            *parent, *_tr, {screen.x, screen.y});
        bar->GetTransform()->SetLocalPosition({local.x, local.y, 0.0f});
    }
}
