// Version identification: the version texts, the day number, the two requests against a
// version service of the test's own on 127.0.0.1, and the readers of its answers.
#include "services/version/version_setting.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/test_world.h"
#include "engine/files/temporary_folder.h"
#include "engine/net/http.h"

namespace {

using namespace std::chrono;

/// A version service on a loopback port answering `answer` to both requests (the last request
/// target is kept); at most 32 requests, later ones get 503.
class VersionService {
public:
    // Requests are answered on the server's own thread while the test runs on another, so the
    // answer and the kept target are touched only under the mutex. The constructor returns with
    // the port known and the listening loop normally running.
    VersionService() {
        const auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            // The count is atomic because it is raised before the lock is taken. The 33rd request
            // is the first to get 503, and it leaves the kept target as it was.
            if (++_requests > 32) {
                res.status = 503;
                return;
            }
            std::lock_guard lock(_mutex);
            _target = req.target;
            res.status = _status;
            res.set_content(_answer, "application/json");
        };
        _server.Get("/request-version", handle);
        // The path starts with two slashes because the request arrives in that form; with one
        // slash this handler would not match.
        _server.Get("//request-current-version", handle);
        // Binding comes before the thread starts, so Base() has its port number without waiting
        // for the thread.
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // Polls every millisecond for at most 5 s, so a server that never starts cannot hang the
        // constructor.
        const auto end = steady_clock::now() + seconds(5);
        while (!_server.is_running() && steady_clock::now() < end)
            std::this_thread::sleep_for(milliseconds(1));
    }
    ~VersionService() {
        // Stopping makes the listening call return, which lets the join finish. The join ends the
        // thread before any member is destroyed, since the handler uses them through its captured
        // pointer.
        _server.stop();
        _thread.join();
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }
    void Answer(int status, std::string answer) {
        std::lock_guard lock(_mutex);
        _status = status;
        _answer = std::move(answer);
    }
    std::string Target() {
        std::lock_guard lock(_mutex);
        return _target;
    }

private:
    httplib::Server _server;
    std::atomic<int> _requests{0};
    int _port = 0;
    std::thread _thread;
    std::mutex _mutex;
    int _status = 200;
    std::string _answer;
    std::string _target;
};

// Apart from the services' fixture: the HTTP library's headers and the menus' do not mix.
class Version : public ::testing::Test {
protected:
    // The address and the identifier are set through static functions and outlive the test, so the
    // destructor puts other values back. The "&" in the identifier shows that it is escaped in a
    // query, where it must arrive as "%26".
    Version() {
        engine::AssetDatabase::SetContentRoot(SERVICES_FIXTURES);
        VersionSetting::SetBaseURI(service.Base());
        VersionSetting::SetApplicationIdentifier("com.test.cargo&house");
    }
    ~Version() override {
        VersionSetting::SetBaseURI("https://versions.cargohouse.invalid/");
        VersionSetting::SetApplicationIdentifier("com.example.cargohouse");
    }

    struct Heard {
        int calls = 0;
        bool success = false;
    };
    VersionSetting::Fetched::Handler Listener() {
        // The handler writes into the fixture, so the fixture must outlive the request. Calls are
        // counted, not just flagged, so that a second callback would show.
        return [this](bool success, engine::Ref<VersionSetting>) {
            ++heard.calls;
            heard.success = success;
        };
    }
    /// Runs frames until the answer was heard (real time passes while the service answers).
    void Wait() {
        // Up to 500 rounds of 2 ms allow at least a second of real time before giving up. The loop
        // ends at once if an answer was already heard, so a test that waits again must reset
        // `heard` first.
        for (int i = 0; i < 500 && heard.calls == 0; ++i) {
            std::this_thread::sleep_for(milliseconds(2));
            _world->Step();
        }
    }
    static std::string Full(const engine::Ref<VersionSetting>& s) { return s->FullVersionString(); }

