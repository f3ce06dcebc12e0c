/*
 * Runs each flight as a timed action whose data is a shared Pointer. TranslateImage takes a
 * Pointer from the pool or makes one, fills it and starts the action; Step reads it back on each
 * tick to place the image; Finish empties it and returns it to the pool. A Pointer is thus either
 * in flight or in the pool with its image inactive. Flights advance when Update ticks the action
 * manager.
 */
#include "shell/overlays/ui_image_transition.h"

#include <algorithm>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/time.h"

REFLECT_DEFINE(UIImageTransition)

namespace {

/// The size in world units that an image of `sprite` is drawn at before scaling: the sprite's
/// own (its pixels over its pixel density), one unit square without a sprite.
engine::Vector2 TransitionUnitSize(const engine::Ref<engine::Sprite>& sprite) {
    return sprite ? sprite->WorldSize() : engine::Vector2(1.0f, 1.0f);
}

}  // namespace

const engine::Bounds& UIImageTransition::Endpoint::GetBounds(
    const engine::Ref<engine::Transform>& space) {
    if (!_transform) return _lastBounds;
    const engine::Rect rect = _transform->GetRect();
    // The rectangle is measured from the pivot, so its centre lies at the corner plus half the
    // size. A 100 by 50 rectangle starting at (-50, -25) gives (0, 0), one starting at (0, 0)
    // gives (50, 25).
    const engine::Vector2 offset = rect.Size() * 0.5f + engine::Vector2(rect.x, rect.y);
    engine::Vector3 center = _transform->Position() +
                             _transform->TransformVector(engine::Vector3(offset.x, offset.y, 0.0f));
    engine::Vector3 size = _transform->TransformVector(engine::Vector3(rect.width, rect.height, 0));
    if (space) {
        center = space->InverseTransformPoint(center);
        size = space->InverseTransformVector(size);
    }
    _lastBounds = engine::Bounds(center, size);
    return _lastBounds;
}

std::shared_ptr<UIImageTransition::Pointer> UIImageTransition::TakePointer() {
    if (!_parameterPool.empty()) {
        std::shared_ptr<Pointer> pointer = std::move(_parameterPool.back());
        _parameterPool.pop_back();
        return pointer;
    }
    auto pointer = std::make_shared<Pointer>();
    const engine::Ref<engine::RectTransform> rect = engine::CreateUIObject("-", GetTransform());
    // Stays hidden until TranslateImage has given the image its sprite and size.
    rect->GetGameObject()->SetActive(false);
    pointer->instance = rect->GetGameObject()->AddComponent<engine::Image>();
    return pointer;
}

ActionManager::Action UIImageTransition::TranslateImage(TransitionParameters parameters) {
    const std::shared_ptr<Pointer> pointer = TakePointer();
    // Read before the next line moves `parameters` away.
    const float time = parameters.time;
    pointer->value = std::move(parameters);
    const engine::Ref<engine::Image>& image = pointer->instance;
    image->SetSprite(pointer->value.sprite);
    const engine::Vector2 unit = TransitionUnitSize(pointer->value.sprite);
    image->GetTransform().As<engine::RectTransform>()->SetSizeDelta(unit);
    image->GetGameObject()->SetActive(true);
    return _actionManager.DoTimedAction(
        time, ActionManager::ActionUpdate::Bind(this, &UIImageTransition::Step),
        ActionManager::ActionComplete::Bind(this, &UIImageTransition::Finish),
        engine::Any(pointer));
}

void UIImageTransition::Step(const ActionManager::UpdateParams& params) {
    std::shared_ptr<Pointer> pointer;
    // The image may be destroyed while its action still runs.
    if (!params.data.TryGet(pointer) || !pointer || !pointer->instance) return;
    TransitionParameters& p = pointer->value;
    const engine::Bounds& target = p.target.GetBounds(p.simulationParent);
    const float t = params.progress;
    const engine::Vector3 center = engine::Vector3::Lerp(p.source.center, target.center, t);
    const engine::Vector3 size = engine::Vector3::Lerp(p.source.Size(), target.Size(), t);
    const engine::Vector2 unit = TransitionUnitSize(p.sprite);
    // The image is one sprite unit large, so the scale is the wanted size over that unit. A 2 by 1
    // sprite in a 4 by 3 box gets (2, 3), or (2, 2) with fitInFrame.
    engine::Vector3 scale(size.x / unit.x, size.y / unit.y, 0.0f);
    if (p.fitInFrame) scale.x = scale.y = std::min(scale.x, scale.y);
    scale.z = scale.x;
    const engine::Ref<engine::Transform> tr = pointer->instance->GetTransform();
    tr->SetLocalPosition(center);
    tr->SetLocalScale(scale);
}

void UIImageTransition::Finish(engine::Any data, bool completed) {
    std::shared_ptr<Pointer> pointer;
    if (!data.TryGet(pointer) || !pointer) return;
    // Empties the pointer, so a pooled one holds on to no sprite, target or callback, and keeps
    // the values here for the call below.
    TransitionParameters finished = std::exchange(pointer->value, TransitionParameters{});
    // A pointer that lost its image is dropped instead of pooled.
    if (pointer->instance) {
        pointer->instance->SetSprite(nullptr);
        pointer->instance->GetGameObject()->SetActive(false);
        _parameterPool.push_back(pointer);
    }
    // Comes last: the callback may start another transition, which can then reuse this very
    // pointer.
    if (completed && finished.onComplete) finished.onComplete(finished.data);
}

void UIImageTransition::Update() { _actionManager.Update(engine::Time::UnscaledDeltaTime()); }
