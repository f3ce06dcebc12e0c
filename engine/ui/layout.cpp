/*
 * Gathers layout sizes from the components of an object and runs the passes that apply them to a
 * tree of rectangles. RebuildAll turns the registered controllers into a list of distinct roots,
 * then Rebuild takes each root through four steps, width before height. Calculate visits children
 * before their parent so that a parent can sum finished sizes, while Control visits the parent
 * first so that children are laid out inside a settled rectangle. LayoutUtility reads the same
 * elements on behalf of the controllers.
 */
#include "engine/ui/layout.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/tick_list.h"
#include "engine/ui/detail/canvas_update.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// The interface pointer comes from a dynamic_cast, so null simply means that the component does
// not implement it.
bool IsLiveInterface(const void* iface, const Component* component) {
    return iface && component && component->IsLive();
}

template <class I>
I* LiveAt(const GameObject& go, size_t index) {
    // The list is fetched and bounds-checked on each call, so an index stays harmless when a
    // layout callback has shortened the list.
    const auto& list = go.Components();
    if (index >= list.size()) return nullptr;
    auto* i = dynamic_cast<I*>(list[index]);
    return IsLiveInterface(i, list[index]) ? i : nullptr;
}

template <class I>
bool HasLive(const GameObject& go) {
    for (size_t i = 0; i < go.Components().size(); ++i)
        if (LiveAt<I>(go, i)) return true;
    return false;
}

// The highest priority with a non-negative value wins, and equal priorities yield the larger
// value. If priority 1 reports -1 and two elements of priority 0 report 40 and 60, the result is
// 60.
template <class F>
float LayoutProperty(const RectTransform& rect, F&& property, float defaultValue) {
    const GameObject* go = rect.Owner();
    if (!go) return defaultValue;
    float value = defaultValue;
    bool any = false;
    int32_t bestPriority = 0;
    for (size_t i = 0; i < go->Components().size(); ++i) {
        ILayoutElement* element = LiveAt<ILayoutElement>(*go, i);
        if (!element) continue;
        const int32_t priority = element->LayoutPriority();
        if (any && priority < bestPriority) continue;
        const float v = property(*element);
        // Skipped before bestPriority changes, so an element without an opinion does not shut out
        // those of lower priority.
        if (v < 0.0f) continue;
        if (!any || priority > bestPriority) {
            value = v;
            bestPriority = priority;
            any = true;
        } else if (v > value) {
            value = v;
        }
    }
    return value;
}

template <class F>
void Calculate(RectTransform& rect, F&& action) {
    GameObject* go = rect.Owner();
    if (!go || !go->ActiveInHierarchy()) return;
    // An object with neither an element nor a group ends the descent, so nothing beneath it is
    // calculated from here.
    if (!HasLive<ILayoutElement>(*go) && !HasLive<ILayoutGroup>(*go)) return;
    for (size_t i = 0; i < rect.ChildrenRaw().size(); ++i) {
        if (auto* child = dynamic_cast<RectTransform*>(rect.ChildrenRaw()[i]))
            Calculate(*child, action);
    }
    for (size_t i = 0; i < go->Components().size(); ++i) {
        if (ILayoutElement* e = LiveAt<ILayoutElement>(*go, i)) action(*e);
    }
}

template <class F>
void Control(RectTransform& rect, F&& action) {
    GameObject* go = rect.Owner();
    if (!go || !go->ActiveInHierarchy()) return;
    if (!HasLive<ILayoutController>(*go)) return;
    // Self-controllers go first because the groups in the second loop divide up the rectangle that
    // these may resize.
    for (size_t i = 0; i < go->Components().size(); ++i) {
        if (auto* c = LiveAt<ILayoutController>(*go, i);
            c && dynamic_cast<ILayoutSelfController*>(c))
            action(*c);
    }
    for (size_t i = 0; i < go->Components().size(); ++i) {
        if (auto* c = LiveAt<ILayoutController>(*go, i);
            c && !dynamic_cast<ILayoutSelfController*>(c))
            action(*c);
    }
    for (size_t i = 0; i < rect.ChildrenRaw().size(); ++i) {
        if (auto* child = dynamic_cast<RectTransform*>(rect.ChildrenRaw()[i]))
            Control(*child, action);
    }
}

