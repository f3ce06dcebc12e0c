/*
 * Gives the untyped context its start-up steps and its view of the saved record. AddStartupObjects
 * queues the instantiations in a group, and once that group has completed FindMenuManager picks
 * the menu manager out of it. The two are tied by position, so the menu manager's operation must
 * be the first one added.
 */
#include "level/context/base_game_context.h"

REFLECT_DEFINE(BaseGameContext<>)

std::shared_ptr<BaseGameProgress> BaseGameContext<void>::BaseGameProgressValue() const {
    // The file can exist while its value is still none, so both cases give null.
    const GameProgressData<>* file = BaseGameProgress();
    if (!file || file->ValueUnsafe().IsNone()) return nullptr;
    return file->ValueUnsafe().Get<std::shared_ptr<::BaseGameProgress>>();
}

void BaseGameContext<void>::AddStartupObjects(AsyncOperationGroup& group) {
    group.Add(menuManagerRes.InstantiateAsync());
    const engine::Ref<BaseGameContext<>> self(this);
    for (const auto& reference : instantiateOnAwake) {
        engine::AsyncOperationHandle<engine::GameObject> handle = reference.InstantiateAsync();
        // Heard before the group hears it, so every extension is initialised before the game
        // starts.
        handle.AddCompleted([self](engine::AsyncOperationHandle<engine::GameObject> done) {
            const engine::Ref<engine::GameObject> root = done.Result();
            if (!self || !root) return;  // a failed instantiation has no result
            if (const auto extension = root->GetComponent<IGameContextExtension>())
                extension->Init(self);
        });
        group.Add(handle);
    }
}

engine::Ref<IMenuManager> BaseGameContext<void>::FindMenuManager(
    const AsyncOperationGroup& group) const {
    const engine::Ref<engine::GameObject> root =
        group.GetOperation(0).Convert<engine::GameObject>().Result();
    engine::Ref<IMenuManager> manager = root ? root->GetComponent<IMenuManager>() : nullptr;
    // A missing manager is only logged: StartGame then skips the handover to the menus but still
    // invokes the game start handlers.
    if (!manager) {
        engine::Debug::LogError("The menu manager's object \"" + menuManagerRes.AssetKey() +
                                (root ? "\" carries no menu manager" : "\" could not be made") +
                                "; the game starts without menus.");
    }
    return manager;
}
