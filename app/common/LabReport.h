#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The level lab of sidelane-author: what its runs of the game found, as rows of a table and a
// summary. Each run plays one level of the list with one seed and one player: the built-in player
// choosing its tools, or one that keeps a single tool index.
namespace author {

struct LabRun {
    int level = 0;
    int seed = 1;
    std::optional<int> tool;  // none: the built-in player chooses
    // The first race line of the game's --race-report, or what went wrong instead:
    // "crashed: killed by signal 11 (Segmentation fault)", "timed out after 300 s", ...
    std::optional<nlohmann::json> report;
    std::string problem;
    int logErrors = 0;       // error lines in the game's log
    std::string firstError;  // the first of them
    std::string folder;      // the run's data folder, kept when it went wrong or logged errors
};

// One player's race as the table shows it.
struct LabResult {
    // "won", "lost", "failed", "stuck", "abandoned" (from the report), or "crashed", "timeout",
    // "error" when the run went wrong (problem says how).
    std::string result;
    std::optional<int> place;
    std::optional<double> raceTime;
    int coins = 0;
    double longestStall = 0.0;
    double z = 0.0;
    std::string problem;
    int logErrors = 0;

    bool wentWrong() const { return !problem.empty(); }
};

struct LabBot {
    std::string racer;
    std::optional<int> place;
    std::optional<double> time;
    double z = 0.0;
    bool stuck = false;
};

// One level and seed: the built-in player's race, its bots, and the single-tool players' races
// by tool index (none where the level offers no such tool).
struct LabRow {
    int level = 0;
    int seed = 1;
    bool bonus = false;
    std::vector<std::string> sections;
    std::vector<int> tools;
    std::optional<LabResult> player;
    std::vector<LabBot> bots;
    std::array<std::optional<LabResult>, 5> single;
};

struct LabSummary {
    int races = 0;  // rows: levels times seeds
    int won = 0;    // of them, won by the built-in player
    int levels = 0;
    int levelsWon = 0;  // won with every seed
    int botsStuck = 0;
    std::vector<int> stuckLevels;
    int normalRaces = 0;   // the built-in player's timed races on normal (not bonus) levels
    int racesInRange = 0;  // of them, 15 to 45 s long
    // Level and tool pairs where the level offers the kept tool and calls for another one too,
    // and those on which the single-tool player lost its place, failed or got stuck.
    int pairs = 0;
    int pairsBeaten = 0;
    int problems = 0;        // runs that crashed, timed out or reported nothing
    int runsWithErrors = 0;  // runs whose game logged error lines (the exit does not count them)

    // The lab's exit: every race won by the built-in player, no bot stuck, no run gone wrong.
    bool Passed() const { return races > 0 && won == races && botsStuck == 0 && problems == 0; }
};

class LabReport {
public:
    // "shoes", "axe", "hammer", "pickaxe", "oar" by tool index; "auto" for the built-in player.
    static std::string ToolName(const std::optional<int>& tool);
    // A player's race from a run: the report's fields, or the run's problem.
    static LabResult Result(const LabRun& run);
    // The rows of the runs, by level then seed.
    static std::vector<LabRow> Rows(const std::vector<LabRun>& runs);
    static LabSummary Summarize(const std::vector<LabRow>& rows);

    // Cells: "2nd 13.70 s", "failed 9.80 s", "stuck at 64.1"; "1st", "fail", "stuck", "-";
    // "12.93, stuck at 64.1".
    static std::string PlayerCell(const std::optional<LabResult>& result);
    static std::string SingleCell(const std::optional<LabResult>& result);
    static std::string BotsCell(const std::vector<LabBot>& bots);

    static void PrintTable(std::ostream& out, const std::vector<LabRow>& rows);
    static std::string SummaryLine(const LabSummary& summary);
    // The runs that went wrong or logged errors, one line each, with the folder kept for them.
    static void PrintProblems(std::ostream& out, const std::vector<LabRun>& runs);
    static nlohmann::ordered_json Json(const std::vector<LabRow>& rows, const LabSummary& summary,
                                       double wallSeconds);
};

}  // namespace author
