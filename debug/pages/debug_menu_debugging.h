// The debug menu's debugging page: opens the log viewer (made with the page, so it captures from
// then on) and resets the saved progress and the player preferences.
#pragma once
#include "debug/menu/debug_menu.h"
#include "debug/pages/log_viewer.h"
#include "engine/core/behaviour.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/selectable.h"

class DebugMenuDebugging : public engine::Behaviour, public IDebugMenuExtension {
public:
    /// The log viewer's object template.
    engine::Ref<LogViewer> logViewerRes;
    engine::Ref<engine::Button> openLogViewerButton;
    engine::Ref<engine::Button> resetProgressButton;

    /// The viewer; none when its template is missing or carries none.
    const engine::Ref<LogViewer>& LogViewerInstance() const { return _logViewer; }

    void Init(const engine::Ref<DebugMenu>& menu) override;
    /// Hides the menu and opens the viewer.
    void OpenLogViewer();
    /// Shows the menu again.
    void CloseLogViewer();
    /// Resets every saved value (the debug login among them), deletes every player preference
    /// (the stored remote-configuration override among them) and asks for a save.
    void ResetProgress();

    /// Makes the viewer, closed.
    void Awake() override;

private:
    void EnsureLogViewer();

    engine::Ref<LogViewer> _logViewer;
    engine::Ref<DebugMenu> _menu;

    REFLECT_DERIVED(DebugMenuDebugging, engine::Behaviour, logViewerRes, openLogViewerButton,
                    resetProgressButton, PRIVATE(_logViewer), PRIVATE(_menu))
};