    engine::TemporaryPersistentFolder _folder{"/tmp", "version_test"};
    engine::LogCapture _log;
    // Members are destroyed from the last to the first: the service stops before the world goes,
    // and the folder is removed last.
    std::optional<engine::TestWorld> _world{std::in_place, 0.02f};
    VersionService service;
    Heard heard;
};

}  // namespace

TEST_F(Version, TheNumbersReadAsVersionTexts) {
    const auto setting = engine::Object::Create<VersionSetting>();
    EXPECT_EQ(setting->FullVersionString(), "1.0.0") << "a new setting";
    setting->majorVersion = 1;
    setting->minorVersion = 4;
    setting->patchVersion = 7;
    EXPECT_EQ(setting->FullVersionString(), "1.4.7");
    EXPECT_EQ(setting->BasicVersionString(), "1.4");
    EXPECT_EQ(setting->MinorVersion(), "4");

    setting->minorVersionOffset = 40;
    // The offset is the day number of this date. A year and 9 h 5 min later gives 40 + 365 = 405
    // at "0905". Earlier moments round toward zero: 12 h before is still 40, while 36 h before, a
    // day and a half, is 39.
    const sys_days start = year(2020) / November / 5;
    const struct {
        system_clock::duration after;
        const char* date;
        const char* hourMinute;
    } cases[] = {
        {hours(0), "40", "0000"},   {hours(23) + minutes(59), "40", "2359"},
        {hours(24), "41", "0000"},  {hours(24 * 365 + 9) + minutes(5), "405", "0905"},
        {-hours(12), "40", "1200"}, {-hours(36), "39", "1200"},
    };
    for (const auto& c : cases) {
        const auto at = system_clock::time_point(start) + c.after;
        EXPECT_EQ(setting->DateNumberAt(at), c.date) << c.date;
        EXPECT_EQ(VersionSetting::HourMinuteNumberAt(at), c.hourMinute) << c.hourMinute;
    }
}

TEST_F(Version, ANewPatchVersionIsAskedForWithTheCurrentVersion) {
    // The patch is a number and the other two are strings; both kinds are read.
    service.Answer(200, R"([true, ["1", "4", 8]])");
    const auto setting = VersionSetting::GetNewSetting(Listener());
    EXPECT_EQ(Full(setting), "1.4.7") << "the resource asset, returned at once";
    Wait();
    EXPECT_EQ(heard.calls, 1);
    EXPECT_TRUE(heard.success);
    // The object returned earlier is filled in place when the answer arrives, so the same
    // reference now reads the new version.
    EXPECT_EQ(Full(setting), "1.4.8");
    EXPECT_EQ(service.Target(),
              "/request-version?bundleId=com.test.cargo%26house&currentVersion=1.4.7");
    EXPECT_TRUE(_log.Contains("...Requesting new patch version..."));
}

TEST_F(Version, TheCurrentVersionIsTheAnswersRoot) {
    service.Answer(200, R"(["2", "0", "13"])");
    const auto setting = VersionSetting::GetCurrentSetting(Listener());
    Wait();
    EXPECT_TRUE(heard.success);
    EXPECT_EQ(Full(setting), "2.0.13");
    EXPECT_EQ(service.Target(), "//request-current-version?bundleId=com.test.cargo%26house");
}

