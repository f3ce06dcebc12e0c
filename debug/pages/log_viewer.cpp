#include "debug/pages/log_viewer.h"

#include <chrono>
#include <cstdio>

#include "engine/assets/instantiate.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"

REFLECT_DEFINE(LogViewer)

namespace {

/// The local time now as "HH:mm".
std::string LogViewerShortTime() {
    const auto utc = engine::Time::UtcNow();
    const auto local = utc + engine::Time::UtcOffset(utc);
    const auto day = std::chrono::floor<std::chrono::days>(local);
    const std::chrono::hh_mm_ss clock(std::chrono::floor<std::chrono::seconds>(local - day));
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()));
    return text;
}

int32_t LogViewerIconOf(engine::LogType type) {
    switch (type) {
        case engine::LogType::Error:
        case engine::LogType::Exception:
            return LogViewer::ERROR_ICON_INDEX;
        case engine::LogType::Warning:
            return LogViewer::WARNING_ICON_INDEX;
        default:
            return LogViewer::INFO_ICON_INDEX;
    }
}

}  // namespace

void LogViewer::Awake() {
    // The engine's log carries no stack traces.
    _sinkId = engine::Debug::AddSink([book = _book](const engine::LogEntry& entry) {
        book->Append(Log{entry.message, {}, entry.type});
    });
    if (transparentToggle)
        transparentToggle->onValueChanged +=
            engine::Action<bool>::Handler::Bind(this, &LogViewer::UpdateBackground);
    if (clearButton)
        clearButton->onClick += engine::Action<>::Handler::Bind(this, &LogViewer::Clear);
    Clear();
    if (backButton) {
        backButton->onClick.Clear();
        backButton->onClick += engine::Action<>::Handler::Bind(this, &LogViewer::Close);
    }
}

void LogViewer::OnDestroy() { engine::Debug::RemoveSink(_sinkId); }

void LogViewer::LogMessageReceivedThreaded(const std::string& condition,
                                           const std::string& stackTrace, engine::LogType type) {
    _book->Append(Log{condition, stackTrace, type});
}

void LogViewer::Book::Append(Log log) {
    std::lock_guard lock(mutex);
    logs.push_back(std::move(log));
    if (logs.size() > kMaxLogs) {
        logs.pop_front();
        ++first;
    }
}

void LogViewer::Update() {
    if (canvas && canvas->Enabled()) UpdateVisual();
}

void LogViewer::UpdateVisual() {
    Log log;
    int64_t index = 0;
    {
        std::lock_guard lock(_book->mutex);
        if (_lastLogIndex < _book->first) _lastLogIndex = _book->first;  // dropped meanwhile
        if (_lastLogIndex >= _book->first + static_cast<int64_t>(_book->logs.size())) return;
        index = _lastLogIndex;
        log = _book->logs[static_cast<size_t>(index - _book->first)];
    }
    ++_lastLogIndex;
    if (!defaultLog) return;
    const engine::Ref<engine::Transform> container = defaultLog->GetTransform()->Parent();
    while (container && container->ChildCount() > static_cast<int32_t>(kMaxLogs))
        engine::Object::DestroyImmediate(container->GetChild(1)->GetGameObject());
    const engine::Ref<UIItem> row = engine::Instantiate(defaultLog, container, false);
    if (!row) return;
    row->GetGameObject()->SetActive(true);
    engine::Ref<engine::Text> text;
    if (row->TryGetText(0, text) && text)
        text->SetText("[" + LogViewerShortTime() + "] " + log.condition);
    if (!row->buttons.IsNull() && row->buttons.Length() > 0 && row->buttons[0] &&
        row->buttons[0]->button) {
        const engine::Ref<LogViewer> self(this);
        const auto at = static_cast<int32_t>(index);
        row->buttons[0]->button->onClick += [self, at] {
            if (self) self->ShowStackTrace(at);
        };
    }
    const int32_t icon = LogViewerIconOf(log.type);
    for (int32_t i = 0; !row->images.IsNull() && i < row->images.Length(); ++i) {
        if (row->images[i]) row->images[i]->GetGameObject()->SetActive(i == icon);
    }
}

void LogViewer::ShowStackTrace(int32_t index) {
    std::string trace;
    {
        std::lock_guard lock(_book->mutex);
        const int64_t at = index - _book->first;
        if (at < 0 || at >= static_cast<int64_t>(_book->logs.size())) return;
        trace = _book->logs[static_cast<size_t>(at)].stackTrace;
    }
    if (stackTraceText) stackTraceText->SetText(trace);
}

void LogViewer::Clear() {
    {
        std::lock_guard lock(_book->mutex);
        _book->logs.clear();
        _book->first = 0;
        _lastLogIndex = 0;
    }
    if (stackTraceText) stackTraceText->SetText("");
    if (!defaultLog) return;
    const engine::Ref<engine::Transform> container = defaultLog->GetTransform()->Parent();
    if (!container) return;
    for (int32_t i = container->ChildCount() - 1; i >= 1; --i)
        engine::Object::Destroy(container->GetChild(i)->GetGameObject());
}

std::deque<LogViewer::Log> LogViewer::Logs() const {
    std::lock_guard lock(_book->mutex);
    return _book->logs;
}

void LogViewer::Open() {
    if (canvas) canvas->SetEnabled(true);
}

void LogViewer::Close() {
    if (canvas) canvas->SetEnabled(false);
    OnClose.Invoke();
}

void LogViewer::UpdateBackground(bool transparent) {
    if (!bg) return;
    engine::Color color = bg->GetColor();
    color.a = transparent ? bgTransparency : 1.0f;
    bg->SetColor(color);
}
