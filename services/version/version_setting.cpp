/*
 * Asks a version server for a version number and formats version strings for builds. GetNewSetting
 * and GetCurrentSetting both load a setting, build an address from the process-wide base address
 * and application identifier, and pass Send the reader that fits their answer. Send writes the
 * three numbers into that same setting and then calls the handler, so callers should read the
 * numbers there and not from the returned reference straight away. The date and time helpers work
 * from the time point they are given and make no request.
 */
#include "services/version/version_setting.h"

#include <limits>
#include <utility>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "engine/core/text_parse.h"
#include "engine/net/http.h"
#include "engine/net/json_value.h"
#include "engine/net/url.h"

REFLECT_DEFINE(GitCommitVersionData)
REFLECT_DEFINE(VersionSetting)

namespace {

// A function-local static is created on first use, so the value is ready even for callers that run
// during static initialization.
std::string& BaseUriSetting() {
    static std::string uri = "https://versions.cargohouse.invalid/";
    return uri;
}

std::string& IdentifierSetting() {
    static std::string identifier = "com.example.cargohouse";
    return identifier;
}

/// Elements 0, 1 and 2 of the array `list` as decimal integers; nothing written otherwise.
bool TryReadTriple(const engine::JsonValue& list, int32_t& major, int32_t& minor, int32_t& patch) {
    // Further elements beyond the third are ignored.
    if (list.GetKind() != engine::JsonValue::Kind::Array || list.Count() < 3) return false;
    // Parsed into a local array first, so a list such as 1, x, 3 fails at its second element
    // without leaving the outputs half written.
    int32_t numbers[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        std::string text;
        if (!list.At(i).TryGetText(text) || !engine::TryParseInt32(text, numbers[i])) return false;
    }
    major = numbers[0];
    minor = numbers[1];
    patch = numbers[2];
    return true;
}

bool TryParseArray(std::string_view text, engine::JsonValue& root) {
    std::string error;
    return engine::JsonValue::TryParse(text, root, error) &&
           root.GetKind() == engine::JsonValue::Kind::Array;
}

}  // namespace

std::string GitCommitVersion::CommitVersion() {
    const auto data = engine::Resources::Load<GitCommitVersionData>("GitCommitVersionData");
    // A missing asset yields a readable message in place of the commit text, so callers cannot
    // detect the failure by an empty result.
    return data ? data->commitVersion : "commit version cannot be found";
}

const std::string& VersionSetting::BaseURI() { return BaseUriSetting(); }
void VersionSetting::SetBaseURI(std::string uri) { BaseUriSetting() = std::move(uri); }
const std::string& VersionSetting::ApplicationIdentifier() { return IdentifierSetting(); }
void VersionSetting::SetApplicationIdentifier(std::string identifier) {
    IdentifierSetting() = std::move(identifier);
}

std::string VersionSetting::CombineURI(std::initializer_list<std::string_view> pieces) {
    // Pieces are joined as they are: no separator is added and nothing is escaped, so callers
    // supply the query marks and escape the values themselves.
    std::string uri = BaseURI();
    for (const std::string_view piece : pieces) uri += piece;
    return uri;
}

bool VersionSetting::TryReadNewVersionAnswer(std::string_view text, int32_t& major, int32_t& minor,
                                             int32_t& patch) {
    engine::JsonValue root;
    // The triple is nested as the second element of the outer array: from an answer of the form
    // [x, [1, 4, 7]] this reads 1, 4 and 7, and the first element is not examined.
    return TryParseArray(text, root) && TryReadTriple(root.At(1), major, minor, patch);
}

bool VersionSetting::TryReadCurrentVersionAnswer(std::string_view text, int32_t& major,
                                                 int32_t& minor, int32_t& patch) {
    engine::JsonValue root;
    // Here the outer array is itself the triple, as in [1, 4, 7].
    return TryParseArray(text, root) && TryReadTriple(root, major, minor, patch);
}

