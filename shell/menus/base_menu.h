// BaseMenu: one screen of the game on its own canvas. It is Closed, Opening, Open or Closing;
// an optional enter and exit animation, whose length drives a timer on the menu's own routine
// manager (ticked with unscaled time, so menus move while the game's time scale is 0), makes
// the Opening and Closing states last. Extensions prepare the menu before it opens; onOpen,
// onClose and onFocusChange tell listeners what happened, onStateChange every change of state.
//
// Transitions always end: an animated toggle answers its finish callback also when it is
// refused or its timer is stopped, with whether the menu still exists (false once it is being
// destroyed) as `complete` and whether the toggle ran to its end as a boxed bool in `data`.
#pragma once
#include <cstdint>

#include "engine/anim/animator.h"
#include "engine/core/any.h"
#include "engine/core/array.h"
#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/raycaster.h"
#include "foundation/timing/routine_manager.h"

namespace UI {
class MenuManager;
}

class BaseMenu : public engine::Behaviour {
public:
    enum class State { Closed = 0, Opening = 1, Open = 2, Closing = 3 };

    /// An add-on component that prepares its menu before the menu opens.
    class IExtension {
    public:
        virtual ~IExtension() = default;
        virtual void Prepare(const engine::Ref<BaseMenu>& menu) = 0;
    };

    /// One entry of the menu's extension list: a component that implements IExtension.
    struct ExtensionReference {
        ExtensionReference() = default;
        explicit ExtensionReference(engine::Ref<engine::Component> object)
            : _object(std::move(object)) {}

        /// The component as an extension; none when the entry is empty. InvalidCastException
        /// when the component does not implement IExtension.
        engine::Ref<IExtension> Extension() const;
        const engine::Ref<engine::Component>& Object() const { return _object; }

    private:
        engine::Ref<engine::Component> _object;
        REFLECT_STRUCT(BaseMenu::ExtensionReference, SERIALIZED(_object))
    };

    using OnOpenDelegate = engine::Action<engine::Ref<BaseMenu>>;
    using OnCloseDelegate = engine::Action<engine::Ref<BaseMenu>>;
    using OnFocusChangeDelegate = engine::Action<bool>;
    using OnStateChangeDelegate = engine::Action<engine::Ref<BaseMenu>, State>;

    /// The menu's canvas; its world camera becomes the main camera when the menu wakes.
    engine::Ref<engine::Canvas> canvas;
    /// Enabled exactly while the menu is interactable; may be none.
    engine::Ref<engine::GraphicRaycaster> raycaster;
    engine::Ref<engine::Animator> animator;
    /// Animator state-name hashes of the enter and exit animations; 0 for none.
    int32_t enterAnim = 0;
    int32_t exitAnim = 0;

    OnOpenDelegate onOpen;
    OnCloseDelegate onClose;
    OnFocusChangeDelegate onFocusChange;
    /// Raised after every change of CurrentState, once its side effects are done.
    OnStateChangeDelegate onStateChange;

    BaseMenu();
    ~BaseMenu() override;

    State CurrentState() const { return _state; }
    /// A different state is stored and its side effects applied: Closed makes the object
    /// inactive, Opening and Open active, Closing runs OnClose and keeps it active; only Open is
    /// interactable. Setting the current state does nothing.
    void SetCurrentState(State state);

    /// Whether the menu's object is active; set changes the object only when the value differs.
    bool Active() const;
    void SetActive(bool active);

    /// The outer interactable flag (true at first); the raycaster is enabled exactly when it
    /// and the state's own flag are both true.
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable);
    void SetInternalInteractable(bool interactable);

    /// The manager that last pushed or registered the menu.
    const engine::Ref<UI::MenuManager>& MenuManager() const { return _menuManager; }
    void SetMenuManager(const engine::Ref<UI::MenuManager>& manager) { _menuManager = manager; }

    /// The menu's own timer, ticked each frame with unscaled time.
    RoutineManager& ActionManager() { return _actionManager; }

    const engine::Array<ExtensionReference>& Extensions() const { return _extensions; }
    void SetExtensions(engine::Array<ExtensionReference> extensions) {
        _extensions = std::move(extensions);
    }
    /// Number of extension entries (0 when there is no list).
    int32_t ExtensionCount() const;
    /// The first extension, in list order, that is a T; none when there is none.
    template <class T>
    engine::Ref<T> GetExtension() const;
    /// The extension at `index` when it is a T, else none; IndexOutOfRangeException outside
    /// the list.
    template <class T>
    engine::Ref<T> GetExtension(int32_t index) const;

    /// Lets every extension prepare the menu, in list order (empty entries are skipped). Run
    /// before the menu opens.
    virtual void Prepare();
    /// Raises onOpen with the menu, then OnFocusChange(true).
    virtual void OnOpen();
    /// Raises onClose with the menu, then OnFocusChange(false).
    virtual void OnClose();
    /// Raises onFocusChange.
    virtual void OnFocusChange(bool isFocused);

    /// Opens or closes at once. At the end of the frame the menu announces the last such toggle:
    /// OnOpen when it ended open, OnClose when it ended closed. The menu needs a MenuManager, whose
    /// behaviour runs the announcement.
    void SetEnabled(bool enabled);
    /// Opens (accepted only when Closed) or closes (only when Open) with the enter or exit
    /// animation, or at once without one; `onFinish` is answered when the toggle ends, at once
    /// with success false when refused. True when accepted.
    [[nodiscard]] bool SetEnabledWithAnimation(bool enabled,
                                               RoutineManager::RoutineFinish onFinish);
    /// Plays animator state `animId` from its start and calls `onFinish` on the menu's timer
    /// after the state's length; a running animation timer is stopped first.
    void PlayAnimation(int32_t animId, RoutineManager::RoutineFinish onFinish);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    /// The side effects of entering `state` (see SetCurrentState).
    void ApplyState(State state);
    void EnableAnimEnd(bool completed, engine::Any data);
    void DisableAnimEnd(bool completed, engine::Any data);
    /// Answers a transition callback: whether the menu still exists, and the success flag.
    void Answer(const RoutineManager::RoutineFinish& onFinish, bool success) const;
    /// Waits for the end of the frame, then announces immediate toggle number `toggle`.
    static engine::Coroutine AnnounceAtEndOfFrame(engine::Ref<BaseMenu> menu, uint32_t toggle,
                                                  bool enabled);

    engine::Array<ExtensionReference> _extensions = nullptr;
    engine::Ref<UI::MenuManager> _menuManager;
    State _state = State::Closed;
    RoutineManager _actionManager;
    RoutineManager::Routine _lastAnim;
    RoutineManager::RoutineFinish _onFinish;
    bool _interactable = true;
    bool _internalInteractable = true;
    bool _going = false;
    bool _applyingState = false;
    uint32_t _immediateToggles = 0;

    REFLECT_DERIVED(BaseMenu, engine::Behaviour, canvas, raycaster, animator, enterAnim, exitAnim,
                    SERIALIZED(_extensions))
};

template <class T>
engine::Ref<T> BaseMenu::GetExtension() const {
    for (int32_t i = 0; i < ExtensionCount(); ++i) {
        if (engine::Ref<T> found = _extensions[i].Object().template As<T>()) return found;
    }
    return {};
}

template <class T>
engine::Ref<T> BaseMenu::GetExtension(int32_t index) const {
    engine::CheckIndex(index, ExtensionCount());
    return _extensions[index].Object().template As<T>();
}
