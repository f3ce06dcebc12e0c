// Command-line options of the game runner.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// A finger put down at the start of frame `frame` (counted from 1) at screen position (x, y) in
/// pixels and lifted one frame later.
struct RunnerTap {
    int frame = 1;
    float x = 0;
    float y = 0;
};

struct RunnerOptions {
    int frames = 120;              // frames to run (ignored when seconds is set)
    std::optional<float> seconds;  // run until this much game time has passed
    float frameTime = 1.0f / 60.0f;
    std::string dataDir;         // persistent data folder; empty = the default
    std::string contentDir;      // content folder; empty = the source tree's content/
    std::string scene = "Main";  // the start scene
    std::string level;           // a level asset to open through the shell scene's flow
    int32_t seed = 1;
    std::vector<RunnerTap> taps;
    std::string services;  // scenario file of the simulated outside services; empty = defaults
    std::optional<int64_t> utc;  // the wall clock's start, seconds since 1970 in UTC; local = UTC
    bool check = false;          // check every content file and stop
    bool autoplay = false;       // the scripted player plays the cargo house
    bool limited = false;        // --frames or --seconds was given
#ifdef NDEBUG
    bool debug = false;  // the debug menu and its overrides
#else
    bool debug = true;
#endif
    bool help = false;
};

/// Parses argv; throws std::invalid_argument with a readable message on bad input.
RunnerOptions ParseRunnerOptions(int argc, const char* const* argv);
const char* RunnerUsage();
