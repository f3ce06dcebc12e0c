/*
 * Checks how a JSON object of settings becomes a flat set of texts and how those texts are read
 * back as typed values. ReadRemoteValues does the parsing and refuses other shapes with a
 * FormatException; the simulated service takes its JSON through Initialize, and its getters
 * convert the held text on each read, answering the caller's default when that fails. Initialize
 * replaces the whole set or, on bad input, leaves the old one in place.
 */
#include <gtest/gtest.h>

#include "sdk_world.h"

using engine::sdk::CallLog;
using engine::sdk::ReadRemoteValues;
using engine::sdk::SimulatedServices;
using testing_support::ExpectFormatError;
using testing_support::SdkWorld;

namespace {

// The "<absent>" marker keeps a missing key apart from a key whose text is empty, which the table
// below relies on.
std::string ValueOf(const engine::sdk::RemoteValues& values, const std::string& key) {
    std::string text;
    return values.TryGetValue(key, text) ? text : "<absent>";
}

}  // namespace

TEST(RemoteValues, EveryValueIsKeptAsItsText) {
    // Lists are joined with commas, so an empty list and a blank string both end up as empty text.
    // A null drops its key, which is why eight keys give a count of 7.
    const auto values = ReadRemoteValues(R"({"s": "on", "i": 30, "f": 0.25, "b": false,
        "list": [1, 2.5, "x", true], "empty": [], "gone": null, "blank": ""})");
    const struct {
        const char* key;
        const char* text;
    } cases[] = {
        {"s", "on"},
        {"i", "30"},
        {"f", "0.25"},
        {"b", "false"},
        {"list", "1,2.5,x,true"},
        {"empty", ""},
        {"gone", "<absent>"},
        {"blank", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ValueOf(values, c.key), c.text) << c.key;
    EXPECT_EQ(values.Count(), 7);
}

// Depth counts the outer object too: {"a": [[[1]]]} has four levels and fails the limit of 3,
// while {"a": [1, [2]]} has three and is refused for its element instead. A null is dropped as a
// value but refused inside a list. The last text has 1048576 letters plus 9 characters around
// them, just over the size limit.
TEST(RemoteValues, ASetOfAnotherShapeIsRefusedNamingThePlace) {
    const struct {
        std::string json;
        const char* message;
    } cases[] = {
        {"[1, 2]", "expected an object of values"},
        {"\"text\"", "expected an object of values"},
        {R"({"a": 1,})", "parse error at line 1"},
        {R"({"a": {"b": 1}})", "\"a\": expected a string"},
        {R"({"a": [1, {"b": 2}]})", "\"a\"[1]: expected a string"},
        {R"({"a": [[[1]]]})", "the text nests deeper than 3"},
        {R"({"a": [1, [2]]})", "\"a\"[1]: expected a string"},
        {R"({"a": [null]})", "\"a\"[0]: expected a string"},
        {"{\"a\": \"" + std::string(1 << 20, 'x') + "\"}", "the text is longer than 1048576 bytes"},
    };
    // Only the first 40 characters name the case, so a failure on the oversized text does not
    // print a megabyte.
    for (const auto& c : cases)
        ExpectFormatError([&] { ReadRemoteValues(c.json); }, c.json.substr(0, 40),
                          std::string("remote configuration: ") + c.message);
}

TEST(SimulatedRemoteConfig, TypedReadsParseTheTextOrAnswerTheDefault) {
    SdkWorld world;
    auto& remote = SimulatedServices::RemoteConfig();
    remote.Initialize(R"({"n": " 42 ", "neg": "-7", "plus": "+3", "big": "3000000000",
        "x": "4x", "f": "2.5", "inf": "inf", "t": "TRUE", "no": " false ", "yes": "1"})");
    // The whole text must be a number, though blanks around it and a leading plus are accepted:
    // "4x" gives the default. 3000000000 exceeds the int32 maximum of 2147483647, so the integer
    // read answers -1 while the float read answers 3e9. "inf" is not taken as a float.
    const struct {
        const char* key;
        int32_t asInt;
        float asFloat;
        bool asBool;
    } cases[] = {
        {"n", 42, 42.0f, true},   {"neg", -7, -7.0f, true},    {"plus", 3, 3.0f, true},
        {"big", -1, 3e9f, true},  {"x", -1, -1.0f, true},      {"f", -1, 2.5f, true},
        {"inf", -1, -1.0f, true}, {"t", -1, -1.0f, true},      {"no", -1, -1.0f, false},
        {"yes", 1, 1.0f, true},   {"absent", -1, -1.0f, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(remote.GetInt(c.key, -1), c.asInt) << c.key;
        EXPECT_FLOAT_EQ(remote.GetFloat(c.key, -1.0f), c.asFloat) << c.key;
        // The default is true, so the false expected for " false " can only come from parsing the
        // text.
        EXPECT_EQ(remote.GetBool(c.key, true), c.asBool) << c.key;
    }
    EXPECT_EQ(remote.GetString("absent", "d"), "d");
    std::string text;
    EXPECT_TRUE(remote.TryGetString("n", text));
    // The text is held as given; blanks are dropped while converting, not while storing.
    EXPECT_EQ(text, " 42 ");
    EXPECT_FALSE(remote.TryGetString("absent", text));
}

TEST(SimulatedRemoteConfig, InitialisingAgainReplacesTheValuesUnlessTheTextIsBad) {
    SdkWorld world;
    auto& remote = SimulatedServices::RemoteConfig();
    remote.Initialize(R"({"a": 1, "b": 2})");
    remote.Initialize(R"({"b": 3})");
    EXPECT_EQ(remote.GetInt("a", 0), 0) << "a value the new set lacks is gone";
    EXPECT_EQ(remote.GetInt("b", 0), 3);
    EXPECT_THROW(remote.Initialize(R"({"b": )"), engine::FormatException);
    EXPECT_EQ(remote.GetInt("b", 0), 3) << "a bad set keeps the values held";
    const auto calls = CallLog::Calls("remoteConfig");
    // Three Initialize calls and three GetInt calls, in the order above, so index 1 is the second
    // set ({"b": 3} is 8 bytes) and index 4 is the failed one, logged with its error as the
    // result.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1].ToString(), "remoteConfig.Initialize(8 bytes) = 1 values");
    EXPECT_NE(calls[4].result.find("remote configuration:"), std::string::npos) << calls[4].result;
}
