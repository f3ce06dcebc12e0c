/*
 * Trails join a shared tick list when constructed and leave it when destroyed; its Tick steps the
 * live ones. A trail that is not live has its own clock stopped as well, so its points do not age
 * until it is live again.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/base/errors.h"
#include "engine/core/game_object.h"
#include "engine/core/player_loop.h"
#include "engine/core/tick_list.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

REFLECT_DEFINE(engine::TrailRenderer)

namespace engine {

struct TrailSystem {
    static void Tick() {
        const float dt = Time::DeltaTime();
        TickListOf<TrailRenderer>().ForEach([dt](TrailRenderer& trail) {
            if (trail.IsLive()) trail.Step(dt);
        });
    }
};

TrailRenderer::TrailRenderer() {
    TickListOf<TrailRenderer>().Add(this, LoopPhase::PostLateUpdate, &TrailSystem::Tick);
}

TrailRenderer::~TrailRenderer() { TickListOf<TrailRenderer>().Remove(this); }

Vector3 TrailRenderer::GetPosition(int32_t index) const {
    CheckIndex(index, PositionCount());
    return _points[static_cast<size_t>(index)].position;
}

void TrailRenderer::AddPosition(const Vector3& position) { _points.push_back({position, _clock}); }

void TrailRenderer::Step(float dt) {
    _clock += dt;
    // Points are appended with the current clock, so the oldest come first and the first one still
    // young enough ends the expired run. With `_time` at 0 no point passes, and all go.
    const auto expired = std::find_if(_points.begin(), _points.end(),
                                      [this](const Point& p) { return _clock - p.born < _time; });
    _points.erase(_points.begin(), expired);
    if (!_emitting || !Owner() || !Owner()->TransformRaw()) return;
    const Vector3 here = Owner()->TransformRaw()->Position();
    // The empty test must come first, as back() needs a point.
    if (_points.empty() || Vector3::Distance(here, _points.back().position) >= _minVertexDistance)
        AddPosition(here);
}

}  // namespace engine
