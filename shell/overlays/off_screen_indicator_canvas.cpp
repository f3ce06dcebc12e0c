/*
 * Rebuilds the edge indicators from scratch each frame. Start publishes the canvas on the level
 * player, where GetCanvas finds it, and callers then add and remove targets through Register and
 * UnRegister. LateUpdate first collects the indexes of off-screen targets, then sizes the cell
 * collection to match, and finally has Place position each cell.
 */
#include "shell/overlays/off_screen_indicator_canvas.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/math/geometry.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "foundation/geometry/geometry_utils.h"

REFLECT_DEFINE(OffScreenIndicatorCanvas)

namespace {

/// Behind the camera, or projected outside the unit square of the viewport.
bool OffScreen(const engine::Vector3& viewport) {
    // Tested first because a point behind the camera can still project to x and y within 0 and 1
    // and would otherwise pass as visible.
    if (viewport.z < 0.0f) return true;
    const bool inside =
        viewport.x >= 0.0f && viewport.x < 1.0f && viewport.y >= 0.0f && viewport.y < 1.0f;
    return !inside;
}

}  // namespace

engine::Ref<OffScreenIndicatorCanvas> OffScreenIndicatorCanvas::GetCanvas(
    const engine::Ref<LevelPlayer>& player) {
    engine::Ref<OffScreenIndicatorCanvas> found;
    (void)player->TryGetExtra(ic_key, found);  // absent: none
    return found;
}

void OffScreenIndicatorCanvas::Register(const engine::Ref<engine::Transform>& transform,
                                        const engine::Ref<engine::Sprite>& icon) {
    _indicatorList.push_back({transform, icon});
}

bool OffScreenIndicatorCanvas::UnRegister(const engine::Ref<engine::Transform>& transform,
                                          const engine::Ref<engine::Sprite>& icon) {
    // Both transform and icon must match. A pair registered twice has two entries, and each call
    // removes one, leaving the rest in order.
    const auto it =
        std::find(_indicatorList.begin(), _indicatorList.end(), IndicatorData{transform, icon});
    if (it == _indicatorList.end()) return false;
    _indicatorList.erase(it);
    return true;
}

void OffScreenIndicatorCanvas::Start(const BaseComponent::InitArgs& initData) {
    _player = initData.player;
    _player->SetExtra(ic_key, engine::RefTo(this));
    canvas->SetWorldCamera(engine::Camera::Main());
    _transform = canvas->GetGameObject()->GetComponent<engine::RectTransform>();
}

void OffScreenIndicatorCanvas::LateUpdate() {
    // Holds indexes into `_indicatorList`, valid only while that list is unchanged, so they are
    // rebuilt on each pass.
    _includedIndicators.clear();
    if (!_indicatorList.empty()) {
        const engine::Ref<engine::Camera> camera = canvas->WorldCamera();
        if (!camera) engine::ThrowNullReference();
        for (size_t i = 0; i < _indicatorList.size(); ++i) {
            // A target destroyed with its object points nowhere.
            const engine::Ref<engine::Transform>& target = _indicatorList[i].transform;
            if (target && OffScreen(camera->WorldToViewportPoint(target->Position())))
                _includedIndicators.push_back(static_cast<int32_t>(i));
        }
    }
    // Runs even with an empty list, so the cells disappear once the last target is unregistered.
    indicators.SetCount(static_cast<int32_t>(_includedIndicators.size()));
    for (size_t k = 0; k < _includedIndicators.size(); ++k) {
        const IndicatorData& entry = _indicatorList[_includedIndicators[k]];
        const engine::Ref<UIItem> cell = indicators[static_cast<int32_t>(k)];
        cell->images[0]->SetSprite(entry.icon);
        // The transform can be used without a check here, since only entries with a live target
        // were collected above.
        Place(*cell, entry.transform->Position());
    }
}

void OffScreenIndicatorCanvas::Place(const UIItem& cell, const engine::Vector3& target) const {
    // Working in the canvas's local space and ignoring z keeps a target behind the camera on its
    // true side, where a perspective projection would mirror it.
    const engine::Vector3 local = _transform->InverseTransformPoint(target);
    const engine::Vector2 p{local.x, local.y};
    const engine::Ray2D ray(engine::Vector2::Zero, p);
    engine::Vector2 hit;
    // A target straight ahead of the centre has no direction: the cell stays at the centre.
    (void)GeometryUtils::RayIntersectsRect(ray, _transform->GetRect(), hit);
    // The inset runs along the ray, not at right angles to the border. With a hit at (400, 0),
    // direction (1, 0) and an offset of 30, the cell lands at (370, 0).
    const engine::Vector2 at = hit - ray.direction * edgeOffset;
    cell.GetTransform()->SetLocalPosition({at.x, at.y, 0.0f});
    if (extraIndexForRotation < 0) return;
    const engine::Ref<engine::Transform> part =
        cell.extraReferences[extraIndexForRotation]->GetTransform();
    const engine::Vector3 euler = part->LocalEulerAngles();
    // Passing x before y measures the angle clockwise from straight up, and the minus turns it
    // into a counter-clockwise z rotation. A target to the right, p = (1, 0), gives -90 and one
    // straight above gives 0, so the part should point up when unrotated. Its x and y angles are
    // kept.
    part->SetLocalEulerAngles(
        {euler.x, euler.y, -engine::Mathf::Atan2(p.x, p.y) * engine::Mathf::Rad2Deg});
}
