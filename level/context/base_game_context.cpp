#include "level/context/base_game_context.h"

#include "level/context/audio_mixer_control.h"

std::shared_ptr<BaseGameProgress> BaseGameContext<void>::BaseGameProgressValue() const {
    const GameProgressData<>* file = BaseGameProgress();
    if (!file || file->ValueUnsafe().IsNone()) return nullptr;
    return file->ValueUnsafe().Get<std::shared_ptr<::BaseGameProgress>>();
}

namespace game_context_detail {

void InitAudio(BaseGameContext<>& context) {
    if (context.audioControl)
        context.audioControl->Initialize(engine::Ref<BaseGameContext<>>(&context));
}

void AddStartupObjects(BaseGameContext<>& context, AsyncOperationGroup& group) {
    group.Add(context.menuManagerRes.InstantiateAsync());

    const engine::Ref<BaseGameContext<>> self(&context);
    for (const auto& reference : context.instantiateOnAwake) {
        engine::AsyncOperationHandle<engine::GameObject> handle = reference.InstantiateAsync();
        // Heard before the group hears it, so every extension is initialised before the game
        // starts.
        handle.AddCompleted([self](engine::AsyncOperationHandle<engine::GameObject> done) {
            const engine::Ref<engine::GameObject> root = done.Result();
            if (!self || done.Status() != engine::AsyncOperationStatus::Succeeded || !root) return;
            if (const auto extension =
                    root->GetComponent<BaseGameContext<>::IGameContextExtension>())
                extension->Init(self);
        });
        group.Add(handle);
    }
}

engine::Ref<IMenuManager> FindMenuManager(const BaseGameContext<>& context,
                                          const AsyncOperationGroup& group) {
    const engine::Ref<engine::GameObject> root =
        group.GetOperation(0).Convert<engine::GameObject>().Result();
    engine::Ref<IMenuManager> manager = root ? root->GetComponent<IMenuManager>() : nullptr;
    if (!manager) {
        engine::Debug::LogError("The menu manager's object \"" + context.menuManagerRes.AssetKey() +
                                (root ? "\" carries no menu manager" : "\" could not be made") +
                                "; the game starts without menus.");
    }
    return manager;
}

}  // namespace game_context_detail
