// Camera zones of side-view 2D levels: trigger areas that, while the side camera's target is
// inside them (or while forced on), hand their settings record to the level's side camera with
// a priority, and may keep the camera's frame inside a box around the zone. A zone is inactive
// until the target touches it or it is forced; its record is on the camera exactly while it is
// active.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>

#include "engine/math/vector.h"
#include "engine/physics2d/collider2d.h"
#include "foundation/relays/contact_relays.h"
#include "level/components/collider_components.h"
#include "level/runtime/base_component.h"
#include "level/runtime/side2d_camera_data.h"
#include "modules/platformer/camera2d.h"

class Camera2DComponent : public ComponentDefinition<Camera2DComponent> {
public:
    /// What both kinds of zone share.
    class BaseData : public BaseComponent,
                     public Platformer::Side2DCamera::Modifier,
                     public Trigger2DListener,
                     public IChild {
    public:
        static constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();

        /// Priority of the zone's record on the camera.
        int32_t priority = 0;
        /// Limits of the camera's frame relative to the zone's centre; NaN leaves a side free.
        float xMin = kUnset;
        float xMax = kUnset;
        float yMin = kUnset;
        float yMax = kUnset;
        /// The shape of the zone's trigger; the shape None makes no trigger (the zone can then
        /// only be forced on).
        Collider2DShape shape = ColliderComponent::DefaultShape();

        using BaseComponent::Start;
        /// Takes the record off the camera.
        void End() override;
        /// 0 enables the trigger; 1 disables it and forgets the contact; 2 sets the priority
        /// (a float, truncated; an active zone re-adds its record with it); 3 forces the zone on,
        /// 4 ends forcing. Answers none.
        engine::Any HandleInput(ILogicComponent* sender, int32_t index,
                                const engine::Any& input) override;
        /// Keeps the frame inside the set limits around the zone's centre.
        void UpdatePosition(Platformer::Side2DCamera::UpdateArgs& args,
                            Platformer::Side2DCamera::UpdateData& data) override;
        void OnTriggerEnter2D(const engine::Ref<Trigger2DCallbacks>& sender,
                              const engine::Ref<engine::Collider2D>& collider) override;
        void OnTriggerExit2D(const engine::Ref<Trigger2DCallbacks>& sender,
                             const engine::Ref<engine::Collider2D>& collider) override;
        ElementReference Parent() const override { return _parent; }

        /// Puts the record on the camera with the current priority.
        virtual void Activate();
        /// Takes the record off the camera.
        virtual void Deactivate();

        const engine::Ref<Platformer::Side2DCamera>& Camera() const { return _camera; }
        const std::shared_ptr<Side2DCameraData>& Record() const { return _data; }
        const engine::Ref<engine::Collider2D>& Collider() const { return _collider; }
        int32_t CurrentPriority() const { return _cPriority; }
        bool IsActive() const { return _active; }
        bool IsForced() const { return _forcedMode; }
        bool IsTouchingTarget() const { return _touchingTarget; }
        /// Whether any of the four limits is set.
        bool HasLimits() const;

        REFLECT_DERIVED(Camera2DComponent::BaseData, BaseComponent, priority, xMin, xMax, yMin,
                        yMax, shape, SERIALIZED(_startDisabled), SERIALIZED(_parent))

    protected:
        /// Takes the level's camera and `record`, and makes the zone's trigger object.
        void Start(const InitArgs& initData, const std::shared_ptr<Side2DCameraData>& record);

    private:
        void Reevaluate();
        void MakeTrigger(const InitArgs& initData, int32_t layer);

        bool _startDisabled = false;
        ElementReference _parent;
        engine::Ref<engine::Collider2D> _collider;
        std::shared_ptr<Side2DCameraData> _data;
        engine::Ref<LevelPlayer> _player;
        int32_t _cPriority = 0;
        bool _forcedMode = false;
        bool _touchingTarget = false;
        bool _active = false;
        engine::Ref<Platformer::Side2DCamera> _camera;
    };

    /// A zone with a full settings record.
    class Data : public BaseData {
    public:
        std::shared_ptr<Side2DCameraData> data = std::make_shared<Side2DCameraData>();

        /// Starts the zone with `data` (a missing record is made with the defaults).
        void Start(const InitArgs& initData) override;

        LEVEL_COMPONENT(Camera2DComponent, Camera2DComponent::BaseData, data)
    };
};

/// A camera zone built from five follow settings; the rest of its record keeps the defaults.
class CameraGroup2DComponent : public ComponentDefinition<CameraGroup2DComponent> {
public:
    class Data : public Camera2DComponent::BaseData {
    public:
        float maxZOffset = 25.0f;
        bool snapGround = true;
        float snapBreakOffset = 0.7f;
        float maxHorizonralOffsetRate = 0.2f;
        engine::Vector3 followForce{10.0f, 10.0f, 10.0f};

        /// Starts the zone with a new record carrying the five settings.
        void Start(const InitArgs& initData) override;

        LEVEL_COMPONENT(CameraGroup2DComponent, Camera2DComponent::BaseData, maxZOffset, snapGround,
                        snapBreakOffset, maxHorizonralOffsetRate, followForce)
    };
};
