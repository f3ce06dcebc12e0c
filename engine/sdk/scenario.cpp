/*
 * Builds a scenario object from JSON text or from a file. ReadFile loads the bytes and hands them
 * to Parse, which checks the size, the syntax and the optional type tag and then has ContentJson
 * fill the fields by reflection. The OnAfterDeserialize methods hold the range checks of the
 * separate parts.
 */
#include "engine/sdk/scenario.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/assets/content_json.h"
#include "engine/base/errors.h"
#include "engine/core/json_reader.h"
#include "engine/files/files.h"

REFLECT_DEFINE(engine::sdk::AdvertImpressionScenario)
REFLECT_DEFINE(engine::sdk::ScriptedAdvertNotice)
REFLECT_DEFINE(engine::sdk::AdvertScenario)
REFLECT_DEFINE(engine::sdk::AppAnalyticsScenario)
REFLECT_DEFINE(engine::sdk::SocialEventsScenario)
REFLECT_DEFINE(engine::sdk::ReviewScenario)
REFLECT_DEFINE(engine::sdk::ServiceScenario)

namespace engine::sdk {

namespace {

constexpr size_t kMaxScenarioBytes = size_t{1} << 20;

void CheckTime(float seconds, const char* name) {
    // The negated comparison refuses NaN as well as negative times; 0 is allowed.
    if (!(seconds >= 0.0f))
        throw ArgumentException(std::string(name) + " must be a time of at least 0 seconds");
}

// A scenario refers to nothing outside itself.
class NoReferences : public ContentResolver {
public:
    Ref<Object> Asset(const std::string&, const JsonReader& place) override {
        place.Fail("a scenario refers to no assets");
    }
    Ref<GameObject> LocalObject(const std::string&, const JsonReader& place) override {
        place.Fail("a scenario refers to no objects");
    }
};

}  // namespace

void ScriptedAdvertNotice::OnAfterDeserialize() { CheckTime(after, "after"); }

void AdvertScenario::OnAfterDeserialize() {
    CheckTime(initDelay, "initDelay");
    CheckTime(loadDelay, "loadDelay");
    CheckTime(showDelay, "showDelay");
    CheckTime(watchTime, "watchTime");
    if (!std::isfinite(impression.revenue))
        throw ArgumentException("impression.revenue must be a finite number");
}

void SocialEventsScenario::OnAfterDeserialize() { CheckTime(initDelay, "initDelay"); }

void ReviewScenario::OnAfterDeserialize() { CheckTime(delay, "delay"); }

Ref<ServiceScenario> ServiceScenario::Parse(std::string_view json, const std::string& place) {
    // Parse can be called without ReadFile, so it checks the size itself, before any work goes
    // into parsing.
    if (json.size() > kMaxScenarioBytes)
        throw FormatException(place + ": the scenario is longer than 1 MiB");
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(json.begin(), json.end());
    } catch (const nlohmann::json::parse_error& error) {
        std::string message = error.what();
        // The library's messages begin with a bracketed tag such as
        // "[json.exception.parse_error.101] "; only the text after it is kept.
        if (const size_t at = message.find("] "); at != std::string::npos)
            message = message.substr(at + 2);
        throw FormatException(place + ": not valid JSON: " + message);
    }
    const JsonReader root(document, place);
    root.ExpectObject();
    // The tag is optional but must match when present. It is no field of the scenario, so it is
    // named separately to ReadFields below.
    if (root.Has("$type") && root.String("$type") != "ServiceScenario")
        root.Field("$type").Fail("expected \"ServiceScenario\"");
    auto scenario = Object::Create<ServiceScenario>();
    try {
        NoReferences resolver;
        ContentJson::ReadFields(TypeOf<ServiceScenario>(), scenario.Get(), root, resolver,
                                {"$type"});
    } catch (...) {
        // The object exists before its fields are read, so a failed read has to destroy it. The
        // bare throw then passes on the original exception with its type unchanged.
        Object::DestroyImmediate(scenario);
        throw;
    }
    return scenario;
}

Ref<ServiceScenario> ServiceScenario::ReadFile(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // Looking at the size first avoids loading a huge file into memory. When the size cannot be
    // had, the error is passed over here and reading goes ahead; Parse measures the bytes again.
    if (!ec && size > kMaxScenarioBytes)
        throw FormatException(file.string() + ": the scenario is longer than 1 MiB");
    const std::vector<uint8_t> bytes = Files::ReadAllBytes(file);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Names both file and part in a fault, as in "a.json: scenario: not valid JSON: ...".
    auto scenario = Parse(text, file.string() + ": scenario");
    // The object is named after the file without its extension: "nofill.json" gives "nofill".
    scenario->SetName(file.stem().string());
    return scenario;
}

}  // namespace engine::sdk
