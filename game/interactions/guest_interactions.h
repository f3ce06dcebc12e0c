// GuestInteractions: the interactable of a guest and its data object, made from the guest
// asset. Besides the answers of every interactable it holds the guest's interaction levels, each
// a list of options whose variants the player chooses among in the guest popup, the welcome
// interaction, the display name and icon, and the finale's animator states. A custom
// interaction lets the guest present the variant's class for as long as the other party needs
// to decide and start its side.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/array.h"
#include "engine/reflect/reflect.h"
#include "engine/render/sprite.h"
#include "game/player/interactable_character.h"

class GuestInteractions : public InteractableCharacter {
public:
    /// One variant of an option: what the popup shows and what the guest plays.
    struct CustomInteraction {
        /// The class the guest presents while the other party starts its side.
        engine::Ref<InteractionClass> class_;
        engine::Ref<engine::Sprite> icon;
        std::string title;
        /// Distance kept from the other party; 0 for the guest's default.
        float overrideDistance = 0.0f;
        /// Animator state the guest plays.
        int32_t animation = 0;
        InteractionExtras extras;

        REFLECT_STRUCT(GuestInteractions::CustomInteraction, SERIALIZED_PROTECTED_AS(class_, class),
                       icon, title, overrideDistance, animation, extras)
    };

    /// One choice of the popup; successive visits cycle through its variants.
    struct InteractionOption {
        engine::Array<CustomInteraction> types = nullptr;
        /// Offered for a rewarded advert.
        bool premium = false;

        /// ArgumentException when the option has no variants; a guest asset holding one is
        /// refused where it is read.
        void OnAfterDeserialize() const;

        REFLECT_STRUCT(GuestInteractions::InteractionOption, types, premium)
    };

    struct InteractionLevel {
        engine::Array<InteractionOption> options = nullptr;

        REFLECT_STRUCT(GuestInteractions::InteractionLevel, options)
    };

    /// The guest's animation module, handed to its character.
    std::shared_ptr<BaseNavigationCharacter::AnimationModule> animationModule =
        std::make_shared<BaseNavigationCharacter::AnimationModule>();
    engine::Array<InteractionLevel> interactionLevels = nullptr;
    engine::Ref<engine::Sprite> avatarIcon;
    /// Played at the welcome.
    CustomInteraction enteringInteraction;
    std::string displayName = "Robin";
    /// Animator states of the house finale.
    int32_t partyAnim = 0;
    int32_t afterPartyAnim = 0;

    /// The variant's class while a custom interaction is being started, else the own class.
    engine::Ref<InteractionClass> Class() const override;
    /// Number of levels (0 without any).
    int32_t LevelCount() const { return interactionLevels.LengthOrZero(); }

    /// Starts `type` with `other`: the other side first, seeing the guest as the variant's
    /// class, then the guest's own animation, props and effect, and `onFinish` at the end.
    /// False, changing nothing, when the other party cannot answer that class.
    [[nodiscard]] bool TryDoCustomInteraction(const CustomInteraction& type,
                                              const engine::Ref<Interactable>& other,
                                              FinishCallback onFinish);

    /// Checks the levels, then builds the answers. ArgumentException naming the guest, the
    /// level and the option when an option has no variants.
    void Awake() override;

private:
    engine::Ref<InteractionClass> _nextInteractionClass;

    REFLECT_DERIVED(GuestInteractions, InteractableCharacter, animationModule, interactionLevels,
                    avatarIcon, enteringInteraction, displayName, partyAnim, afterPartyAnim,
                    PRIVATE(_nextInteractionClass))
};
