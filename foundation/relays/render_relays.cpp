/*
 * Passes rendering moments to a listener that can still hear them. The visibility calls carry the
 * relay as sender, whereas the render call carries only a camera.
 */
#include "foundation/relays/render_relays.h"

#include "foundation/relays/listener.h"

using relays_detail::FirstAlive;
using relays_detail::Live;
using relays_detail::Self;

void BecomeVisibleCallback::OnBecameVisible() {
    if (auto* l = Live(listener)) l->OnBecomeVisible(Self(this));
}

void BecomeVisibleCallback::OnBecameInvisible() {
    if (auto* l = Live(listener)) l->OnBecomeInvisible(Self(this));
}

void OnRenderNotifier::OnWillRenderObject(const engine::Ref<engine::Camera>& current,
                                          const engine::Ref<engine::Camera>& mainCamera) {
    // When both cameras are none, the listener is still called, with none.
    if (auto* l = Live(listener)) l->OnWillRenderObject(FirstAlive(current, mainCamera));
}
