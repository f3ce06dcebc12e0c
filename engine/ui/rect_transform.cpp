/*
 * Derives rectangles from anchors, pivot and size difference, and keeps local positions in step
 * when those fields change. GetRect climbs through the RectTransform parents by way of ParentRect
 * and caches nothing. Setters that can alter a rectangle go through Change, which records the
 * subtree, applies the edit, restores anchored positions and then notifies components. Pure moves
 * go through PlaceAt or set the local position directly, because a rectangle in local space does
 * not depend on where it sits.
 */
#include "engine/ui/rect_transform.h"

#include <deque>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui_behaviour.h"

REFLECT_DEFINE(engine::RectTransform)

namespace engine {

namespace {

// The state of one rectangle before a change: the anchored position to restore and the area to
// compare with afterwards.
struct Snapshot {
    Ref<RectTransform> rect;
    Vector2 anchored;
    Rect area;
};

// The starting rectangle becomes entry 0, which Change relies on. A child that is a plain
// Transform ends its branch: rectangles below it see a zero parent rectangle, so this change
// cannot affect them.
void Collect(RectTransform* rect, std::vector<Snapshot>& out) {
    out.push_back({Ref<RectTransform>(rect), rect->AnchoredPosition(), rect->GetRect()});
    for (Transform* child : rect->ChildrenRaw()) {
        if (auto* r = dynamic_cast<RectTransform*>(child)) Collect(r, out);
    }
}

bool Same(const Vector2& a, const Vector2& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// Runs `apply` on this rectangle's fields, then puts every rectangle of the subtree back at its
// anchored position (this one at `newAnchoredPosition` when given) and tells the components of
// each rectangle that changed. Nested changes from those callbacks use their own scratch list.
template <class F>
void RectTransform::Change(F&& apply, const Vector2* newAnchoredPosition) {
    // A deque keeps `snaps` valid when a nested call appends another list, which a vector would
    // not. As statics of a template, the pool and depth are separate for each lambda type, and so
    // for each setter.
    static std::deque<std::vector<Snapshot>> pool;
    static size_t depth = 0;
    if (pool.size() <= depth) pool.emplace_back();
    std::vector<Snapshot>& snaps = pool[depth];
    ++depth;
    snaps.clear();
    // Must come before `apply`, because anchored positions are computed from the fields it
    // changes.
    Collect(this, snaps);
    apply();
    // With a parent 200 wide and pivot 0.5, a child anchored to the right edge at -10 has local x
    // 100 - 10 = 90. When the parent grows to 300, the reference moves to 150 and the child to
    // 140.
    for (size_t i = 0; i < snaps.size(); ++i) {
        snaps[i].rect->PlaceAt(i == 0 && newAnchoredPosition ? *newAnchoredPosition
                                                             : snaps[i].anchored);
    }
    // Callbacks start once the whole subtree is placed, so none sees a half-updated layout. The
    // reference is tested again because earlier callbacks have run in between.
    for (auto& snap : snaps) {
        if (snap.rect && snap.rect->GetRect() != snap.area) NotifyDimensionsChanged(*snap.rect);
    }
    snaps.clear();
    --depth;
}

void RectTransform::NotifyDimensionsChanged(RectTransform& rect) {
    GameObject* go = rect.Owner();
    if (!go) return;
    // Iterates over a copy, so a callback that adds or removes components does not disturb the
    // loop.
    for (Component* c : std::vector<Component*>(go->Components())) {
        auto* ui = dynamic_cast<UIBehaviour*>(c);
        if (ui && ui->IsLive()) ui->Guarded([ui] { ui->OnRectTransformDimensionsChange(); });
    }
}

Rect RectTransform::ParentRect() const {
    auto* parent = dynamic_cast<RectTransform*>(ParentRaw());
    return parent ? parent->GetRect() : Rect();
}

Rect RectTransform::RectIn(const Rect& parentRect) const {
    // In a parent 400 wide, anchors 0 and 1 with a size difference of -20 give width 380; pivot
    // 0.5 then puts the left edge at -190.
    const Vector2 size = Vector2::Scale(parentRect.Size(), _anchorMax - _anchorMin) + _sizeDelta;
    return Rect(-Vector2::Scale(_pivot, size), size);
}

Rect RectTransform::GetRect() const { return RectIn(ParentRect()); }

Vector2 RectTransform::AnchorReference(const Rect& parentRect) const {
    const Vector2 low = parentRect.Min() + Vector2::Scale(parentRect.Size(), _anchorMin);
    const Vector2 high = parentRect.Min() + Vector2::Scale(parentRect.Size(), _anchorMax);
    // In a parent spanning -100 to 100, anchors 0 and 1 with pivot 0.25 give -100 + 200 * 0.25 =
    // -50.
    return low + Vector2::Scale(high - low, _pivot);
}

void RectTransform::PlaceAt(const Vector2& anchoredPosition) {
    const Vector2 at = AnchorReference(ParentRect()) + anchoredPosition;
    const Vector3& local = LocalPosition();
    if (local.x != at.x || local.y != at.y) SetLocalPosition({at.x, at.y, local.z});
}

Vector2 RectTransform::AnchoredPosition() const {
    const Vector3& local = LocalPosition();
    return Vector2(local.x, local.y) - AnchorReference(ParentRect());
}

void RectTransform::SetAnchoredPosition(const Vector2& value) { PlaceAt(value); }

Vector3 RectTransform::AnchoredPosition3D() const {
    const Vector2 a = AnchoredPosition();
    return {a.x, a.y, LocalPosition().z};
}

void RectTransform::SetAnchoredPosition3D(const Vector3& value) {
    const Vector2 at = AnchorReference(ParentRect()) + Vector2(value.x, value.y);
    SetLocalPosition({at.x, at.y, value.z});
}

void RectTransform::SetAnchorMin(const Vector2& value) {
    if (Same(value, _anchorMin)) return;
    Change([&] { _anchorMin = value; }, nullptr);
}

void RectTransform::SetAnchorMax(const Vector2& value) {
    if (Same(value, _anchorMax)) return;
    Change([&] { _anchorMax = value; }, nullptr);
}

// The anchored position is kept, so the rectangle shifts around its pivot: with both anchors at
// one point and width 100, going from pivot 0.5 to 0 changes its span from -50..50 to 0..100.
void RectTransform::SetPivot(const Vector2& value) {
    if (Same(value, _pivot)) return;
    Change([&] { _pivot = value; }, nullptr);
}

void RectTransform::SetSizeDelta(const Vector2& value) {
    if (Same(value, _sizeDelta)) return;
    Change([&] { _sizeDelta = value; }, nullptr);
}

Vector2 RectTransform::OffsetMin() const {
    return AnchoredPosition() - Vector2::Scale(_sizeDelta, _pivot);
}

Vector2 RectTransform::OffsetMax() const {
    return AnchoredPosition() + Vector2::Scale(_sizeDelta, Vector2::One - _pivot);
}

// The pivot takes its share of the move so the upper-right corner stays put. With pivot 0.5, size
// difference -20 and anchored position 0, raising the offset from 10 to 30 gives -40 and 10;
// OffsetMax remains -10.
void RectTransform::SetOffsetMin(const Vector2& value) {
    const Vector2 offset = value - OffsetMin();
    const Vector2 anchored = AnchoredPosition() + Vector2::Scale(offset, Vector2::One - _pivot);
    Change([&] { _sizeDelta -= offset; }, &anchored);
}

// The mirror case: the size grows by the offset and the pivot moves by its own fraction of it,
// which holds the lower-left corner.
void RectTransform::SetOffsetMax(const Vector2& value) {
    const Vector2 offset = value - OffsetMax();
    const Vector2 anchored = AnchoredPosition() + Vector2::Scale(offset, _pivot);
    Change([&] { _sizeDelta += offset; }, &anchored);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = GetRect();
    return {Vector3(r.XMin(), r.YMin(), 0), Vector3(r.XMin(), r.YMax(), 0),
            Vector3(r.XMax(), r.YMax(), 0), Vector3(r.XMax(), r.YMin(), 0)};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    auto corners = GetLocalCorners();
    const Matrix4x4 toWorld = LocalToWorldMatrix();
    for (auto& c : corners) c = toWorld.MultiplyPoint3x4(c);
    return corners;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    Vector2 delta = _sizeDelta;
    // Solves the size formula for the difference: size 300 in a parent 400 wide with anchors 0 and
    // 1 needs -100.
    delta[i] = size - ParentRect().Size()[i] * (_anchorMax[i] - _anchorMin[i]);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    Vector2 anchored = AnchoredPosition();
    // For the right edge with inset 10, size 50 and pivot 0.5, this gives -10 - 25 = -35, so the
    // right side ends 10 inside the parent. The other axis keeps its value.
    anchored[axis] = fromEnd ? -inset - size * (1.0f - _pivot[axis]) : inset + size * _pivot[axis];
    Vector2 anchorMin = _anchorMin, anchorMax = _anchorMax, sizeDelta = _sizeDelta;
    anchorMin[axis] = anchor;
    anchorMax[axis] = anchor;
    sizeDelta[axis] = size;
    // With anchors and size unchanged no rectangle can differ, so a plain move avoids the snapshot
    // and the notifications.
    if (Same(anchorMin, _anchorMin) && Same(anchorMax, _anchorMax) && Same(sizeDelta, _sizeDelta)) {
        PlaceAt(anchored);
        return;
    }
    Change(
        [&] {
            _anchorMin = anchorMin;
            _anchorMax = anchorMax;
            _sizeDelta = sizeDelta;
        },
        &anchored);
}

Ref<RectTransform> CreateUIObject(const std::string& name, const Ref<Transform>& parent) {
    auto go = GameObject::Create(name);
    auto rect = go->AddComponent<RectTransform>();
    if (parent) rect->SetParent(parent, false);
    return rect;
}

}  // namespace engine
