// Identification of the build: the commit the build was made from (a resource asset the build
// writes), and the version setting (major, minor, patch) with two requests to the version
// service, one that reports the current version and asks for a new patch number and one that
// asks for the application's current version. Nothing in the game issues the requests; build
// and release tools do. Answers arrive on the main thread; a request always calls back.
#pragma once
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/delegate.h"
#include "engine/core/object.h"
#include "engine/reflect/reflect.h"

/// The resource asset "GitCommitVersionData".
class GitCommitVersionData : public engine::Object {
public:
    std::string commitVersion;

    REFLECT_DERIVED(GitCommitVersionData, engine::Object, commitVersion)
};

class GitCommitVersion {
public:
    /// The commit of the resource asset, or "commit version cannot be found" without one.
    static std::string CommitVersion();
};

/// The resource asset "VodreVersionSetting".
class VersionSetting : public engine::Object {
public:
    /// Told whether the request succeeded, with the setting (updated in place on success).
    using Fetched = engine::Action<bool, engine::Ref<VersionSetting>>;

    int32_t majorVersion = 1;
    int32_t minorVersion = 0;
    int32_t patchVersion = 0;
    int32_t minorVersionOffset = 0;

    /// The version service's base address, ending in "/".
    static const std::string& BaseURI();
    static void SetBaseURI(std::string uri);
    /// The application identifier the requests name.
    static const std::string& ApplicationIdentifier();
    static void SetApplicationIdentifier(std::string identifier);

    /// Reports the current version and asks for the new one: on a well-formed answer the
    /// setting takes its three numbers and `onSettingsFetched` hears true; on any failure (of
    /// the request, or an answer of another shape) the patch number goes up by one and it
    /// hears false. Returns the setting at once: the resource asset, or a new default one.
    static engine::Ref<VersionSetting> GetNewSetting(Fetched::Handler onSettingsFetched);
    /// Asks for the application's current version; answered as GetNewSetting.
    static engine::Ref<VersionSetting> GetCurrentSetting(Fetched::Handler result);
    /// BaseURI followed by every piece, in order.
    static std::string CombineURI(std::initializer_list<std::string_view> pieces);

    /// Reads the new-version answer: a JSON array whose element 1 is an array of at least three
    /// decimal integers (as numbers or texts). False, with nothing written, for any other text.
    [[nodiscard]] static bool TryReadNewVersionAnswer(std::string_view text, int32_t& major,
                                                      int32_t& minor, int32_t& patch);
    /// Reads the current-version answer: a JSON array of at least three decimal integers.
    [[nodiscard]] static bool TryReadCurrentVersionAnswer(std::string_view text, int32_t& major,
                                                          int32_t& minor, int32_t& patch);

    std::string MajorVersion() const { return std::to_string(majorVersion); }
    std::string MinorVersion() const { return std::to_string(minorVersion); }
    std::string PatchVersion() const { return std::to_string(patchVersion); }
    /// "major.minor".
    std::string BasicVersionString() const;
    /// "major.minor.patch".
    std::string FullVersionString() const;
    /// minorVersionOffset + the whole days (truncated) from 5 November 2020 00:00 UTC to now.
    std::string DateNumber() const { return DateNumberAt(std::chrono::system_clock::now()); }
    std::string DateNumberAt(std::chrono::system_clock::time_point time) const;
    /// The UTC time as "HHmm".
    static std::string HourMinuteNumber() {
        return HourMinuteNumberAt(std::chrono::system_clock::now());
    }
    static std::string HourMinuteNumberAt(std::chrono::system_clock::time_point time);

    REFLECT_DERIVED(VersionSetting, engine::Object, majorVersion, minorVersion, patchVersion,
                    minorVersionOffset)

private:
    using AnswerReader = bool (*)(std::string_view, int32_t&, int32_t&, int32_t&);
    /// The resource asset, or a new default setting.
    static engine::Ref<VersionSetting> LoadSetting();
    /// Sends GET `url`; its answer, read by `read`, updates `setting` as GetNewSetting says.
    static void Send(const engine::Ref<VersionSetting>& setting, const std::string& url,
                     AnswerReader read, Fetched::Handler fetched);
};
