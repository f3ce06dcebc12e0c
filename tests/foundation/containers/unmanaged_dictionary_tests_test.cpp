/*
 * Drives a component that wraps a dictionary and logs its operations, and compares the captured
 * log with the expected text. One test goes through the operations by hand; the other runs the
 * component's own AutoTest and reads its verdict from both the return value and the log.
 */
#include "foundation/containers/unmanaged_dictionary_tests.h"

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"

TEST(UnmanagedDictionaryTests, LogsEachStepAndRefusesWorkBeforeCtor) {
    engine::TestWorld world;
    engine::LogCapture log;
    auto tests = engine::GameObject::Create("diag")->AddComponent<UnmanagedDictionaryTests>();
    // No dictionary exists before Ctor, so Add logs that fact and does nothing that would stop the
    // test.
    tests->Add(1);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Dict is null!"}));
    log.Clear();
    tests->Ctor();
    tests->key = {3, 4};
    tests->Add(9);
    // The argument is the expected answer, which is logged beside the actual one.
    tests->Contains(true);
    tests->Print();
    tests->Clear();
    tests->Print();
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{
                  "UnmanagedDictionary::ctor is called!",
                  "UnmanagedDictionary::Add is called! Key: x:3y:4, value:9",
                  "UnmanagedDictionary::Contains is called! Key: x:3y:4, return:<color=green> TRUE "
                  "</color> expected: <color=green> TRUE </color>",
                  "Key: x:3y:4, value:9",
                  "UnmanagedDictionary::Clear is called! Before: 1, After: 0",
                  "Dict is empty!",
              }));
}

TEST(UnmanagedDictionaryTests, AutoTestPassesEveryStep) {
    engine::TestWorld world;
    engine::LogCapture log;
    auto tests = engine::GameObject::Create("diag")->AddComponent<UnmanagedDictionaryTests>();
    EXPECT_TRUE(tests->AutoTest());
    EXPECT_TRUE(log.Contains("<color=yellow>ALL TESTS:</color><b><color=green> PASS </color></b>"));
    EXPECT_FALSE(log.Contains("FAIL"));
}
