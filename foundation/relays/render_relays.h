// Relays of visibility and rendering: behaviours that hand an object's rendering moments to a
// listener, with the relay as sender. A listener that is unset (or a destroyed engine object)
// hears nothing. Cameras are the render module's.
#pragma once
#include <memory>

#include "engine/core/behaviour.h"

namespace engine {
class Camera;
}

class BecomeVisibleCallback;

class IOnVisibleListener {
public:
    virtual ~IOnVisibleListener() = default;
    virtual void OnBecomeVisible(const engine::Ref<BecomeVisibleCallback>& sender) = 0;
    virtual void OnBecomeInvisible(const engine::Ref<BecomeVisibleCallback>& sender) = 0;
};

/// The object's renderer becoming visible to some camera, or no longer visible to any.
class BecomeVisibleCallback : public engine::Behaviour {
public:
    std::shared_ptr<IOnVisibleListener> listener;

    void OnBecameVisible() override;
    void OnBecameInvisible() override;
};

/// Before the object is rendered, once for each camera that renders it.
class OnRenderNotifier : public engine::Behaviour {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnWillRenderObject(const engine::Ref<engine::Camera>& cam) = 0;
    };

    std::shared_ptr<Listener> listener;

    /// The rendering moment: hands the listener the camera rendering now, or `mainCamera` when
    /// no camera is rendering.
    void OnWillRenderObject(const engine::Ref<engine::Camera>& current,
                            const engine::Ref<engine::Camera>& mainCamera);
};
