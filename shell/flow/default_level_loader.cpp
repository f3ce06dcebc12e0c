/*
 * Turns a level id into a running player. The level asset is loaded asynchronously, a player of
 * the type the level names is created on a new object, and that player then loads the level. The
 * load callback receives the player once it reports its start, or null when the asset, the player
 * or its load fails. Unloading destroys the player's level first, gives the asset back afterwards
 * and then reports. Callbacks that may arrive late reach the loader only through a weak pointer.
 */
#include <utility>

#include "engine/assets/asset_reference.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "shell/context/game_context.h"
#include "shell/flow/menu_manager.h"

namespace VarivAdovovOzozu::UI {

namespace {

constexpr const char* kCannotLoad = "Cannot load level!";

}  // namespace

// The shared cell holds the loader's own address and dies with the loader, so a weak pointer to it
// tells a late callback whether there is still a loader to call.
MenuManager::DefaultLevelLoader::DefaultLevelLoader()
    : _self(std::make_shared<DefaultLevelLoader*>(this)) {}

MenuManager::DefaultLevelLoader::~DefaultLevelLoader() = default;

engine::Ref<AGameContext> MenuManager::DefaultLevelLoader::Context() const {
    return _manager ? _manager->Context() : engine::Ref<AGameContext>();
}

void MenuManager::DefaultLevelLoader::LoadLevel(ALevelSet::ID id, OnLoad onLoad,
                                                engine::Any loadParameters) {
    const engine::Ref<AGameContext> context = Context();
    const engine::Ref<ALevelSet> catalogue = context ? context->LevelData() : nullptr;
    // Thrown before any member changes, so a refused call leaves the earlier resource, callback
    // and parameters as they were. It covers a missing manager, context or catalogue alike.
    if (!catalogue) engine::ThrowNullReference();
    // Only the address is taken: the catalogue's own entry keeps no load of ours.
    ALevelSet::AddressableLevel level((*catalogue)[id].AssetKey());
    _levelResource = std::move(level);
    // The callback and parameters are stored before the load is started, because LevelLoaded and
    // ReportLoad take them from the members.
    _onLoad = std::move(onLoad);
    _loadParam = std::move(loadParameters);
    const std::weak_ptr<DefaultLevelLoader*> self = _self;
    _levelResource.LoadAssetAsync().AddCompleted(
        [self](engine::AsyncOperationHandle<::Level> handle) {
            if (auto alive = self.lock()) (*alive)->LevelLoaded(handle);
        });
}

void MenuManager::DefaultLevelLoader::LevelLoaded(
    engine::AsyncOperationHandle<engine::Object> handle) {
    const engine::Ref<BaseLevel> level = handle.Result().As<BaseLevel>();
    // Moved out of the member, so the parameters serve one load and the loader does not hold on to
    // them.
    const engine::Any parameters = std::exchange(_loadParam, {});
    engine::Ref<BaseLevelPlayer<>> player;
    if (level) {
        const engine::Ref<engine::GameObject> object =
            engine::GameObject::Create("player: " + level->Name());
        engine::Ref<engine::Object> made;
        (void)level->PlayerType().CreateInstance().TryGet(made);
        player = made.As<BaseLevelPlayer<>>();
        if (player) {
            object->AttachComponent(player);
        } else {
            // Without a usable player the object made to carry it has no purpose either; both go,
            // and the null `player` leads to the failure report below.
            engine::Object::DestroyImmediate(made);
            engine::Object::Destroy(object);
        }
    }
    // An asset that is not a BaseLevel and a player type that gave no usable player both leave
    // `player` null, so this one check reports them together with a failed load.
    if (handle.Status() != engine::AsyncOperationStatus::Succeeded || !player) {
        engine::Debug::LogError(kCannotLoad);
        ReportLoad(nullptr);
        return;
    }
    // Set before the level loads, because PlayerStarted accepts only the player stored here.
    _player = player;
    player->SetContext(Context());
    if (_manager) _manager->onPlayerCreated.Invoke(_manager, player);
    const std::weak_ptr<DefaultLevelLoader*> self = _self;
    // Subscribed before LoadLevel, so a start raised during that call is not missed.
    player->OnGameStart += [self](engine::Ref<LevelPlayer> started) {
        if (auto alive = self.lock()) (*alive)->PlayerStarted(started);
    };
    std::shared_ptr<LevelPlayer::Args> args;
    // Parameters of any other type are passed over, and the player is given null arguments.
    if (const auto* given = parameters.Peek<std::shared_ptr<LevelPlayer::Args>>()) args = *given;
    const bool loading =
        player->LoadLevel(level, args, true, [self](engine::Ref<LevelPlayer> loaded) {
            if (auto alive = self.lock()) (*alive)->PlayerLoaded(loaded);
        });
    if (!loading) ReportLoad(nullptr);
}

void MenuManager::DefaultLevelLoader::PlayerStarted(engine::Ref<LevelPlayer> player) {
    // A start from a player that has since been unloaded or replaced no longer matches and is not
    // reported.
    if (player == _player) ReportLoad(_player);
}

// A level whose records cannot be read never starts: the flow hears of it as none.
void MenuManager::DefaultLevelLoader::PlayerLoaded(engine::Ref<LevelPlayer> player) {
    // A loaded player is not yet a success: that report waits for PlayerStarted.
    if (!player) ReportLoad(nullptr);
}

void MenuManager::DefaultLevelLoader::ReportLoad(const engine::Ref<BaseLevelPlayer<>>& player) {
    // Emptied before the call, so several failure paths can report and only the first is heard,
    // and the callback may itself begin a new load without losing its own callback.
    const OnLoad onLoad = std::exchange(_onLoad, nullptr);
    if (onLoad) onLoad(player);
}

void MenuManager::DefaultLevelLoader::UnloadLevel(OnUnload onUnload) {
    _onUnload = std::move(onUnload);
    if (!_manager) engine::ThrowNullReference();
    const engine::Ref<BaseLevelPlayer<>> player = std::exchange(_player, nullptr);
    if (_manager->StartCoroutine(UnloadSequence(player))) return;
    // A manager that cannot run routines (its object inactive) unloads at once.
    if (player) player->DestroyLevel();
    _levelResource.ReleaseAsset();
    _levelResource = ALevelSet::AddressableLevel();
    const OnUnload done = std::exchange(_onUnload, nullptr);
    if (done) done();
}

// Headless, an asset held by nothing is gone once its last hold is given back, and memory is
// not collected: the later frame ends only keep the time the unload takes.
engine::Coroutine MenuManager::DefaultLevelLoader::UnloadSequence(
    engine::Ref<BaseLevelPlayer<>> player) {
    // The level is torn down while its asset is still held; the asset is released only after the
    // frame has ended.
    if (player) player->DestroyLevel();
    co_yield engine::WaitForEndOfFrame();
    _levelResource.ReleaseAsset();
    _levelResource = ALevelSet::AddressableLevel();
    co_yield engine::WaitForEndOfFrame();
    co_yield engine::WaitForEndOfFrame();
    const OnUnload onUnload = std::exchange(_onUnload, nullptr);
    if (onUnload) onUnload();
}

}  // namespace VarivAdovovOzozu::UI
