// StackCleaner: empties a stack every `cooldown` seconds of the level's frame time, from the
// start of the level on. The members it takes out go back to the level's item pool.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/base_component.h"

class BaseItemStack;
class LevelPlayer;

class StackCleaner : public engine::Behaviour, public IComponentExtension {
public:
    engine::Ref<BaseItemStack> stack;
    float cooldown = 1.0f;
    /// Whether the timer runs; without it the stack is emptied only by Clear.
    bool hasRoutine = true;

    /// Keeps the level player and starts the timer.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;
    /// Takes every member out in key order, deactivated and back in the pool.
    void Clear();

private:
    void StartRoutine();

    engine::Ref<LevelPlayer> _player;

    REFLECT_DERIVED(StackCleaner, engine::Behaviour, stack, cooldown, hasRoutine)
};
