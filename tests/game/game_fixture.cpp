/*
 * Boots the cargo game in a simulated engine and gives the tests handles on what came up. Restart
 * builds a fresh world on the same persistent folder, Boot loads the start scene and steps frames
 * until the first level is open, and Play then runs a single level asset against that booted
 * context. The context, flow and adverts references are set by Boot and cleared by Restart, so
 * helpers that use the context need a successful Boot first. The probe flow records the state of
 * the context at the moment the game starts.
 */
#include "game_fixture.h"

#include "engine/assets/asset_database.h"
#include "engine/assets/scene_loader.h"
#include "engine/core/game_object.h"
#include "engine/reflect/type.h"
#include "engine/render/camera.h"
#include "game/finance/level_finance_multiplayer.h"
#include "level/runtime/level.h"
#include "shell/economy/wallet_component.h"

REFLECT_DEFINE(cargo_test::ProbeCargoFlow)
REFLECT_DEFINE(cargo_test::ProbeAdverts)

namespace cargo_test {

// Both flags are taken before the base class runs, since its start may change what they describe.
// A missing loading screen counts as shown, so a test expecting it hidden fails rather than passes
// by accident.
void ProbeCargoFlow::StartGame(const engine::Ref<BaseGameContext<>>& started, bool& testMode) {
    const auto cargo = started.As<CargoGameContext>();
    multipliersAtStart = cargo && cargo->LevelMultiplayers();
    const auto& screen = cargo ? cargo->initialLoadingHandler : engine::Ref<engine::Component>();
    loadingScreenShownAtStart = !screen || screen->GetGameObject()->ActiveSelf();
    VarivAdovovOzozu::UI::MenuManager::StartGame(started, testMode);
}

// Writes the field `_lastId` of the base class through reflection, without opening a level. A
// renamed field fails the assertion here, which leaves only this helper and not the calling test.
void ProbeCargoFlow::SetLastOpened(ALevelSet::ID id) {
    const engine::Field* field =
        engine::TypeOf<VarivAdovovOzozu::UI::MenuManager>().FindField("_lastId");
    ASSERT_NE(field, nullptr);
    // The field was looked up on MenuManager, so the object is passed as a pointer to that base.
    field->Set<ALevelSet::ID>(static_cast<VarivAdovovOzozu::UI::MenuManager*>(this), id);
}

std::vector<std::string> EventsSent() {
    std::vector<std::string> names;
    for (const auto& call : engine::sdk::CallLog::Calls("publisherAnalytics"))
        if (call.name == "Event" && !call.arguments.empty()) names.push_back(call.arguments[0]);
    return names;
}

// The references are dropped before the old world goes. `_folder` is left alone, which is how
// saved progress survives a restart.
void CargoContextTest::Restart() {
    context = nullptr;
    flow = nullptr;
    adverts = nullptr;
    _world.reset();
    _world.emplace(0.125f, 0.125f);
    engine::AssetDatabase::SetContentRoot(GAME_FIXTURES);
}

// The remote values are set before the scene loads so that the start-up already sees them. A
// failed assertion returns from Boot only; the test carries on.
void CargoContextTest::Boot(const engine::sdk::RemoteValues& remote) {
    engine::sdk::SimulatedServices::RemoteConfig().SetValues(remote);
    engine::SceneLoader::LoadScene("scenes/Cargo");
    const auto contexts = engine::Object::FindObjectsOfType<CargoGameContext>();
    ASSERT_EQ(contexts.size(), 1u);
    context = contexts.front();
    adverts = context->GetComponent<ProbeAdverts>();
    context->GetGameObject()->SetActive(true);
    for (int frame = 0; frame < 80; ++frame) {
        _world->Step();
        // The flow is fetched anew each frame because it may not exist yet in the first ones.
        flow = context->MenuManager().As<ProbeCargoFlow>();
        if (flow && !flow->IsBusy() && flow->CurrentPlayer()) break;
    }
    ASSERT_TRUE(flow);
    ASSERT_TRUE(flow->CurrentPlayer()) << "the first level did not open";
}

engine::Ref<BaseLevelPlayer<>> CargoContextTest::Play(const std::string& key, int frames) {
    const auto level = engine::AssetDatabase::Load<Level>(key);
    auto player = level->PlayLevel().As<BaseLevelPlayer<>>();
    EXPECT_TRUE(player);
    if (!player) return player;
    player->SetContext(context);
    // Gives the level at most 20 frames to start; the extra `frames` are counted from there.
    for (int frame = 0; frame < 20 && !player->IsLevelStarted(); ++frame) _world->Step();
    EXPECT_TRUE(player->IsLevelStarted()) << key;
    _world->Step(frames);
    return player;
}

// Takes the caller's reference and clears it, so the ended level cannot be used by mistake. A null
// player is accepted.
void CargoContextTest::End(engine::Ref<BaseLevelPlayer<>>& player) {
    if (player) player->DestroyLevel();
    _world->Step();
    player = nullptr;
}

std::shared_ptr<BaseGameProgress> CargoContextTest::Progress() const {
    return context->BaseGameProgressValue();
}

engine::Ref<WalletComponent> CargoContextTest::MakeWallet(
    const engine::Ref<BaseLevelPlayer<>>& player, bool persistent) {
    auto purse = engine::GameObject::Create("purse");
    purse->GetTransform()->SetParent(player->GetTransform(), false);
    return WalletComponent::Create(player, purse,
                                   engine::AssetDatabase::Load<ItemSet>("items/money"), persistent);
}

void CargoContextTest::EnsureMainCamera() {
    if (engine::Camera::Main()) return;
    auto camera = engine::GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<engine::Camera>();
}

}  // namespace cargo_test