engine::Ref<VersionSetting> VersionSetting::GetNewSetting(Fetched::Handler onSettingsFetched) {
    const engine::Ref<VersionSetting> setting = LoadSetting();
    engine::Debug::Log("...Requesting new patch version...");
    // The current version is formatted into the address before the request goes out, so the
    // answer's changes to the setting do not affect it.
    Send(setting,
         CombineURI({"request-version?",
                     "bundleId=", engine::EscapeUrlValue(ApplicationIdentifier()), "&",
                     "currentVersion=", engine::EscapeUrlValue(setting->FullVersionString())}),
         &TryReadNewVersionAnswer, std::move(onSettingsFetched));
    return setting;
}

engine::Ref<VersionSetting> VersionSetting::GetCurrentSetting(Fetched::Handler result) {
    const engine::Ref<VersionSetting> setting = LoadSetting();
    Send(setting,
         CombineURI({"/request-current-version?",
                     "bundleId=", engine::EscapeUrlValue(ApplicationIdentifier())}),
         &TryReadCurrentVersionAnswer, std::move(result));
    return setting;
}

engine::Ref<VersionSetting> VersionSetting::LoadSetting() {
    const auto setting = engine::Resources::Load<VersionSetting>("VodreVersionSetting");
    // Without the asset a new object with default numbers is used, so the request can still be
    // built.
    return setting ? setting : engine::Object::Create<VersionSetting>();
}

void VersionSetting::Send(const engine::Ref<VersionSetting>& setting, const std::string& url,
                          AnswerReader read, Fetched::Handler fetched) {
    engine::Http::Get(url, [setting, read, fetched](const engine::HttpAnswer& answer) {
        int32_t major = 0, minor = 0, patch = 0;
        // The reader runs only after a successful answer for a live setting, and its result counts
        // as part of the success. A failure turns 1.4.7 into 1.4.8; a patch already at the largest
        // int32 stays there, since raising it would overflow.
        const bool success = setting && answer.success && read(answer.text, major, minor, patch);
        if (success) {
            setting->majorVersion = major;
            setting->minorVersion = minor;
            setting->patchVersion = patch;
        } else if (setting && setting->patchVersion < std::numeric_limits<int32_t>::max()) {
            ++setting->patchVersion;  // a retry after a failure asks for the following patch
        }
        // Called after success and failure alike, once the numbers are updated; an empty handler
        // is allowed.
        if (fetched) fetched(success, setting);
    });
}

std::string VersionSetting::BasicVersionString() const {
    return engine::Format("{0}.{1}", majorVersion, minorVersion);
}

std::string VersionSetting::FullVersionString() const {
    return engine::Format("{0}.{1}.{2}", majorVersion, minorVersion, patchVersion);
}

std::string VersionSetting::DateNumberAt(std::chrono::system_clock::time_point time) const {
    using namespace std::chrono;
    // Day zero is 5 November 2020 at midnight UTC. Whole elapsed days are added to the offset:
    // with an offset of 100, noon on 7 November 2020 is 2.5 days on and gives 102.
    const sys_days start = year(2020) / November / 5;
    const auto days =
        duration_cast<std::chrono::days>(time - time_point_cast<system_clock::duration>(start));
    return std::to_string(static_cast<int64_t>(minorVersionOffset) + days.count());
}

std::string VersionSetting::HourMinuteNumberAt(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // Rounding down to the day, in UTC, keeps the remainder from zero up to 24 hours even for
    // times before 1970.
    const auto sinceMidnight = time - floor<days>(time);
    const auto hour = duration_cast<hours>(sinceMidnight).count();
    // The cast gives all minutes since midnight, so the remainder drops the full hours: 09:05 is
    // 545 minutes, which leaves 5. Padding to two digits then makes 0905, so the text always has
    // four digits.
    const auto minute = duration_cast<minutes>(sinceMidnight).count() % 60;
    return engine::Format("{0:D2}{1:D2}", static_cast<int64_t>(hour), static_cast<int64_t>(minute));
}
