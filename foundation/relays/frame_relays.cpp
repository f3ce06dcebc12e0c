/*
 * Each engine moment invokes the relay's callback directly with the relay's own handle first;
 * enabling and disabling share one callback, told apart by its flag.
 */
#include "foundation/relays/frame_relays.h"

#include "foundation/relays/listener.h"

using relays_detail::Self;

void UpdateCallback::Update() { onUpdate.Invoke(Self(this)); }

void LateUpdateCallback::LateUpdate() { onLateUpdate.Invoke(Self(this)); }

void OnDestroyNotifier::OnDestroy() { onDestroy.Invoke(Self(this)); }

void OnEnableDisableNotifier::OnEnable() { onStateChange.Invoke(Self(this), true); }

void OnEnableDisableNotifier::OnDisable() { onStateChange.Invoke(Self(this), false); }
