/*
 * Folds the live groups from an object upwards into one alpha or one yes-or-no answer. Nothing is
 * cached: each query walks the hierarchy again, so a changed group or parent counts at once.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"

REFLECT_DEFINE(engine::CanvasGroup)

namespace engine {

namespace {

/// Calls `f` on each enabled group that applies to `object`, nearest first.
template <class F>
void ForEachGroup(const GameObject& object, F&& f) {
    for (const Transform* t = object.TransformRaw(); t; t = t->ParentRaw()) {
        const GameObject* go = t->Owner();
        if (!go) break;
        bool stop = false;
        for (Component* c : go->Components()) {
            auto* group = dynamic_cast<CanvasGroup*>(c);
            if (!group || !group->IsLive()) continue;
            f(*group);
            // Only the climb ends here. Other groups on this same object still count, since the
            // flag is read after the component loop.
            if (group->IgnoreParentGroups()) stop = true;
        }
        if (stop) break;
    }
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) { _alpha = Mathf::Clamp01(alpha); }

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    float alpha = 1.0f;
    // Alphas multiply, so a group at 0.5 inside another at 0.5 shows at 0.25.
    ForEachGroup(object, [&](const CanvasGroup& g) { alpha *= g.Alpha(); });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const GameObject& object) {
    bool allows = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { allows = allows && g.Interactable(); });
    return allows;
}

bool CanvasGroup::AllowsRaycasts(const GameObject& object) {
    bool allows = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { allows = allows && g.BlocksRaycasts(); });
    return allows;
}

}  // namespace engine
