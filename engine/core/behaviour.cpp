/*
 * Registers a behaviour for its lifetime and passes engine events to its callbacks through
 * Guarded, so an escaping error is logged and the caller continues.
 */
#include "engine/core/behaviour.h"

#include "engine/core/detail/lifecycle.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

Behaviour::Behaviour() { Lifecycle::RegisterBehaviour(this); }

Behaviour::~Behaviour() { Lifecycle::UnregisterBehaviour(this); }

void Behaviour::EngineAwake() {
    Guarded([this] { Awake(); });
}

void Behaviour::EngineEnable() {
    Guarded([this] { OnEnable(); });
}

void Behaviour::EngineDisable() {
    Guarded([this] { OnDisable(); });
}

void Behaviour::EngineDestroy() {
    // Done first, so OnDestroy finds the earlier coroutines stopped; OnObjectDestroy comes here
    // only for awakened components.
    Lifecycle::StopCoroutines(this);
    Guarded([this] { OnDestroy(); });
}

namespace detail {

void LogCallbackError(const std::exception& error) { Debug::LogException(error); }

void LogUnknownCallbackError() { Debug::LogError("Unknown error in a behaviour callback."); }

}  // namespace detail

}  // namespace engine
