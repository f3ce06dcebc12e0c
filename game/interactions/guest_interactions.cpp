/*
 * Lets a guest present a variant's class while another party decides and starts its side.
 * TryDoCustomInteraction puts that class in _nextInteractionClass, which Class() prefers to the
 * guest's own, and clears it on each way out before the guest's side runs. An option without
 * variants is refused both after deserialization and in Awake.
 */
#include "game/interactions/guest_interactions.h"

#include <string>

#include "engine/base/errors.h"

REFLECT_DEFINE(GuestInteractions)
REFLECT_DEFINE(GuestInteractions::CustomInteraction)
REFLECT_DEFINE(GuestInteractions::InteractionOption)
REFLECT_DEFINE(GuestInteractions::InteractionLevel)

void GuestInteractions::InteractionOption::OnAfterDeserialize() const {
    if (types.LengthOrZero() == 0)
        throw engine::ArgumentException("A guest's interaction option has no variants.");
}

engine::Ref<InteractionClass> GuestInteractions::Class() const {
    return _nextInteractionClass ? _nextInteractionClass : class_;
}

bool GuestInteractions::TryDoCustomInteraction(const CustomInteraction& type,
                                               const engine::Ref<Interactable>& other,
                                               FinishCallback onFinish) {
    if (!other) return false;
    const engine::Ref<Interactable> self = engine::RefTo<Interactable>(this);
    // Must be set before CanInteract, since the other party can learn the variant's class only by
    // asking this guest's Class().
    _nextInteractionClass = type.class_;
    if (!other->CanInteract(self)) {
        _nextInteractionClass = nullptr;
        return false;
    }
    // If the other side throws, the override is cleared first; otherwise Class() would go on
    // answering the variant's class in later interactions.
    try {
        other->StartInteraction(self);
    } catch (...) {
        _nextInteractionClass = nullptr;
        throw;
    }
    // From here Class() answers the guest's own class again; the variant's class travels on inside
    // the interaction.
    _nextInteractionClass = nullptr;
    AnimationInteraction interaction;
    interaction.class_ = type.class_;
    interaction.animatorState = type.animation;
    interaction.stopWithOther = false;
    interaction.extras = type.extras;
    StartCustomInteraction(other, interaction, std::move(onFinish));
    return true;
}

void GuestInteractions::Awake() {
    // The popup cycles through an option's variants by the number of visits; an option without
    // any would leave it nothing to show.
    for (int32_t level = 0; level < interactionLevels.LengthOrZero(); ++level) {
        const auto& options = interactionLevels[level].options;
        for (int32_t option = 0; option < options.LengthOrZero(); ++option) {
            if (options[option].types.LengthOrZero() > 0) continue;
            throw engine::ArgumentException(
                "Guest '" + displayName + "' (" + Name() + "): option " + std::to_string(option) +
                " of interaction level " + std::to_string(level) + " has no variants.");
        }
    }
    InteractableCharacter::Awake();
}
