// LogViewer: an on-screen list of the program's log messages on its own canvas. The engine
// delivers messages from any thread; they are taken under a lock and kept (the newest
// kMaxLogs of them), and while the viewer is open each frame shows at most one new row.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/delegate.h"
#include "engine/core/log.h"
#include "engine/reflect/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "shell/menus/ui_item.h"

class LogViewer : public engine::Behaviour {
public:
    /// One captured message.
    struct Log {
        std::string condition;
        std::string stackTrace;
        engine::LogType type = engine::LogType::Log;
    };

    static constexpr int32_t ERROR_ICON_INDEX = 0;
    static constexpr int32_t WARNING_ICON_INDEX = 1;
    static constexpr int32_t INFO_ICON_INDEX = 2;
    /// The most messages (and rows) kept; older ones are dropped first.
    static constexpr size_t kMaxLogs = 4000;

    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Toggle> transparentToggle;
    engine::Ref<engine::Image> bg;
    float bgTransparency = 0.5f;
    /// The row template: the first child of the row container.
    engine::Ref<UIItem> defaultLog;
    engine::Ref<engine::Button> clearButton;
    engine::Ref<engine::Text> stackTraceText;
    engine::Ref<engine::Button> backButton;
    engine::Action<> OnClose;

    /// Takes a message; safe on any thread, and does nothing else there.
    void LogMessageReceivedThreaded(const std::string& condition, const std::string& stackTrace,
                                    engine::LogType type);
    void Open();
    /// Closes the canvas and raises OnClose.
    void Close();
    /// Forgets every message and row.
    void Clear();
    /// Shows the stack trace of message `index` (counted from the first kept since the last
    /// clear); nothing for a message no longer kept.
    void ShowStackTrace(int32_t index);
    /// Makes the row of the next message not yet shown, if any.
    void UpdateVisual();
    /// The kept messages, oldest first.
    std::deque<Log> Logs() const;
    /// Rows made since the last clear.
    int64_t ShownCount() const { return _lastLogIndex; }

    /// Starts taking messages and wires the buttons.
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    /// The messages, shared with the engine's log sink so a message delivered while the viewer
    /// goes away lands in memory that still exists.
    struct Book {
        mutable std::mutex mutex;
        std::deque<Log> logs;
        int64_t first = 0;  // the number of the oldest kept message

        /// Keeps `log`, dropping the oldest beyond kMaxLogs.
        void Append(Log log);
    };

    void UpdateBackground(bool transparent);

    std::shared_ptr<Book> _book = std::make_shared<Book>();
    int64_t _lastLogIndex = 0;
    int _sinkId = 0;

    REFLECT_DERIVED(LogViewer, engine::Behaviour, canvas, transparentToggle, bg, bgTransparency,
                    defaultLog, clearButton, stackTraceText, backButton)
};