void Rebuild(RectTransform& root) {
    Calculate(root, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
    Control(root, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
    // Heights are calculated only after widths are set, since a height may depend on the width: a
    // flexible grid counts its columns from it.
    Calculate(root, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
    Control(root, [](ILayoutController& c) { c.SetLayoutVertical(); });
}

// Climbs while each parent holds a live group and stops at the first that does not, so a group
// above such a gap is not reached. The rect itself is returned when its parent has no group; it
// must not be null.
RectTransform* RebuildRoot(RectTransform* rect) {
    RectTransform* root = rect;
    for (auto* parent = dynamic_cast<RectTransform*>(rect->ParentRaw()); parent;
         parent = dynamic_cast<RectTransform*>(parent->ParentRaw())) {
        if (!parent->Owner() || !HasLive<ILayoutGroup>(*parent->Owner())) break;
        root = parent;
    }
    return root;
}

}  // namespace

PreferredSizeLayoutElement::~PreferredSizeLayoutElement() = default;

// Keeps one entry per driver and rectangle. A group that adds the X position in one pass and the Y
// position in the next ends with both flags in a single entry.
void DrivenRectTransformTracker::Add(const Object* driver, const Ref<RectTransform>& rect,
                                     DrivenTransformProperties properties) {
    for (auto& e : _entries) {
        if (e.driver == driver && e.rect == rect) {
            e.properties = e.properties | properties;
            return;
        }
    }
    _entries.push_back({driver, rect, properties});
}

DrivenTransformProperties DrivenRectTransformTracker::PropertiesOf(
    const RectTransform& rect) const {
    auto out = DrivenTransformProperties::None;
    for (const auto& e : _entries)
        if (e.rect.Get() == &rect) out = out | e.properties;
    // Several drivers may hold entries for one rectangle, so the flags of all matches are
    // combined.
    return out;
}

float LayoutUtility::GetMinSize(const RectTransform& rect, int axis) {
    return axis == 0 ? LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.MinWidth(); }, 0.0f)
                     : LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.MinHeight(); }, 0.0f);
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, int axis) {
    const float preferred =
        axis == 0 ? LayoutProperty(
                        rect, [](const ILayoutElement& e) { return e.PreferredWidth(); }, 0.0f)
                  : LayoutProperty(
                        rect, [](const ILayoutElement& e) { return e.PreferredHeight(); }, 0.0f);
    // Minimum and preferred can come from different elements, so a minimum of 80 lifts a preferred
    // size of 50 to 80.
    return std::max(GetMinSize(rect, axis), preferred);
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, int axis) {
    return axis == 0 ? LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.FlexibleWidth(); }, 0.0f)
                     : LayoutProperty(
                           rect, [](const ILayoutElement& e) { return e.FlexibleHeight(); }, 0.0f);
}

void LayoutRebuilder::Register(ILayoutController* controller) {
    detail::EnsureCanvasUpdates();
    TickListOf<ILayoutController>().Add(controller);
}

void LayoutRebuilder::Unregister(ILayoutController* controller) {
    TickListOf<ILayoutController>().Remove(controller);
}

// The rectangle is not recorded, because RebuildAll covers the tree of each registered controller
// anyway.
void LayoutRebuilder::MarkLayoutForRebuild(const RectTransform&) { detail::EnsureCanvasUpdates(); }

// Starts at the given rectangle without climbing to RebuildRoot, and does not consult the running
// flag of RebuildAll.
void LayoutRebuilder::ForceRebuildLayoutImmediate(const RectTransform& rect) {
    Rebuild(const_cast<RectTransform&>(rect));
}

void LayoutRebuilder::RebuildAll() {
    // A callback of the pass that asks for another pass is already served by this one.
    static bool running = false;
    if (running) return;
    running = true;
    // Static so that its storage is reused between passes; the running flag keeps a nested call
    // from clearing it during the loop below.
    static std::vector<Ref<RectTransform>> roots;
    roots.clear();
    // Only collects roots, so layout callbacks run after the walk over the tick list has ended.
    TickListOf<ILayoutController>().ForEach([](ILayoutController& controller) {
        auto* component = dynamic_cast<Component*>(&controller);
        GameObject* go = component ? component->Owner() : nullptr;
        auto* rect = go ? dynamic_cast<RectTransform*>(go->TransformRaw()) : nullptr;
        if (!rect || !go->ActiveInHierarchy()) return;
        Ref<RectTransform> root(RebuildRoot(rect));
        // Controllers in one tree share a root, which must be rebuilt once and not once per
        // controller.
        if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
    });
    try {
        for (const auto& root : roots) {
            // Checked just before use, since callbacks of earlier roots have run since the list
            // was built.
            if (root) Rebuild(*root);
        }
    } catch (...) {
        // Without this reset an exception would leave the flag set and every later pass would
        // return at once.
        roots.clear();
        running = false;
        throw;
    }
    roots.clear();
    running = false;
}

}  // namespace engine
