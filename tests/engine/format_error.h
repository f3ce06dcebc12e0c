// Test support: reading bad JSON fails with a FormatException whose message holds a text.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/errors.h"

namespace testing_support {

/// Expects `read(json)` to raise a FormatException whose message contains `message`.
template <class Read>
void ExpectFormatError(Read&& read, const char* json, const char* message) {
    try {
        (void)read(nlohmann::json::parse(json));
        ADD_FAILURE() << json << " was accepted";
    } catch (const engine::FormatException& e) {
        EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
}

}  // namespace testing_support
