/*
 * Tests the level component that creates an instance of a template when the level starts: its
 * placement, the arguments it hands on, the answers of its inputs, and starts with a hidden or
 * absent template. A playing test puts spawners under chosen keys into a piece, plays the built
 * piece on a new player, and then reads the started component back from the player's root
 * components. Instances exist only after that start, so whatever is checked on an unstarted
 * spawner concerns its fields and its failures.
 */
#include "level/runtime/prefab_spawner_component.h"

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics2d/rigidbody2d.h"
#include "level_fixtures.h"

namespace {

using Spawner = PrefabSpawnerComponent::Data;

// Loads the template by its key and fills in the placement. With the default parent of -1 the
// instance ends up directly under the player's transform; another value is the key of the spawner
// whose instance becomes the parent.
std::shared_ptr<Spawner> MakeSpawner(const std::string& templateKey, engine::Vector3 position,
                                     int32_t parent = -1,
                                     engine::Vector3 scale = engine::Vector3::One) {
    auto spawner = std::make_shared<Spawner>();
    spawner->res = engine::AssetDatabase::Load<engine::Transform>(templateKey);
    spawner->position = position;
    // The authored scale and parent, as stored data sets them.
    void* base = static_cast<PrefabSpawnerComponent::BaseData*>(spawner.get());
    // The two fields are looked up on the base type, and the pointer was cast to that same type
    // before it lost its type, because a reflected field is found relative to the object that
    // declares it.
    const engine::Type& type = engine::TypeOf<PrefabSpawnerComponent::BaseData>();
    type.FindField("_scale")->Get<engine::Vector3>(base) = scale;
    type.FindField("_parent")->Get<ElementReference>(base) = parent;
    return spawner;
}

class PrefabSpawner : public fixtures::LevelTest, public ::testing::Test {
protected:
    // Gives null when the component under the key is not a spawner, so a wrong key shows up in the
    // test that dereferences the result.
    std::shared_ptr<Spawner> Started(const engine::Ref<LevelPlayer>& player, int32_t key) {
        return std::dynamic_pointer_cast<Spawner>(player->RootComponents->At(key));
    }
};

}  // namespace

