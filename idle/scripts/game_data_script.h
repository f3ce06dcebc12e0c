// GameDataScript: marks the progress as having been saved once. Half a second after its level
// starts it writes 1 under "has_save" and saves, unless the progress holds that mark already.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "level/runtime/base_component.h"

template <class T>
class BaseLevelPlayer;

class GameDataScript : public engine::Behaviour, public IComponentExtension {
public:
    /// The progress key of the mark.
    static constexpr const char* has_save = "has_save";

    /// Keeps the level player and sets the mark 0.5 s later on its frame routines.
    void Start(const BaseComponent::InitArgs& initData) override;
    using engine::Behaviour::Start;

private:
    void MarkSaved(bool complete, engine::Any data);

    engine::Ref<BaseLevelPlayer<void>> _player;

    REFLECT_DERIVED(GameDataScript, engine::Behaviour)
};
