// ParticleSystemRenderer: shows its object's particle system. Only its switch exists here.
#pragma once
#include "engine/core/component.h"
#include "engine/reflect/reflect.h"

namespace engine {

class ParticleSystemRenderer : public Component {
public:
    bool Enabled() const { return EnabledSelf(); }
    void SetEnabled(bool enabled) { SetEnabledSelf(enabled); }
    /// Enabled on an active object.
    bool IsVisible() const { return IsLive(); }

    REFLECT_DERIVED(ParticleSystemRenderer, Component)
};

}  // namespace engine
