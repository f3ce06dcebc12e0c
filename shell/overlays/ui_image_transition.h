// UIImageTransition: flies a sprite from one box to another, such as an icon that leaves a
// screen and lands on a counter. Each transition shows the sprite on an image of a pooled child
// object named "-", moved and scaled each frame (unscaled time) from the source box to the
// target rectangle's current box, so a target that moves meanwhile is still met. The boxes live
// in the space of the transition's simulation parent, or in world space without one.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/any.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/transform.h"
#include "engine/math/bounds.h"
#include "engine/reflect/reflect.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "foundation/timing/action_manager.h"

class UIImageTransition : public engine::Behaviour {
public:
    /// Where a transition lands: a rectangle's box, or its last box once the rectangle is gone.
    class Endpoint {
    public:
        Endpoint() = default;
        explicit Endpoint(engine::Ref<engine::RectTransform> transform)
            : _transform(std::move(transform)) {}

        /// The rectangle's box (in `space`'s local space when set, else in world space), kept
        /// as the last box; the last box when the rectangle is gone.
        const engine::Bounds& GetBounds(const engine::Ref<engine::Transform>& space);

    private:
        engine::Ref<engine::RectTransform> _transform;
        engine::Bounds _lastBounds;
    };

    struct TransitionParameters {
        /// The box the sprite starts in.
        engine::Bounds source;
        Endpoint target;
        /// The space of the boxes; none for world space.
        engine::Ref<engine::Transform> simulationParent;
        engine::Ref<engine::Sprite> sprite;
        /// Keeps the sprite's aspect: both sides take the smaller scale.
        bool fitInFrame = false;
        /// Handed to onComplete.
        engine::Any data;
        /// Called with `data` when the transition has run its time (not when it is stopped).
        engine::Delegate<void(const engine::Any& data)> onComplete;
        /// Seconds.
        float time = 0.0f;
    };

    /// A pooled flying image and the transition it shows.
    class Pointer {
    public:
        TransitionParameters value;
        engine::Ref<engine::Image> instance;
    };

    /// Starts a transition of `parameters.time` seconds; its handle stops it.
    ActionManager::Action TranslateImage(TransitionParameters parameters);

    /// The images made so far that wait for reuse.
    int32_t PooledCount() const { return static_cast<int32_t>(_parameterPool.size()); }

    /// Ticks the transitions with the unscaled frame time.
    void Update() override;

private:
    void Step(const ActionManager::UpdateParams& params);
    void Finish(engine::Any data, bool completed);
    std::shared_ptr<Pointer> TakePointer();

    std::vector<std::shared_ptr<Pointer>> _parameterPool;
    ActionManager _actionManager;

    REFLECT_DERIVED(UIImageTransition, engine::Behaviour)
};
