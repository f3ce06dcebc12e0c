/*
 * Shows its own object while a group of operations runs and hides it again from the group's
 * completion callback.
 */
#include "game/context/initial_loading_handler.h"

#include "engine/core/game_object.h"

REFLECT_DEFINE(InitialLoadingHandler)

void InitialLoadingHandler::HandleLoading(
    const std::shared_ptr<AsyncOperationGroup>& operationGroup) {
    _group = operationGroup;
    // The callback tests this reference before it uses it, so Completed is not called through an
    // empty one.
    const engine::Ref<InitialLoadingHandler> self(this);
    _group->AddCompleted([self](std::shared_ptr<AsyncOperationGroup> done) {
        if (self) self->Completed(std::move(done));
    });
    GetGameObject()->SetActive(true);
}

void InitialLoadingHandler::Completed(std::shared_ptr<AsyncOperationGroup> obj) {
    GetGameObject()->SetActive(false);
}
