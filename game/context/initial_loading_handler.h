// The start-up loading screen: shown while the root context's start-up objects load, hidden once
// they have.
#pragma once
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/async_operation_group.h"
#include "shell/context/game_context.h"

class InitialLoadingHandler : public engine::Behaviour, public AGameContext::ILoadingHandler {
public:
    /// Watches `operationGroup` and shows the screen (its own object) until it completes.
    void HandleLoading(const std::shared_ptr<AsyncOperationGroup>& operationGroup) override;
    /// Hides the screen.
    void Completed(std::shared_ptr<AsyncOperationGroup> obj);

    const std::shared_ptr<AsyncOperationGroup>& Group() const { return _group; }

private:
    std::shared_ptr<AsyncOperationGroup> _group;

    REFLECT_DERIVED(InitialLoadingHandler, engine::Behaviour)
};
