/*
 * Keeps a bounded list, shared by the whole process, of calls to services and their answers.
 * RecordCall and RecordAnswer build an entry and pass it to Record, the one place that appends.
 * Calls and Lines work on the copy that Entries takes under the lock, so they filter and format
 * one moment of the log without holding up threads that record.
 */
#include "engine/sdk/call_log.h"

#include <deque>
#include <mutex>

namespace engine::sdk {

namespace {

struct Log {
    std::mutex mutex;
    std::deque<ServiceCall> entries;
    size_t dropped = 0;
};

// Never destroyed: a background continuation may record while the program exits.
Log& L() {
    static auto* log = new Log();
    return *log;
}

}  // namespace

std::string ServiceCall::ToString() const {
    std::string text = service + (answer ? " -> " : ".") + name + "(";
    for (size_t i = 0; i < arguments.size(); ++i) text += (i ? ", " : "") + arguments[i];
    text += ")";
    return result.empty() ? text : text + " = " + result;
}

void CallLog::Record(ServiceCall call) {
    auto& log = L();
    std::lock_guard lock(log.mutex);
    // The check comes before the append, so the list stays within kMaxEntries: entry 100001 pushes
    // out the first, and Dropped then answers 1.
    if (log.entries.size() >= kMaxEntries) {
        log.entries.pop_front();
        ++log.dropped;
    }
    log.entries.push_back(std::move(call));
}

void CallLog::RecordCall(std::string service, std::string name, std::vector<std::string> arguments,
                         std::string result) {
    Record({std::move(service), std::move(name), std::move(arguments), std::move(result), false});
}

void CallLog::RecordAnswer(std::string service, std::string name,
                           std::vector<std::string> arguments) {
    Record({std::move(service), std::move(name), std::move(arguments), {}, true});
}

std::vector<ServiceCall> CallLog::Entries() {
    auto& log = L();
    std::lock_guard lock(log.mutex);
    return {log.entries.begin(), log.entries.end()};
}

std::vector<ServiceCall> CallLog::Calls(std::string_view service) {
    std::vector<ServiceCall> calls;
    // Entries returns a copy that lives as long as the loop, so moving entries out of it leaves
    // the log itself intact.
    for (auto& entry : Entries())
        if (!entry.answer && (service.empty() || entry.service == service))
            calls.push_back(std::move(entry));
    return calls;
}

std::vector<std::string> CallLog::Lines() {
    std::vector<std::string> lines;
    std::string last;
    size_t repeats = 0;
    // Closes the current run by marking its line, the last in `lines`. `last` keeps the text
    // without the mark, so comparing still works: entries A, A, B give "A (x2)" and "B".
    auto flush = [&] {
        if (repeats > 1) lines.back() += " (x" + std::to_string(repeats) + ")";
    };
    for (const auto& entry : Entries()) {
        std::string line = entry.ToString();
        if (repeats > 0 && line == last) {
            ++repeats;
            continue;
        }
        flush();
        lines.push_back(line);
        last = std::move(line);
        repeats = 1;
    }
    // The final run has no differing line after it to close it. On an empty log `repeats` is 0, so
    // back() is not reached.
    flush();
    return lines;
}

size_t CallLog::Dropped() {
    auto& log = L();
    std::lock_guard lock(log.mutex);
    return log.dropped;
}

void CallLog::Clear() {
    auto& log = L();
    std::lock_guard lock(log.mutex);
    log.entries.clear();
    log.dropped = 0;
}

}  // namespace engine::sdk
