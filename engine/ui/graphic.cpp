/*
 * Finds the canvas a graphic belongs to, decides whether a pointer may hit it, and applies fades
 * at once. The hit test asks the raycast filters on the object and its ancestors, and the first
 * refusal settles it.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"

REFLECT_DEFINE(engine::Graphic)

namespace engine {

Canvas* Graphic::CanvasRaw() const {
    return Canvas::NearestLive(Owner() ? Owner()->TransformRaw() : nullptr);
}

Ref<Canvas> Graphic::GetCanvas() const {
    Canvas* canvas = CanvasRaw();
    return canvas ? Ref<Canvas>(canvas) : Ref<Canvas>();
}

bool Graphic::Raycast(const Vector2& screenPoint, const Ref<Camera>& eventCamera) {
    if (!IsActiveAndEnabled()) return false;
    bool ignoreParentGroups = false;
    bool goOn = true;
    for (const Transform* t = Owner()->TransformRaw(); t && goOn; t = t->ParentRaw()) {
        const GameObject* go = t->Owner();
        if (!go) break;
        const auto& components = go->Components();
        for (size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i];
            // Clearing the flag instead of breaking lets the remaining filters on this same object
            // run before the climb stops.
            if (auto* canvas = dynamic_cast<Canvas*>(c);
                canvas && canvas->IsLive() && canvas->OverrideSorting())
                goOn = false;
            auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c);
            if (!filter || !c->IsLive()) continue;
            if (auto* group = dynamic_cast<CanvasGroup*>(c)) {
                // Once a live group ignores its parents, later groups are skipped, but other kinds
                // of filter are still asked. The group that sets the flag still gets its own say
                // below.
                if (ignoreParentGroups) continue;
                if (group->IgnoreParentGroups()) ignoreParentGroups = true;
            }
            if (!filter->IsRaycastLocationValid(screenPoint, eventCamera)) return false;
        }
    }
    return true;
}

void Graphic::SetLayoutDirty() {
    if (RectTransform* rect =
            Owner() ? dynamic_cast<RectTransform*>(Owner()->TransformRaw()) : nullptr)
        LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

// Without useAlpha the current alpha stays: fading from alpha 0.5 to (1, 0, 0, 0.2) gives (1, 0,
// 0, 0.5).
void Graphic::CrossFadeColor(const Color& target, float, bool, bool useAlpha) {
    if (useAlpha) {
        _color = target;
    } else {
        _color = Color(target.r, target.g, target.b, _color.a);
    }
}

void Graphic::CrossFadeAlpha(float alpha, float, bool) { _color.a = alpha; }

}  // namespace engine
