/*
 * Turns the raw runs of the lab into rows, a summary, a text table and JSON. Rows merges the runs
 * of one level and seed into a row, using Result to reduce a run to its outcome; Summarize counts
 * over those rows, and the printing functions and Json work from rows and summary. PrintProblems
 * goes back to the runs, because the rows do not carry the kept data folder or the first log
 * error. No state is kept between calls, so the caller passes the results of one step to the next.
 */
#include "app/common/LabReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "app/common/AuthorCommand.h"

namespace author {
namespace {
// The index is the tool number. The names also serve as table headings, JSON keys and parts of run
// folder names, so renaming one changes the output that other programs may read.
const char* const kToolNames[5] = {"shoes", "axe", "hammer", "pickaxe", "oar"};

std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The teens are the exception to the last-digit rule, and the remainder by 100 finds them beyond
// the first hundred too: 1 gives 1st, 11 gives 11th, 21 gives 21st and 112 gives 112th.
std::string Ordinal(int place) {
    int tens = place % 100;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        if (place % 10 == 1) suffix = "st";
        if (place % 10 == 2) suffix = "nd";
        if (place % 10 == 3) suffix = "rd";
    }
    return std::to_string(place) + suffix;
}

// A missing key, a null and a value that is not an object all count as absent. A value present but
// not convertible to T makes get throw.
template <class T>
std::optional<T> Optional(const nlohmann::json& object, const char* key) {
    if (!object.is_object() || !object.contains(key) || object[key].is_null()) return std::nullopt;
    return object[key].get<T>();
}

template <class T>
T Value(const nlohmann::json& object, const char* key, T fallback) {
    return Optional<T>(object, key).value_or(fallback);
}

// What a run that went wrong shows in its cell.
std::string ProblemKind(const std::string& problem) {
    // The prefixes must match the problem texts that LabRunner writes, such as "crashed: " and
    // "timed out after ". Other texts, for instance "not started: ", fall through to "error".
    if (problem.rfind("crashed", 0) == 0) return "crashed";
    if (problem.rfind("timed out", 0) == 0) return "timeout";
    return "error";
}

// False for an empty list and for one holding nothing but the kept tool.
bool HasOtherTool(const std::vector<int>& tools, int kept) {
    return std::any_of(tools.begin(), tools.end(), [kept](int tool) { return tool != kept; });
}

nlohmann::ordered_json OrNull(const std::optional<double>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

// Gives null when there was no such run. The "problem" key is present just for runs that went
// wrong, so readers must not rely on it being there.
nlohmann::ordered_json ResultJson(const std::optional<LabResult>& result) {
    if (!result) return nullptr;
    nlohmann::ordered_json json;
    json["result"] = result->result;
    json["place"] = result->place ? nlohmann::ordered_json(*result->place) : nlohmann::ordered_json(nullptr);
    json["raceTime"] = OrNull(result->raceTime);
    json["z"] = result->z;
    json["coins"] = result->coins;
    json["longestStall"] = result->longestStall;
    json["logErrors"] = result->logErrors;
    if (result->wentWrong()) json["problem"] = result->problem;
    return json;
}
}  // namespace

// No tool means the built-in player, "auto". A number outside the five names gets a text such as
// "tool 7" instead of indexing past the array.
std::string LabReport::ToolName(const std::optional<int>& tool) {
    return tool && *tool >= 0 && *tool < 5 ? kToolNames[*tool]
           : tool                          ? "tool " + std::to_string(*tool)
                                           : "auto";
}

// A problem outranks the report: even if a crashed game had written its race, the place, time and
// coins are left unset and the result becomes the kind of problem.
LabResult LabReport::Result(const LabRun& run) {
    LabResult result;
    result.logErrors = run.logErrors;
    if (!run.problem.empty() || !run.report) {
        result.problem = run.problem.empty() ? "no race reported" : run.problem;
        result.result = ProblemKind(result.problem);
        return result;
    }
    const nlohmann::json& report = *run.report;
    // A report without a result is read as "abandoned", and missing numbers as zero; place and
    // raceTime stay empty, so the cells can tell an absent value from a zero.
    result.result = Value<std::string>(report, "result", "abandoned");
    result.place = Optional<int>(report, "place");
    result.raceTime = Optional<double>(report, "raceTime");
    result.coins = Value<int>(report, "coins", 0);
    result.longestStall = Value<double>(report, "longestStall", 0.0);
    result.z = Value<double>(report, "z", 0.0);
    return result;
}

// Merges runs by level and seed, whatever order they come in. The ordered map also sorts the
// returned rows by level, then seed.
std::vector<LabRow> LabReport::Rows(const std::vector<LabRun>& runs) {
    std::map<std::pair<int, int>, LabRow> rows;
    // A level's own facts come from any of its runs that reported, the built-in player's first.
    std::map<std::pair<int, int>, bool> factsFromBuiltIn;
    for (const LabRun& run : runs) {
        auto key = std::make_pair(run.level, run.seed);
        LabRow& row = rows[key];
        row.level = run.level;
        row.seed = run.seed;
        // The built-in player's report overwrites facts taken from a single-tool run, and once it
        // has been used the single-tool reports no longer touch them. Before that, a later
        // single-tool report replaces an earlier one.
        if (run.report && (!run.tool || !factsFromBuiltIn[key])) {
            const nlohmann::json& report = *run.report;
            row.bonus = Value<bool>(report, "bonus", false);
            row.sections = Value<std::vector<std::string>>(report, "sections", {});
            row.tools = Value<std::vector<int>>(report, "tools", {});
            if (!run.tool) factsFromBuiltIn[key] = true;
        }
        LabResult result = Result(run);
        // A single-tool run fills just its own place in the row; its bots are ignored, since the
        // row's bots come from the built-in player's race.
        if (run.tool) {
            if (*run.tool >= 0 && *run.tool < 5) row.single[static_cast<size_t>(*run.tool)] = result;
            continue;
        }
        row.player = result;
        row.bots.clear();
        if (run.report && (*run.report).contains("bots") && (*run.report)["bots"].is_array())
            for (const nlohmann::json& entry : (*run.report)["bots"]) {
                LabBot bot;
                bot.racer = Value<std::string>(entry, "racer", "");
                bot.place = Optional<int>(entry, "place");
                bot.time = Optional<double>(entry, "time");
                bot.z = Value<double>(entry, "z", 0.0);
                bot.stuck = Value<bool>(entry, "stuck", false);
                row.bots.push_back(bot);
            }
    }
    std::vector<LabRow> list;
    for (auto& [key, row] : rows) list.push_back(std::move(row));
    return list;
}

// Counts races per row and wins per level. Single-tool runs add to the problem and log error
// counts as well, so those two can exceed the number of races.
LabSummary LabReport::Summarize(const std::vector<LabRow>& rows) {
    LabSummary summary;
    std::map<int, bool> levelWon;
    for (const LabRow& row : rows) {
        ++summary.races;
        bool wonRace = row.player && row.player->result == "won";
        // A level counts as won only if the built-in player won it with every seed: won, lost, won
        // leaves false. The count test lets the first seed set the value instead of being combined
        // with a default false.
        levelWon[row.level] = levelWon.count(row.level) ? levelWon[row.level] && wonRace : wonRace;
        const std::optional<LabResult>& player = row.player;
        // A row without a built-in result counts as a problem too.
        if (!player || player->wentWrong()) ++summary.problems;
        if (player && player->logErrors > 0) ++summary.runsWithErrors;
        if (wonRace) ++summary.won;
        // Bonus levels, and results other than won or lost, are left out of the length statistic
        // even if they carry a time. The range includes both ends, so 15.0 and 45.0 are in.
        if (player && !row.bonus && player->raceTime &&
            (player->result == "won" || player->result == "lost")) {
            ++summary.normalRaces;
            if (*player->raceTime >= 15.0 && *player->raceTime <= 45.0) ++summary.racesInRange;
        }
        int stuck = static_cast<int>(
            std::count_if(row.bots.begin(), row.bots.end(), [](const LabBot& bot) { return bot.stuck; }));
        summary.botsStuck += stuck;
        // The search keeps a level from being listed twice when bots get stuck under several
        // seeds; botsStuck still counts each of those bots.
        if (stuck > 0 && std::find(summary.stuckLevels.begin(), summary.stuckLevels.end(), row.level) ==
                             summary.stuckLevels.end())
            summary.stuckLevels.push_back(row.level);
        for (int tool = 0; tool < 5; ++tool) {
            const std::optional<LabResult>& single = row.single[static_cast<size_t>(tool)];
            if (!single) continue;
            if (single->logErrors > 0) ++summary.runsWithErrors;
            // A run that went wrong says nothing about the tool, so it is left out of the pairs.
            if (single->wentWrong()) {
                ++summary.problems;
                continue;
            }
            // Single-tool runs also happen when the built-in run could not tell the offered tools,
            // so being offered is checked again here.
            bool offered = std::find(row.tools.begin(), row.tools.end(), tool) != row.tools.end();
            // A pair needs a level that calls for something besides the kept tool. With tools 0
            // and 2 both runs count, giving two pairs; with tool 1 alone there is none.
            if (!offered || !HasOtherTool(row.tools, tool)) continue;
            ++summary.pairs;
            // Whatever is not a win counts as beaten, a lower place as well as failing or getting
            // stuck. The built-in player's own result is not considered.
            if (single->result != "won") ++summary.pairsBeaten;
        }
    }
    summary.levels = static_cast<int>(levelWon.size());
    for (const auto& [level, won] : levelWon) summary.levelsWon += won ? 1 : 0;
    return summary;
}

// The tests go from specific to general: a run gone wrong shows its kind, a placed one its place
// and time, such as "2nd 31.40 s", and the rest show how they ended. Without a place or failure
// the position z tells how far the player came.
std::string LabReport::PlayerCell(const std::optional<LabResult>& result) {
    if (!result) return "-";
    if (result->wentWrong()) return result->result;
    std::string time = result->raceTime ? " " + Fixed(*result->raceTime, 2) + " s" : "";
    if (result->place) return Ordinal(*result->place) + time;
    if (result->result == "failed") return "failed" + time;
    if (result->result == "stuck") return "stuck at " + Fixed(result->z, 1);
    return result->result + " at " + Fixed(result->z, 1);
}

// A shorter form of PlayerCell for the five narrow tool columns, without times or positions.
std::string LabReport::SingleCell(const std::optional<LabResult>& result) {
    if (!result) return "-";
    if (result->wentWrong()) return result->result;
    if (result->place) return Ordinal(*result->place);
    if (result->result == "failed") return "fail";
    if (result->result == "abandoned") return "left";
    return result->result;
}

// Lists the bots in report order, a time for those that have one and a position for the others,
// for example "28.10, stuck at 64.0".
std::string LabReport::BotsCell(const std::vector<LabBot>& bots) {
    if (bots.empty()) return "-";
    std::string text;
    for (const LabBot& bot : bots) {
        if (!text.empty()) text += ", ";
        if (bot.time)
            text += Fixed(*bot.time, 2);
        else
            text += (bot.stuck ? "stuck at " : "at ") + Fixed(bot.z, 1);
    }
    return text;
}

// Header and lines are built separately, so a column added to one must be added to the other at
// the same position.
void LabReport::PrintTable(std::ostream& out, const std::vector<LabRow>& rows) {
    // The seed column appears once some row has a seed other than 1. The same flag steers the
    // header and the lines, which keeps them equally long.
    bool seeds = std::any_of(rows.begin(), rows.end(), [](const LabRow& row) { return row.seed != 1; });
    std::vector<std::string> header = {"level"};
    if (seeds) header.push_back("seed");
    header.insert(header.end(), {"tools", "player", "bots"});
    header.insert(header.end(), std::begin(kToolNames), std::end(kToolNames));
    header.insert(header.end(), {"coins", "stall", "sections"});
    std::vector<std::vector<std::string>> cells;
    for (const LabRow& row : rows) {
        std::vector<std::string> line = {std::to_string(row.level) + (row.bonus ? " B" : "")};
        if (seeds) line.push_back(std::to_string(row.seed));
        std::string tools;
        for (int tool : row.tools) tools += (tools.empty() ? "" : ",") + std::to_string(tool);
        line.push_back(tools.empty() ? "-" : tools);
        line.push_back(PlayerCell(row.player));
        line.push_back(BotsCell(row.bots));
        for (const std::optional<LabResult>& single : row.single) line.push_back(SingleCell(single));
        // Also guards the two dereferences of row.player below. Coins and stall of a run that went
        // wrong are defaults, so a dash is shown instead of a misleading zero.
        bool reported = row.player && !row.player->wentWrong();
        line.push_back(reported ? std::to_string(row.player->coins) : "-");
        line.push_back(reported ? Fixed(row.player->longestStall, 1) : "-");
        std::string sections;
        for (const std::string& section : row.sections) {
            // Shows the part after the last slash to keep the column narrow: "Ice/Bridge" becomes
            // "Bridge", and a name without a slash stays whole.
            size_t slash = section.rfind('/');
            sections += (sections.empty() ? "" : " ") +
                        (slash == std::string::npos ? section : section.substr(slash + 1));
        }
        line.push_back(sections.empty() ? "-" : sections);
        cells.push_back(std::move(line));
    }
    // The qualifier is needed: inside this function the plain name finds LabReport's own
    // PrintTable, which hides the general one taking a header and cells.
    author::PrintTable(out, header, cells);
}

std::string LabReport::SummaryLine(const LabSummary& summary) {
    std::string line = "lab: the built-in player won " + std::to_string(summary.levelsWon) + " of " +
                       std::to_string(summary.levels) + " levels";
    // With one seed per level races and levels are equal, and the second pair of numbers would
    // only repeat the first.
    if (summary.races != summary.levels)
        line += " (" + std::to_string(summary.won) + " of " + std::to_string(summary.races) + " races)";
    line += "; bots stuck: " + std::to_string(summary.botsStuck);
    if (!summary.stuckLevels.empty()) {
        line += " (level";
        line += summary.stuckLevels.size() > 1 ? "s " : " ";
        for (size_t i = 0; i < summary.stuckLevels.size(); ++i)
            line += (i ? ", " : "") + std::to_string(summary.stuckLevels[i]);
        line += ")";
    }
    line += "; races of 15-45 s: " + std::to_string(summary.racesInRange) + " of " +
            std::to_string(summary.normalRaces) + " on normal levels";
    line += "; a single-tool player lost its place or failed on ";
    // The test avoids dividing by zero when no level called for another tool. Multiplying by 100.0
    // first makes the division floating point: 7 of 9 prints as "78 % (7 of 9)".
    if (summary.pairs > 0)
        line += Fixed(100.0 * summary.pairsBeaten / summary.pairs, 0) + " % (" +
                std::to_string(summary.pairsBeaten) + " of " + std::to_string(summary.pairs) + ")";
    else
        line += "- (none)";
    line += " of the levels calling for other tools";
    if (summary.problems > 0) line += "; " + std::to_string(summary.problems) + " run(s) went wrong";
    if (summary.runsWithErrors > 0)
        line += "; " + std::to_string(summary.runsWithErrors) + " run(s) logged errors";
    return line;
}

// Prints a line for each run that went wrong or logged errors, and nothing for the rest. A run can
// have both, in which case the parts are joined by a semicolon.
void LabReport::PrintProblems(std::ostream& out, const std::vector<LabRun>& runs) {
    for (const LabRun& run : runs) {
        // The same condition as in Result, so the runs named here as wrong are those shown as
        // wrong in the table.
        bool wrong = !run.problem.empty() || !run.report;
        if (!wrong && run.logErrors == 0) continue;
        out << "lab: level " << run.level << ", seed " << run.seed << ", "
            << (run.tool ? "keeping the " + ToolName(run.tool) : std::string("the built-in player")) << ": ";
        if (wrong) out << (run.problem.empty() ? "no race reported" : run.problem);
        if (wrong && run.logErrors > 0) out << "; ";
        if (run.logErrors > 0)
            out << run.logErrors << " error line(s) in the game's log, the first: " << run.firstError;
        if (!run.folder.empty()) out << " (its data: " << run.folder << ")";
        out << "\n";
    }
}

// ordered_json keeps keys in the order they are added, so the file reads in the order of this code
// rather than alphabetically.
nlohmann::ordered_json LabReport::Json(const std::vector<LabRow>& rows, const LabSummary& summary,
                                       double wallSeconds) {
    nlohmann::ordered_json json;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const LabRow& row : rows) {
        nlohmann::ordered_json entry;
        entry["level"] = row.level;
        entry["seed"] = row.seed;
        entry["bonus"] = row.bonus;
        entry["sections"] = row.sections;
        entry["tools"] = row.tools;
        entry["player"] = ResultJson(row.player);
        nlohmann::ordered_json bots = nlohmann::ordered_json::array();
        for (const LabBot& bot : row.bots) {
            nlohmann::ordered_json b;
            b["racer"] = bot.racer;
            b["place"] = bot.place ? nlohmann::ordered_json(*bot.place) : nlohmann::ordered_json(nullptr);
            b["time"] = OrNull(bot.time);
            b["z"] = bot.z;
            b["stuck"] = bot.stuck;
            bots.push_back(std::move(b));
        }
        entry["bots"] = std::move(bots);
        nlohmann::ordered_json single;
        // All five tool keys are written for each row, with null for a tool that was not played,
        // so the rows share one shape.
        for (size_t tool = 0; tool < row.single.size(); ++tool)
            single[kToolNames[tool]] = ResultJson(row.single[tool]);
        entry["singleTool"] = std::move(single);
        list.push_back(std::move(entry));
    }
    json["rows"] = std::move(list);
    nlohmann::ordered_json s;
    s["levels"] = summary.levels;
    s["levelsWon"] = summary.levelsWon;
    s["races"] = summary.races;
    s["won"] = summary.won;
    s["botsStuck"] = summary.botsStuck;
    s["levelsWithStuckBots"] = summary.stuckLevels;
    s["normalRaces"] = summary.normalRaces;
    s["racesOf15To45s"] = summary.racesInRange;
    s["singleToolPairs"] = summary.pairs;
    s["singleToolBeaten"] = summary.pairsBeaten;
    s["problems"] = summary.problems;
    s["runsWithErrors"] = summary.runsWithErrors;
    s["passed"] = summary.Passed();
    // Rounds to tenths of a second: 12.34 becomes 123.4, then 123, and is stored as 12.3.
    s["wallSeconds"] = std::round(wallSeconds * 10.0) / 10.0;
    json["summary"] = std::move(s);
    return json;
}

}  // namespace author