TEST_F(Version, AFailedRequestOrAnAnswerOfAnotherShapeCallsBackAndRaisesThePatch) {
    // In turn: a good body under an error status, a part that is no number, a fraction, a missing
    // part, an object instead of an array, text that is not JSON, and a patch beyond the 32-bit
    // maximum of 2,147,483,647.
    const struct {
        int status;
        const char* answer;
    } cases[] = {
        {404, R"([true, ["1", "4", "9"]])"},
        {200, R"([true, ["1", "x", "9"]])"},
        {200, R"([true, [1.5, 4, 9]])"},
        {200, R"([true, ["1", "4"]])"},
        {200, R"({"major": 1})"},
        {200, "not json"},
        {200, R"([true, ["1", "4", "99999999999"]])"},
    };
    // The raised patch carries over to the next request. Seven failures lead from 7 to 14, so the
    // last request was sent with 1.4.13.
    int patch = 7;
    for (const auto& c : cases) {
        heard = Heard();
        service.Answer(c.status, c.answer);
        const auto setting = VersionSetting::GetNewSetting(Listener());
        Wait();
        EXPECT_EQ(heard.calls, 1) << c.answer;
        EXPECT_FALSE(heard.success) << c.answer;
        EXPECT_EQ(Full(setting), "1.4." + std::to_string(++patch)) << c.answer;
    }
    EXPECT_EQ(service.Target(),
              "/request-version?bundleId=com.test.cargo%26house&currentVersion=1.4.13")
        << "each retry asks for the following patch";
}

TEST_F(Version, AnUnreachableServiceCallsBackWithFailure) {
    // Nothing is expected to listen on port 1, so the connection itself fails and no status or
    // body exists to read.
    VersionSetting::SetBaseURI("http://127.0.0.1:1/");
    const auto setting = VersionSetting::GetCurrentSetting(Listener());
    Wait();
    EXPECT_EQ(heard.calls, 1);
    EXPECT_FALSE(heard.success);
    // The patch is raised from the asset's 1.4.7 on this request too, although it asks for the
    // current version.
    EXPECT_EQ(Full(setting), "1.4.8");
}

TEST_F(Version, WithoutTheResourceAssetsTheDefaultsHold) {
    EXPECT_EQ(GitCommitVersion::CommitVersion(), "3f2a9c1");
    // An empty content root takes away both the commit text and the version asset, so the request
    // below carries the 1.0.0 of a new setting.
    const std::filesystem::path empty = _folder.Path() / "content";
    std::filesystem::create_directories(empty);
    engine::AssetDatabase::SetContentRoot(empty);
    EXPECT_EQ(GitCommitVersion::CommitVersion(), "commit version cannot be found");
    service.Answer(200, R"([true, ["1", "0", "1"]])");
    const auto setting = VersionSetting::GetNewSetting(Listener());
    Wait();
    EXPECT_EQ(service.Target(),
              "/request-version?bundleId=com.test.cargo%26house&currentVersion=1.0.0");
    EXPECT_EQ(Full(setting), "1.0.1");
}

TEST_F(Version, TheAnswerReadersAcceptOnlyTheirShape) {
    // The new-version reader takes the second element and ignores the first, so null or an array
    // will do there; a fourth number is also ignored. The current-version reader needs the numbers
    // at the root. Number texts may have spaces around them or a sign.
    const struct {
        const char* text;
        bool newAnswer;
        bool currentAnswer;
    } cases[] = {
        {R"([true, ["1", "4", "7"]])", true, false},
        {R"([null, [1, 4, 7, 0]])", true, false},
        {R"(["1", "4", "7"])", false, true},
        {R"([" 1 ", "+4", "-7"])", false, true},
        {R"([["1", "4", "7"], ["1", "4", "7"]])", true, false},
        {R"([true, "1.4.7"])", false, false},
        {"[]", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        // No answer contains -9, so a value still at -9 was not written. Both readers share the
        // variables, which is why this is checked only when both refuse.
        int32_t major = -9, minor = -9, patch = -9;
        EXPECT_EQ(VersionSetting::TryReadNewVersionAnswer(c.text, major, minor, patch), c.newAnswer)
            << c.text;
        EXPECT_EQ(VersionSetting::TryReadCurrentVersionAnswer(c.text, major, minor, patch),
                  c.currentAnswer)
            << c.text;
        if (!c.newAnswer && !c.currentAnswer) {
            EXPECT_EQ(major, -9) << c.text << ": nothing written";
        }
    }
}
