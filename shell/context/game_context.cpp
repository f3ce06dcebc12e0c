/*
 * Layers the shell's behaviour over the base context. Awake, StartGame and StartLoading run the
 * base step first and then add their own, while OnGameDataReady does its work before the base
 * passes the data on. The base knows the menu manager only as an interface, so it is cast to the
 * screen flow both for listeners and for the stored _flowMenuManager.
 */
#include "shell/context/game_context.h"

#include <utility>

#include "shell/flow/menu_manager.h"

REFLECT_DEFINE(AGameContext)
REFLECT_DEFINE(GameContext)

namespace {

/// `manager` as the screen flow: none for none, InvalidCastException for another manager.
engine::Ref<VarivAdovovOzozu::UI::MenuManager> AsScreenFlow(
    const engine::Ref<IMenuManager>& manager) {
    if (!manager) return {};
    auto flow = manager.As<VarivAdovovOzozu::UI::MenuManager>();
    if (!flow) engine::detail::ThrowInvalidCast();
    return flow;
}

}  // namespace

engine::Ref<ALevelSet> AGameContext::LevelData() const {
    return _modifiedLevelSet ? _modifiedLevelSet : levelData;
}

std::shared_ptr<AGameContext::Progress> AGameContext::GameProgressValue() const {
    return GameProgress() ? GameProgress()->ValueUnsafe() : nullptr;
}

void AGameContext::SaveProgress() const {
    if (GameProgress()) GameProgress()->SaveValue(GameProgress()->ValueUnsafe());
}

void AGameContext::GetMenuManagerSafe(ScreenFlowListener::Handler menuListener) {
    // The wrapper casts at delivery, so the listener itself only deals with the screen flow type.
    BaseGameContext<Progress>::GetMenuManagerSafe(
        [listener = std::move(menuListener)](engine::Ref<IMenuManager> manager) {
            listener(AsScreenFlow(manager));
        });
}

void AGameContext::SetExtra(const engine::Any& key, engine::Any extra) {
    // The map is made on the first store; until then TryGetExtra finds nothing.
    if (!_extras) _extras = std::make_unique<LevelPlayer::Args>();
    (*_extras)[key] = std::move(extra);
}

void AGameContext::ClaimReward(const std::string& eventName, ClaimCallback onStateChanged) {
    StartCoroutine(ClaimFailsLater(std::move(onStateChanged)));
}

// The callback is taken by value, so the coroutine's frame keeps it alive through the wait, after
// ClaimReward has returned.
engine::Coroutine AGameContext::ClaimFailsLater(ClaimCallback onStateChanged) {
    co_yield engine::WaitForSecondsRealtime(0.3f);
    onStateChanged.Invoke(ClaimResult::Failed);
}

void AGameContext::Awake() {
    BaseGameContext<Progress>::Awake();
    if (!engine::Application::IsEditor())
        engine::GarbageCollector::SetGCMode(garbageCollectionMode);
    engine::Application::SetTargetFrameRate(targetFps);
}

void AGameContext::OnGameDataReady(bool dataNewlyCreated) {
    // A loaded record keeps its own next level.
    if (dataNewlyCreated) {
        if (const auto progress = GameProgressValue())
            progress->SetNextLevelToPlay(startLevelOverride);
    }
    BaseGameContext<Progress>::OnGameDataReady(dataNewlyCreated);
}

void AGameContext::StartGame(std::shared_ptr<AsyncOperationGroup> group) {
    BaseGameContext<Progress>::StartGame(std::move(group));
    // Read after the base start, so a manager of another type throws only once that has run.
    _flowMenuManager = AsScreenFlow(_menuManager);
}

void AGameContext::StartLoading(const std::shared_ptr<AsyncOperationGroup>& group) {
    BaseGameContext<Progress>::StartLoading(group);
    // The field is a plain component, so the interface is looked up at run time; none, or a
    // component without it, is passed over.
    if (auto* handler = dynamic_cast<ILoadingHandler*>(initialLoadingHandler.Get()))
        handler->HandleLoading(group);
}
