// Interactable: one party of an interaction between two characters (the player and a guest, a
// guest and a pet, two guests). Each party presents a class, says whether it can answer another
// party and starts its own side of the interaction.
#pragma once
#include "engine/core/object.h"
#include "game/interactions/interaction_class.h"

class Interactable {
public:
    virtual ~Interactable() = default;
    /// The class this party presents to others.
    virtual engine::Ref<InteractionClass> Class() const = 0;
    /// Whether this party can answer `other` now.
    virtual bool CanInteract(const engine::Ref<Interactable>& other) const = 0;
    /// Starts this party's side of the interaction with `other`.
    virtual void StartInteraction(const engine::Ref<Interactable>& other) = 0;
    /// Whether this party is interacting with `other`.
    virtual bool IsCurrentlyInteracting(const engine::Ref<Interactable>& other) const = 0;
};
