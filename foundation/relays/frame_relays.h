// Relays of the frame cycle and of an object's life: behaviours whose callback field hears the
// moment, with the relay itself as first argument. A callback that is unset hears nothing.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"

/// Each frame, in the update phase.
class UpdateCallback : public engine::Behaviour {
public:
    engine::Action<const engine::Ref<UpdateCallback>&> onUpdate;

    void Update() override;
};

/// Each frame, after every behaviour's update.
class LateUpdateCallback : public engine::Behaviour {
public:
    engine::Action<const engine::Ref<LateUpdateCallback>&> onLateUpdate;

    void LateUpdate() override;
};

/// When the object (or the relay) is destroyed.
class OnDestroyNotifier : public engine::Behaviour {
public:
    engine::Action<const engine::Ref<OnDestroyNotifier>&> onDestroy;

    void OnDestroy() override;
};

/// When the relay is enabled (true) or disabled (false), its object's activation included.
class OnEnableDisableNotifier : public engine::Behaviour {
public:
    engine::Action<const engine::Ref<OnEnableDisableNotifier>&, bool> onStateChange;

    void OnEnable() override;
    void OnDisable() override;
};
