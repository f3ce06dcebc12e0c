// Authoring aids that travel with objects made in the editor and do nothing in the game.
#pragma once
#include "engine/core/any.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"

/// Lets the editor pick the object and hand it to `editor`; without effect in the game.
class OnEditorSelectNotifier : public engine::Behaviour {
public:
    engine::Action<const engine::Ref<OnEditorSelectNotifier>&> onSelect;
    engine::Any editableElement;
    engine::Any editor;
};

/// Marks an object that the editor deactivates; without effect in the game.
class DeactivateDisableOnEditor : public engine::Behaviour {};

/// Marks objects made for the editor's use only; without effect in the game.
class TemporaryEditorObjects : public engine::Behaviour {};
