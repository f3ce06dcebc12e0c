// CanvasGroup: alpha, interactivity and raycast blocking for a whole subtree. Effective values
// combine the enabled groups on the object and its parents, up to and including the first
// group that ignores its parents.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"

namespace engine {

class Camera;
class GameObject;

/// A component that can refuse pointer hits on the graphics of its object and below.
class ICanvasRaycastFilter {
public:
    virtual ~ICanvasRaycastFilter() = default;
    /// Whether a pointer at `screenPoint` may hit here.
    virtual bool IsRaycastLocationValid(const Vector2& screenPoint,
                                        const Ref<Camera>& eventCamera) = 0;
};

class CanvasGroup : public Behaviour, public ICanvasRaycastFilter {
public:
    /// Opacity multiplier, kept within 0..1.
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha);
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool value) { _interactable = value; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { _blocksRaycasts = value; }
    bool IgnoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { _ignoreParentGroups = value; }

    bool IsRaycastLocationValid(const Vector2& screenPoint,
                                const Ref<Camera>& eventCamera) override {
        return _blocksRaycasts;
    }

    /// The product of the alphas of the groups that apply to `object` (1 without groups).
    static float EffectiveAlpha(const GameObject& object);
    /// Whether every group that applies to `object` is interactable.
    static bool AllowsInteraction(const GameObject& object);
    /// Whether every group that applies to `object` blocks raycasts.
    static bool AllowsRaycasts(const GameObject& object);

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;

    REFLECT_DERIVED(CanvasGroup, Behaviour, SERIALIZED(_alpha), SERIALIZED(_interactable),
                    SERIALIZED(_blocksRaycasts), SERIALIZED(_ignoreParentGroups))
};

}  // namespace engine
