/*
 * Turns the runner's argument list into a RunnerOptions, reading from left to right and throwing
 * std::invalid_argument at the first argument that does not fit. The helpers split the work: the
 * TryParse pair converts text without throwing, and the parsers above them check ranges, so that a
 * refusal can name the option and quote the text it got. An option that is not given keeps its
 * default from the struct. A repeated option replaces its earlier value, except for taps, which
 * add up. The one check that needs two options together waits until the whole list is read.
 */
#include "app/runner_options.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

/// The whole of `text` as a float; false when it is not one.
[[nodiscard]] bool TryParseFloat(const std::string& text, float& value) {
    size_t used = 0;
    try {
        // stof stops at the first character it cannot use and reports how many it took: "1.5x"
        // gives 1.5 with used at 3, and the length comparison below refuses it. The words "inf"
        // and "nan" do convert, so callers must test for finite values themselves.
        value = std::stof(text, &used);
    } catch (const std::exception&) {
        // Reached for text without a number, the empty string included, and for numbers beyond
        // float's range such as 1e99. `value` then keeps what the caller put in it.
        return false;
    }
    return used == text.size();
}

/// The whole of `text` as a whole number; false when it is not one.
[[nodiscard]] bool TryParseLong(const std::string& text, long& value) {
    size_t used = 0;
    try {
        // Reads base 10, so "0x10" stops after the 0 and is refused, while "010" is ten. Numbers
        // too large for a long throw and end as false.
        value = std::stol(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size();
}

/// `value` in its shortest form (1e+30, 0.0166667).
std::string Text(float value) {
    char text[32];
    // %g keeps six significant digits, so even a result like -1.17549e-38 fits well within the 32
    // bytes.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

/// A finite number above 0.
float ParseFloat(const std::string& name, const std::string& text) {
    float value = 0;
    // The negated comparison refuses NaN along with 0 and negative numbers. Infinity is above 0,
    // so it needs the isfinite test.
    if (!TryParseFloat(text, value) || !(value > 0.0f) || !std::isfinite(value))
        throw std::invalid_argument(name + " needs a positive finite number, got '" + text + "'");
    return value;
}

/// A whole number from `min` to INT32_MAX.
int32_t ParseInt(const std::string& name, const std::string& text, long min) {
    long value = 0;
    // The range is tested while the value is still a long, so the cast below cannot change it,
    // provided `min` is not below INT32_MIN.
    if (!TryParseLong(text, value) || value < min || value > INT32_MAX)
        throw std::invalid_argument(name + " needs a whole number from " + std::to_string(min) +
                                    " to " + std::to_string(INT32_MAX) + ", got '" + text + "'");
    return static_cast<int32_t>(value);
}

/// "FRAME:X,Y" with FRAME a whole number of at least 1 and X, Y finite numbers.
RunnerTap ParseTap(const std::string& name, const std::string& text) {
    const size_t colon = text.find(':');
    // A missing colon is handed on as a missing comma, so one npos test covers both. In
    // "12:540,960" the colon is at 2 and the comma at 6, which gives frame "12", x from the 3
    // characters at 3, and y from 7 on.
    const size_t comma = colon == std::string::npos ? colon : text.find(',', colon);
    long frame = 0;
    RunnerTap tap;
    const bool good = comma != std::string::npos && TryParseLong(text.substr(0, colon), frame) &&
                      frame >= 1 && frame <= INT32_MAX &&
                      TryParseFloat(text.substr(colon + 1, comma - colon - 1), tap.x) &&
                      TryParseFloat(text.substr(comma + 1), tap.y) && std::isfinite(tap.x) &&
                      std::isfinite(tap.y);
    if (!good)
        throw std::invalid_argument(name + " needs FRAME:X,Y (a frame from 1, then pixels), got '" +
                                    text + "'");
    tap.frame = static_cast<int>(frame);
    return tap;
}

/// "YYYY-MM-DDTHH:MM:SSZ" as seconds since 1970-01-01 00:00 UTC.
int64_t ParseUtc(const std::string& name, const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char zone = 0;
    int used = 0;
    // %n stores the number of characters read and does not count among the 7 conversions. Text
    // after the Z therefore leaves `used` smaller than the length and is refused.
    const bool read = std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%n", &year, &month, &day,
                                  &hour, &minute, &second, &zone, &used) == 7 &&
                      zone == 'Z' && used == static_cast<int>(text.size());
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                           std::chrono::day(day)};
    // date.ok() refuses days the calendar lacks, such as 2023-02-29. It also refuses the month 0
    // left behind when reading stops early. Second 60, a leap second, is not accepted.
    if (!read || !date.ok() || year < 1970 || hour > 23 || minute > 59 || second > 59)
        throw std::invalid_argument(name + " needs a UTC time as 2024-03-04T10:30:00Z, got '" +
                                    text + "'");
    const auto days = std::chrono::sys_days(date).time_since_epoch().count();
    // 2024-03-04T10:30:00Z is day 19786, so the result is 19786 * 86400 + 37800 = 1709548200. The
    // day count is widened first because the product outgrows 32 bits in 2038.
    return static_cast<int64_t>(days) * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace

// The defaults are written out by hand here, so a change in RunnerOptions, or to the autoplay
// limit in main.cpp, needs the same change in this text.
const char* RunnerUsage() {
    return "usage: game [--frames N] [--seconds S] [--frame-time S] [--data-dir PATH] [--seed N]\n"
           "            [--content PATH] [--scene NAME] [--level KEY] [--tap FRAME:X,Y]...\n"
           "            [--services FILE] [--utc TIME] [--debug on|off] [--check] [--autoplay]\n"
           "  Runs the game headless and prints what happens.\n"
           "  --frames N       frames to run (default 120)\n"
           "  --seconds S      run until S seconds of game time have passed\n"
           "  --frame-time S   length of one frame in seconds (default 1/60)\n"
           "  --data-dir PATH  persistent data folder (saves go here)\n"
           "  --seed N         seed of the random generator (default 1)\n"
           "  --content PATH   content folder (default: the source tree's content/)\n"
           "  --scene NAME     start scene (default Main)\n"
           "  --level KEY      open the level asset KEY through the screen flow of the scene's\n"
           "                   shell game context (--scene Shell --level levels/shell/first)\n"
           "  --tap FRAME:X,Y  touch the screen at pixel (X, Y) in frame FRAME, lift it the\n"
           "                   frame after (the screen is 1080 x 1920, y up); repeatable\n"
           "  --services FILE  how the simulated outside services answer (a ServiceScenario\n"
           "                   JSON file, as content/services/sample.json)\n"
           "  --utc TIME       start the wall clock at TIME (2024-03-04T10:30:00Z) and keep local\n"
           "                   time at UTC, instead of the system's clock and time zone\n"
           "  --debug on|off   make the testers' debug menu and apply its overrides (default:\n"
           "                   off in release builds, on in debug builds)\n"
           "  --check          load every content file, print the faults and stop\n"
           "  --autoplay       a scripted player plays the cargo game (--scene Cargo) through\n"
           "                   the joystick and taps, printing each milestone and at the end a\n"
           "                   hash of the game's state; the run ends when the script does (by\n"
           "                   --frames or --seconds at the latest, else after 600 s)\n";
}

RunnerOptions ParseRunnerOptions(int argc, const char* const* argv) {
    RunnerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument and moves `i` past it, so an option may call this only once. The
        // text is not inspected: "--scene --check" asks for a scene named "--check".
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            // Reading goes on after this, so a bad argument later in the list still throws and
            // wins over the help text.
            options.help = true;
        } else if (arg == "--frames") {
            options.frames = ParseInt(arg, value(), 0);
            // Without this mark an autoplay run ignores the default of 120 frames and goes on up
            // to its own time limit.
            options.limited = true;
        } else if (arg == "--seconds") {
            options.seconds = ParseFloat(arg, value());
            options.limited = true;
        } else if (arg == "--frame-time") {
            // May come before or after --seconds, so the two are compared after the loop. With
            // 1/60 s frames, 1e9 seconds would make about 6e10 frames, beyond INT32_MAX.
            options.frameTime = ParseFloat(arg, value());
        } else if (arg == "--data-dir") {
            options.dataDir = value();
        } else if (arg == "--content") {
            options.contentDir = value();
        } else if (arg == "--tap") {
            options.taps.push_back(ParseTap(arg, value()));
        } else if (arg == "--services") {
            options.services = value();
            // An empty name means "no scenario" to StartEngine, which would then skip it without a
            // word.
            if (options.services.empty()) throw std::invalid_argument(arg + " needs a file");
        } else if (arg == "--utc") {
            options.utc = ParseUtc(arg, value());
        } else if (arg == "--debug") {
            const std::string state = value();
            // Checked here because the comparison below would turn a misspelt "on" into off.
            if (state != "on" && state != "off")
                throw std::invalid_argument(arg + " needs on or off, got '" + state + "'");
            options.debug = state == "on";
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--check") {
            options.check = true;
        } else if (arg == "--scene") {
            options.scene = value();
        } else if (arg == "--level") {
            options.level = value();
        } else if (arg == "--seed") {
            options.seed = ParseInt(arg, value(), INT32_MIN);
        } else {
            throw std::invalid_argument("unknown option '" + arg + "'");
        }
    }
    // Frames are counted in 32 bits: a run in game time must fit, too.
    if (options.seconds && static_cast<double>(*options.seconds) / options.frameTime > INT32_MAX)
        throw std::invalid_argument("--seconds " + Text(*options.seconds) + " makes more than " +
                                    std::to_string(INT32_MAX) + " frames of " +
                                    Text(options.frameTime) + " s");
    return options;
}
