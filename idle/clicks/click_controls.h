// ClickControls: a full-screen interface element, placed by a level component, that turns
// pointer presses into clicks on world objects. A press and a release on the same clickable
// (found by a physics ray from the canvas's camera, nearest first, or, with a mouse radius, the
// registered clickable whose projection lies nearest the pointer) click it. The element takes a
// pointer only where a clickable is found, so presses elsewhere reach the interface below.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/vector.h"
#include "engine/reflect/reflect.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"
#include "idle/clicks/clickable.h"
#include "level/runtime/base_component.h"

class ClickControls : public engine::Behaviour,
                      public IComponentExtension,
                      public engine::ICanvasRaycastFilter,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler {
public:
    /// Decides which clickables a press may take.
    class IClickFilter {
    public:
        virtual ~IClickFilter() = default;
        virtual bool ShouldClick(const engine::Ref<AClickable>& clickable) = 0;
    };

    static constexpr const char* c_key = "clckCntrl";
    static constexpr int32_t c_nullPointerId = -256;
    static constexpr int32_t c_hitCapacity = 32;

    int32_t layerMask = -1;
    /// Screen-plane distance within which a clickable the ray missed is still found; 0 or less
    /// turns that off.
    float mouseRadius = 0.0f;
    /// A component that is an IClickFilter; optional.
    engine::Ref<engine::Component> clickFilter;
    engine::Ref<engine::Canvas> canvas;

    /// The controls of `player`'s level; none when it has none.
    static engine::Ref<ClickControls> Get(const engine::Ref<LevelPlayer>& player);

    void Register(const engine::Ref<AClickable>& clickable);
    void UnRegister(const engine::Ref<AClickable>& clickable);
    int32_t RegisteredCount() const { return static_cast<int32_t>(_clickables.size()); }
    /// The clickable a held pointer pressed; none while no pointer is down.
    const engine::Ref<AClickable>& PressedClickable() const { return _pressedClickable; }

    /// Keeps the level player, stores itself in its extras and points the canvas at the main
    /// camera.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;

    /// The clickable of this level under `screenPoint`; none when there is none. Repeated tests
    /// at the same point in one frame answer the first one's result.
    engine::Ref<AClickable> Raycast(const engine::Vector2& screenPoint);

    bool IsRaycastLocationValid(const engine::Vector2& screenPoint,
                                const engine::Ref<engine::Camera>& eventCamera) override;
    void OnPointerDown(const engine::PointerEvent& eventData) override;
    void OnPointerUp(const engine::PointerEvent& eventData) override;

private:
    /// A one-entry cache of the last hit test.
    struct Raycaster {
        float _lastTime = -1.0f;
        engine::Vector2 _lastLocation;
        engine::Ref<AClickable> _clickable;
    };

    engine::Ref<engine::Camera> Camera() const;
    engine::Ref<AClickable> CastRay(const engine::Vector2& screenPoint) const;
    engine::Ref<AClickable> NearestInRadius(const engine::Vector2& screenPoint) const;

    engine::Ref<engine::RectTransform> _transform;
    engine::Ref<LevelPlayer> _player;
    std::vector<engine::Ref<AClickable>> _clickables;
    Raycaster _raycaster;
    engine::Ref<AClickable> _pressedClickable;
    int32_t _pressedId = c_nullPointerId;

    REFLECT_DERIVED(ClickControls, engine::Behaviour, layerMask, mouseRadius, clickFilter, canvas)
};
