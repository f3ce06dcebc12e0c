// The engine log: levels, replaceable sinks, capture for tests. Safe to call from any thread.
#pragma once
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

enum class LogType { Error, Assert, Warning, Log, Exception };

/// Text for a level: "Error", "Assert", "Warning", "Log", "Exception".
const char* ToString(LogType type);

struct LogEntry {
    LogType type = LogType::Log;
    std::string message;
};

class Debug {
public:
    using Sink = std::function<void(const LogEntry&)>;

    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
    /// Logs an exception as the engine does for one escaping a callback: its message.
    static void LogException(const std::exception& error);
    static void Write(LogType type, const std::string& message);

    /// Adds a sink that sees every entry after it is added; returns its id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    /// Switches the console sink (standard error) on or off; it is on at start.
    static void SetConsoleEnabled(bool enabled);
};

/// Collects every entry logged while it lives (and keeps the console quiet meanwhile).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    /// Messages only, in order.
    std::vector<std::string> Messages() const;
    /// Whether some message contains `text`.
    bool Contains(const std::string& text) const;
    size_t Count(LogType type) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<LogEntry> _entries;
    int _sinkId = 0;
    bool _consoleWas = true;
};

}  // namespace engine
