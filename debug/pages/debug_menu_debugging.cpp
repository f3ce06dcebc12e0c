#include "debug/pages/debug_menu_debugging.h"

#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/prefs/player_prefs.h"

REFLECT_DEFINE(DebugMenuDebugging)

void DebugMenuDebugging::Awake() { EnsureLogViewer(); }

void DebugMenuDebugging::EnsureLogViewer() {
    if (_logViewer || !logViewerRes) return;
    _logViewer = engine::Instantiate(logViewerRes);
    if (_logViewer) _logViewer->Close();
}

void DebugMenuDebugging::Init(const engine::Ref<DebugMenu>& menu) {
    _menu = menu;
    EnsureLogViewer();  // the page's object may stay inactive until the tester logs in
    using H = engine::Action<>::Handler;
    if (openLogViewerButton) {
        openLogViewerButton->onClick.Clear();
        openLogViewerButton->onClick += H::Bind(this, &DebugMenuDebugging::OpenLogViewer);
    }
    if (resetProgressButton) {
        resetProgressButton->onClick.Clear();
        resetProgressButton->onClick += H::Bind(this, &DebugMenuDebugging::ResetProgress);
    }
    if (_logViewer && _menu)
        _logViewer->GetTransform()->SetParent(_menu->GetTransform()->Parent(), false);
}

void DebugMenuDebugging::OpenLogViewer() {
    if (_menu) _menu->Hide();
    if (!_logViewer) return;
    _logViewer->Open();
    const auto close = engine::Action<>::Handler::Bind(this, &DebugMenuDebugging::CloseLogViewer);
    _logViewer->OnClose -= close;
    _logViewer->OnClose += close;
}

void DebugMenuDebugging::CloseLogViewer() {
    if (_menu) _menu->Show();
}

void DebugMenuDebugging::ResetProgress() {
    const engine::Ref<GameContext> context = _menu ? _menu->Context() : nullptr;
    if (const auto progress = context ? context->GameProgressValue() : nullptr)
        progress->ResetAllData();
    engine::PlayerPrefs::DeleteAll();
    if (context) context->SaveProgress();
}
