/*
 * Sends log messages to stderr and to registered sinks, and lets a LogCapture record them for a
 * while. The sink list and the console flag are shared by the whole process and guarded by one
 * mutex. Write copies both under the lock and delivers after releasing it. A LogCapture is itself
 * a sink, with its own mutex for the entries it gathers.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Debug::Sink>> sinks;
    // Only ever counts up, so the id of a removed sink is not handed out again.
    int nextId = 1;
    bool console = true;
};

LogState& Logs() {
    // Built on first use, so logging also works from the initialisers of other static objects.
    static LogState state;
    return state;
}

}  // namespace

const char* ToString(LogType type) {
    switch (type) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    return "Log";
}

void Debug::Write(LogType type, const std::string& message) {
    LogEntry entry{type, message};
    std::vector<Sink> sinks;
    bool console;
    {
        std::lock_guard lock(Logs().mutex);
        sinks.reserve(Logs().sinks.size());
        for (auto& [id, sink] : Logs().sinks) sinks.push_back(sink);
        console = Logs().console;
    }
    if (console) {
        std::fprintf(stderr, "[%s] %s\n", ToString(type), message.c_str());
    }
    // The mutex is not recursive. Calling sinks without it lets a sink log or add and remove
    // sinks; one removed after the copy still gets this entry.
    for (auto& sink : sinks) sink(entry);
}

void Debug::Log(const std::string& message) { Write(LogType::Log, message); }
void Debug::LogWarning(const std::string& message) { Write(LogType::Warning, message); }
void Debug::LogError(const std::string& message) { Write(LogType::Error, message); }
void Debug::LogException(const std::exception& error) { Write(LogType::Exception, error.what()); }

int Debug::AddSink(Sink sink) {
    std::lock_guard lock(Logs().mutex);
    const int id = Logs().nextId++;
    Logs().sinks.emplace_back(id, std::move(sink));
    return id;
}

// An unknown id removes nothing; the remaining sinks keep their order.
void Debug::RemoveSink(int id) {
    std::lock_guard lock(Logs().mutex);
    auto& sinks = Logs().sinks;
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(),
                               [id](const auto& entry) { return entry.first == id; }),
                sinks.end());
}

void Debug::SetConsoleEnabled(bool enabled) {
    std::lock_guard lock(Logs().mutex);
    Logs().console = enabled;
}

LogCapture::LogCapture() {
    {
        // This lock must end before AddSink, which takes the same mutex.
        std::lock_guard lock(Logs().mutex);
        _consoleWas = Logs().console;
        Logs().console = false;
    }
    // The sink holds `this`, so it stays registered only until the destructor removes it.
    _sinkId = Debug::AddSink([this](const LogEntry& entry) {
        std::lock_guard lock(_mutex);
        _entries.push_back(entry);
    });
}

LogCapture::~LogCapture() {
    Debug::RemoveSink(_sinkId);
    // Restores the saved flag instead of turning the console on: an inner capture saved false and
    // leaves it off for the outer one. Nested captures must therefore end in reverse order.
    Debug::SetConsoleEnabled(_consoleWas);
}

// Returns a copy, since other threads may append entries once the lock is released.
std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

std::vector<std::string> LogCapture::Messages() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> out;
    out.reserve(_entries.size());
    for (const auto& e : _entries) out.push_back(e.message);
    return out;
}

bool LogCapture::Contains(const std::string& text) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_entries.begin(), _entries.end(), [&](const LogEntry& e) {
        return e.message.find(text) != std::string::npos;
    });
}

size_t LogCapture::Count(LogType type) const {
    std::lock_guard lock(_mutex);
    return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(),
                                             [&](const LogEntry& e) { return e.type == type; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

}  // namespace engine
