// The zone camera: a level component that moves a dedicated camera component (linked on output
// 0) onto a furniture slot while the slot's upgrade menu is open.
#pragma once
#include <memory>

#include "engine/math/geometry.h"
#include "engine/reflect/reflect.h"
#include "level/components/camera_components.h"
#include "level/components/component_support.h"

class DropZoneManagerComponent : public ComponentDefinition<DropZoneManagerComponent> {
public:
    static constexpr const char* c_key = "c_dropzonemanager";

    class Data : public LinkedComponent {
    public:
        float zoomAmount = 1.0f;
        float zoomLerpAmount = 1.0f;

        /// Registers in the level's extras; checks that output 0 leads to a camera component
        /// and takes it one physics step later.
        void Start(const InitArgs& initData) override;
        /// Aims the camera at `targetPose` and makes it the active one.
        void ActivateCamera(const engine::Pose& targetPose);
        void DeactivateCamera();

        const std::shared_ptr<BasicCameraComponent::Data>& Camera() const { return _camera; }

        LEVEL_COMPONENT(DropZoneManagerComponent, BaseComponent, zoomAmount, zoomLerpAmount,
                        SERIALIZED(_connections))

    private:
        void DelayedStart(bool complete, engine::Any data);

        engine::Ref<LevelPlayer> _player;
        std::shared_ptr<BasicCameraComponent::Data> _camera;
    };

    /// The level's zone camera; none when the level has none.
    static std::shared_ptr<Data> Get(const engine::Ref<LevelPlayer>& player);
};
