#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The command line of the game executable.
struct Options {
    bool headless = false;
    double fps = 60.0;
    std::optional<double> seconds;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> logFile;
    std::optional<std::filesystem::path> input;
    // --trace FILE: the racers' positions, speeds and tools every 0.5 s of real time, as JSON lines.
    std::optional<std::filesystem::path> trace;
    // --autoplay: the game's built-in player plays the session. --autoplay-tool N (0-4, implies
    // --autoplay) makes it keep tool index N instead of choosing.
    bool autoplay = false;
    std::optional<int> autoplayTool;
    std::optional<std::uint64_t> seed;
    std::optional<std::filesystem::path> resources;
    std::string scene;  // a build index or a scene path; empty = build index 0 (the logo scene)
    // --screenshot FILE with --at S: the frame at S seconds of unscaled game time as PNG. The
    // pair may repeat; --at belongs to the --screenshot before it (or, given first, the next).
    struct Screenshot {
        std::filesystem::path file;
        double at = 0.0;
    };
    std::vector<Screenshot> screenshots;
    // --size WxH: the window, and the picture of screenshots, in pixels (a phone upright).
    int width = 540;
    int height = 960;
    // --audio-out FILE.wav: a headless run mixes every sound it plays into this file.
    std::optional<std::filesystem::path> audioOut;
    // --state-hash: print "state hash: <16 hex digits>" at exit, a hash of the game's state at
    // every level end, so that two runs can be compared bit for bit.
    bool stateHash = false;
    // --stats-url URL: the statistics server's base address for this run (http or https).
    std::optional<std::string> statsUrl;
    // --race-report FILE: one JSON line per race that ends or is left, written by the game.
    // --races N (with --race-report) ends the run once N races are written.
    std::optional<std::filesystem::path> raceReport;
    std::optional<int> races;
    bool help = false;

    // Throws std::invalid_argument with a message naming the option.
    static Options Parse(const std::vector<std::string>& args);
    static std::string Usage();
};
