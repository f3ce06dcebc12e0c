/*
 * Switches an AI on or off and passes the change to its slot components.
 */
#include "modules/ai/state_ai.h"

REFLECT_DEFINE(StateAI)

void StateAI::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    // Stored before the calls below, so a component asking Enabled() sees the new state.
    _enabled = enabled;
    if (enabled && animator) animator->SetTrigger(resetTrigger);
    for (int32_t i = 0; i < componentVariables.Count(); ++i) {
        if (const auto component = componentVariables[i].As<IAIComponent>())
            component->OnAIEnable(enabled);
    }
}