TEST_F(PrefabSpawner, PlacesItsInstanceAgainstTheScaleOfItsParentNode) {
    fixtures::PieceBuilder piece;
    piece.Add<PrefabSpawnerComponent>(0, MakeSpawner("templates/crate", {1, 0, 0}, -1, {2, 2, 2}));
    // Key 0 is the parent. The child keeps the default scale of 1, while its parent is scaled by
    // 2.
    piece.Add<PrefabSpawnerComponent>(1, MakeSpawner("templates/lamp", {4, 0, 0}, 0));
    const engine::Ref<LevelPlayer> player = NewPlayer();
    Play(player, piece.Build());

    const auto parent = Started(player, 0);
    const auto child = Started(player, 1);
    ASSERT_TRUE(parent->Instance());
    EXPECT_EQ(parent->Instance()->Parent(), player->GetTransform());
    EXPECT_TRUE(parent->Instance()->LocalScale().Equals({2, 2, 2}));
    EXPECT_EQ(child->Instance()->Parent(), parent->Instance())
        << "the child lands under the parent";
    // The authored offset is divided by the parent's scale: 4 / 2 = 2. The parent's own x of 1
    // plays no part, so the position is meant relative to the parent and not to the world.
    EXPECT_TRUE(child->Instance()->LocalPosition().Equals({2, 0, 0}));
    // The scale is divided likewise, 1 / 2 = 0.5, and 0.5 * 2 gives the world scale of 1 checked
    // next.
    EXPECT_TRUE(child->Instance()->LocalScale().Equals({0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(child->Instance()->LossyScale() == engine::Vector3::One) << "its world size stays";
    EXPECT_TRUE(child->Instance()->GetGameObject()->ActiveSelf());
    EXPECT_EQ(parent->Transform(), parent->Instance());
}

TEST_F(PrefabSpawner, HandsItsStartArgumentsToTheInstancesExtension) {
    fixtures::PieceBuilder piece;
    piece.Add<fixtures::Probe>(0, fixtures::MakeProbe("before"));
    // The key 6 differs from the spawner's place in the piece, where it comes second, so the
    // component id checked below can only be the key.
    piece.Add<PrefabSpawnerComponent>(6, MakeSpawner("templates/crate", {}));
    const engine::Ref<LevelPlayer> player = NewPlayer();
    Play(player, piece.Build());

    const auto spawner = Started(player, 6);
    const auto extension = spawner->Instance()->GetComponent<fixtures::ExtensionProbe>();
    ASSERT_TRUE(extension);
    EXPECT_EQ(extension->starts, 1);
    EXPECT_EQ(extension->note, "crate") << "the instance's copy of the template's behaviour";
    EXPECT_EQ(extension->received.id, 1);
    EXPECT_EQ(extension->received.componentId, 6);
    EXPECT_EQ(extension->received.player, player);
    EXPECT_EQ(extension->received.GetOwnComponent<Spawner>(), spawner);
    // The reference names the template that was loaded, while the instance is a separate copy of
    // it.
    EXPECT_EQ(spawner->PrefabReference(), spawner->res->GetTransform());
    EXPECT_NE(spawner->PrefabReference(), spawner->Instance());
}

TEST_F(PrefabSpawner, InputsAnswerTheInstanceItsBodiesAndSwitchItOnAndOff) {
    auto spawner = MakeSpawner("templates/crate", {});
    const engine::Any none{};
    // Inputs 1 to 4 work on the instance and raise as long as there is none. Input 0 only hands
    // the instance out, so it can answer None.
    for (int32_t input : {1, 2, 3, 4})
        EXPECT_THROW(spawner->HandleInput(nullptr, input, none), engine::NullReferenceException)
            << input;
    EXPECT_TRUE(spawner->HandleInput(nullptr, 0, none).IsNone()) << "before the start";

    fixtures::PieceBuilder piece;
    piece.Add<PrefabSpawnerComponent>(0, spawner);
    const engine::Ref<LevelPlayer> player = NewPlayer();
    Play(player, piece.Build());
    const auto started = Started(player, 0);
    const engine::Ref<engine::GameObject> object = started->Instance()->GetGameObject();
    EXPECT_EQ(started->HandleInput(nullptr, 0, none).Get<engine::Ref<engine::Transform>>(),
              started->Instance());
    // An input number without a meaning of its own answers the instance, just as input 0 does.
    EXPECT_EQ(started->HandleInput(nullptr, 7, none).Get<engine::Ref<engine::Transform>>(),
              started->Instance());
    EXPECT_TRUE(started->HandleInput(nullptr, 1, none).IsNone()) << "no 3D body";
    EXPECT_TRUE(started->HandleInput(nullptr, 4, none).IsNone()) << "no 2D body";
    // The bodies are added after inputs 1 and 4 have answered None, so an empty result remembered
    // from the first request would fail the checks that follow.
    const auto body = object->AddComponent<engine::Rigidbody>();
    const auto body2D = object->AddComponent<engine::Rigidbody2D>();
    EXPECT_EQ(started->HandleInput(nullptr, 1, none).Get<engine::Ref<engine::Rigidbody>>(), body);
    EXPECT_EQ(started->HandleInput(nullptr, 4, none).Get<engine::Ref<engine::Rigidbody2D>>(),
              body2D);
    // Inputs 3 and 2 switch the object off and on and answer None, so their effect has to be read
    // from the object. Input 2 must also work while the object is inactive.
    EXPECT_TRUE(started->HandleInput(nullptr, 3, none).IsNone());
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_TRUE(started->HandleInput(nullptr, 2, none).IsNone());
    EXPECT_TRUE(object->ActiveSelf());
}

TEST_F(PrefabSpawner, AHiddenTemplateSpawnsButReportsNoReference) {
    auto spawner = std::make_shared<Spawner>();
    // The template is held through a component other than its transform. The spawner has a
    // resource, yet PrefabReference comes back empty.
    spawner->res = engine::AssetDatabase::Load<fixtures::HiddenProbe>("templates/hidden");
    ASSERT_TRUE(spawner->res);
    EXPECT_FALSE(spawner->PrefabReference());
    fixtures::PieceBuilder piece;
    piece.Add<PrefabSpawnerComponent>(0, spawner);
    const engine::Ref<LevelPlayer> player = NewPlayer();
    Play(player, piece.Build());
    // The missing reference does not stop the start: the instance is created and carries the
    // component.
    EXPECT_TRUE(Started(player, 0)->Instance()->GetComponent<fixtures::HiddenProbe>());
    EXPECT_FALSE(std::make_shared<Spawner>()->PrefabReference()) << "no template";
}

TEST_F(PrefabSpawner, WithoutATemplateTheStartFails) {
    // The capture has to exist before the piece is played, since the failure does not leave Play
    // as an exception but is written to the log.
    engine::LogCapture log;
    fixtures::PieceBuilder piece;
    piece.Add<PrefabSpawnerComponent>(2, std::make_shared<Spawner>());
    Play(NewPlayer(), piece.Build());
    // The message names the component's type and its key 2. The expected text ends at "pos:", so
    // the position after it is left open.
    EXPECT_TRUE(
        log.Contains("Exception on component start (PrefabSpawnerComponent::Data id: 2 pos:"))
        << ::testing::PrintToString(log.Messages());
}
