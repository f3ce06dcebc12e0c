// The zone camera: a level component that moves a dedicated camera component (linked on output
// 0) onto a furniture slot and zooms the main camera in while the slot's upgrade menu is open.
#pragma once
#include <memory>

#include "engine/math/geometry.h"
#include "engine/reflect/reflect.h"
#include "level/components/camera_components.h"
#include "level/components/component_support.h"

#include "game/guests/guest_manager_component.h"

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
        /// Aims the camera at `targetPose`, makes it the active one and eases the main camera's
        /// size to `zoomAmount` of its default.
        void ActivateCamera(const engine::Pose& targetPose);
        /// Gives up the camera and eases the main camera back to its default size.
        void DeactivateCamera();

        const std::shared_ptr<BasicCameraComponent::Data>& Camera() const { return _camera; }
        /// The main camera's size easing, taken at the delayed start; none without a main camera.
        const engine::Ref<GuestManagerComponent::CameraOrthagonalSizeExtension>& Zoom() const {
            return _ext;
        }

        LEVEL_COMPONENT(DropZoneManagerComponent, BaseComponent, zoomAmount, zoomLerpAmount,
                        SERIALIZED(_connections))

    private:
        void DelayedStart(bool complete, engine::Any data);

        engine::Ref<LevelPlayer> _player;
        std::shared_ptr<BasicCameraComponent::Data> _camera;
        engine::Ref<GuestManagerComponent::CameraOrthagonalSizeExtension> _ext;
    };

    /// The level's zone camera; none when the level has none.
    static std::shared_ptr<Data> Get(const engine::Ref<LevelPlayer>& player);
};
