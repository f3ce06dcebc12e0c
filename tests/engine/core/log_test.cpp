/*
 * Checks that log entries reach a LogCapture from several threads at once, and a registered sink
 * until it is removed.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(Log, CaptureSeesEveryEntryFromEveryThread) {
    engine::LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 250; ++i) engine::Debug::LogWarning("w");
        });
    }
    engine::Debug::LogError("e");
    // The workers must finish before the count is read: 4 threads with 250 warnings each give
    // 1000.
    for (auto& t : threads) t.join();
    EXPECT_EQ(capture.Count(engine::LogType::Warning), 1000u);
    EXPECT_EQ(capture.Count(engine::LogType::Error), 1u);
}

TEST(Log, SinksSeeEntriesUntilRemoved) {
    engine::LogCapture quiet;
    std::vector<std::string> seen;
    const int id =
        engine::Debug::AddSink([&](const engine::LogEntry& e) { seen.push_back(e.message); });
    engine::Debug::Log("one");
    // Removal goes by the id from AddSink and affects that sink alone, so the capture still
    // receives the second entry.
    engine::Debug::RemoveSink(id);
    engine::Debug::Log("two");
    EXPECT_EQ(seen, (std::vector<std::string>{"one"}));
    EXPECT_EQ(quiet.Messages(), (std::vector<std::string>{"one", "two"}));
}
