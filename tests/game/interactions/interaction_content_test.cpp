// The interaction content the levels use: the pet template, the guest popup and the interaction
// classes load; a guest whose option has no variants is refused where it is read.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/asset_database.h"
#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/test_world.h"
#include "game/cargo/pet.h"
#include "game/interactions/guest_interactions.h"
#include "game/interactions/guest_popup.h"

namespace interactions_test {
namespace {

// Loads each template by its path and then makes an instance of the pet, because some of the
// expected state, such as the sleeping trigger and the disabled agent, matters on the copy that a
// level would place.
TEST(InteractionContent, ThePetAndTheGuestPopupSamplesLoadAndMakeInstances) {
    engine::TestWorld world;
    engine::AssetDatabase::SetContentRoot(GAME_CONTENT);
    const auto pet = engine::AssetDatabase::Load<Pet>("templates/cargo/pet");
    ASSERT_TRUE(pet);
    ASSERT_TRUE(pet->interactionClass);
    EXPECT_EQ(pet->interactionClass->Name(), "pet_class");
    EXPECT_EQ(pet->animationModule->idle.animations.LengthOrZero(), 2);
    const auto cat = engine::Instantiate(pet);
    EXPECT_EQ(cat->GetGameObject()->Tag(), "Interactable");
    EXPECT_FALSE(cat->characterTriggerCollider->GetGameObject()->ActiveSelf())
        << "the prompt waits for the placing";
    EXPECT_FALSE(cat->navMeshAgent->IsActiveAndEnabled());

    const auto popup = engine::AssetDatabase::Load<GuestPopup>("templates/cargo/guest_popup");
    ASSERT_TRUE(popup);
    // The popup needs two predefined cells, one for standard and one for premium options.
    EXPECT_EQ(popup->options.predefinedItems.LengthOrZero(), 2);
    EXPECT_TRUE(popup->closeButton);
    EXPECT_TRUE(engine::AssetDatabase::Load<InteractionClass>("templates/cargo/guest_class"));
}

TEST(InteractionContent, AGuestWhoseOptionHasNoVariantsIsRefusedAtLoad) {
    engine::TestWorld world;
    // Points at the test fixtures instead of the game's content, since this template is broken on
    // purpose.
    engine::AssetDatabase::SetContentRoot(GAME_FIXTURES);
    try {
        (void)engine::AssetDatabase::Load("templates/guest_without_variants");
        // Reached only when the load throws nothing. FAIL records the failure and returns, so the
        // handler below does not run for it.
        FAIL() << "loaded";
    } catch (const engine::FormatException& error) {
        const std::string message = error.what();
        // The message has to name the template as well as the reason, so that whoever edits the
        // content can find the faulty asset.
        EXPECT_NE(message.find("guest_without_variants"), std::string::npos) << message;
        EXPECT_NE(message.find("has no variants"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace interactions_test
