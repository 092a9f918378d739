/*
 * Plays a range of levels by starting the game binary as child processes and judges the outcome.
 * Lab reads the length of the level list, has LabOptions::Parse check the options against it, lets
 * LabRunner play the runs and passes the results to LabReport for the table, summary and JSON.
 * LabRunner works in one thread: it starts children up to the job limit, polls them, and on the
 * end of a built-in player's run queues that level's single-tool runs. Runs live in one growing
 * vector, and the queue and the running slots refer to them by index.
 */
#include <charconv>
#include <chrono>
#include <deque>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "app/common/AuthorCommand.h"
#include "app/common/LabOptions.h"
#include "app/common/LabReport.h"
#include "platform/io/Files.h"
#include "platform/io/Subprocess.h"
#include "platform/io/Terminal.h"
#include "platform/resources/Resources.h"
#include "platform/settings/Settings.h"

namespace author {
namespace {
using Clock = std::chrono::steady_clock;

// Game seconds one run may last: the race and the bots after it end it long before (the game
// reports a race once every racer has finished or stood still for 8 s).
constexpr const char* kRunSeconds = "600";

// Parses a decimal number and throws with the option's name when it is out of range. The digit
// test refuses what from_chars alone would let through, a leading minus or trailing text as in
// "12a"; a number too big for int shows up in result.ec.
int WholeNumber(const std::string& option, const std::string& text, int min, int max) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if (!digits || result.ec != std::errc() || result.ptr != text.data() + text.size() || value < min ||
        value > max)
        throw std::invalid_argument(option + " \"" + text + "\" is not a whole number from " +
                                    std::to_string(min) + " to " + std::to_string(max));
    return value;
}

// The length of the built level list: the LevelMatrixHolder's "levels" in the scene or a
// template it nests.
int ListLength(const std::string& scene) {
    // Failures here are std::runtime_error, which Lab does not catch, so RunAuthor reports them
    // and returns 1.
    ManagerFile holder;
    if (!LocateComponent(scene, "LevelMatrixHolder", holder))
        throw std::runtime_error(Resources::FilePath(scene).string() +
                                 ": no object has a LevelMatrixHolder, nor does any template it nests");
    const nlohmann::json& entry = *holder.entry;
    // Each contains call guards the lookup after it: operator[] on a const json object has
    // undefined behaviour when the key is missing.
    if (!entry.contains("fields") || !entry["fields"].contains("levels") ||
        !entry["fields"]["levels"].is_array())
        throw std::runtime_error(Resources::FilePath(holder.path).string() +
                                 ": LevelMatrixHolder.levels is not a list of levels");
    return static_cast<int>(entry["fields"]["levels"].size());
}

// A fresh folder for the lab's runs under the system's temporary folder.
std::filesystem::path MakeLabFolder() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // create_directory returns false when the name already exists, so a folder counts as ours
        // only if this call made it. Two labs running at once therefore cannot share one; a clash
        // just draws another number, up to 100 times.
        std::filesystem::path folder = base / ("sidelane-lab-" + std::to_string(random() % 100000000u));
        if (std::filesystem::create_directory(folder)) return folder;
    }
    throw std::runtime_error("no folder for the runs can be made in " + base.string());
}

// A missing file, an empty file and an empty first line all give nullopt, which End treats as no
// report.
std::optional<std::string> FirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line) || line.empty()) return std::nullopt;
    return line;
}

// The error lines of a game log: how many, the first (what a designer fixes first) and the last
// (why a run that went wrong ended).
struct ErrorLines {
    int count = 0;
    std::string first, last;
};

// A log that cannot be opened yields a count of zero. With the lines "error: a", "loading" and
// "error: b" the result is count 2, first "a" and last "b".
ErrorLines ReadErrorLines(const std::filesystem::path& log) {
    std::ifstream in(log);
    ErrorLines errors;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("error: ", 0) != 0) continue;
        // The 7 is the length of the prefix "error: ", so it must change together with the test
        // above.
        if (errors.count++ == 0) errors.first = line.substr(7);
        errors.last = line.substr(7);
    }
    return errors;
}

// Runs the game, at most jobs at a time; each level's single-tool runs follow its built-in
// player's run, for the tools that run showed the level offers.
class LabRunner {
public:
    // Keeps references to options, line and err, so the caller's objects must outlive the runner.
    // Making the folder may throw, in which case no run has started.
    LabRunner(const LabOptions& options, const CommandLine& line, std::ostream& err)
        : options_(options),
          line_(line),
          err_(err),
          folder_(MakeLabFolder()),
          terminal_(Terminal::ErrorIsTerminal()) {}

    // Queues the built-in player's runs, then loops until nothing waits and nothing runs. Both
    // conditions are needed: the queue may be empty while a running game can still add single-tool
    // runs through End and Finished.
    std::vector<LabRun> Run() {
        for (int level = options_.firstLevel; level <= options_.lastLevel; ++level)
            for (int seed = 1; seed <= options_.seeds; ++seed) Queue(level, seed, std::nullopt);
        // Must be taken before the loop, while the queue holds nothing but built-in runs; Finished
        // counts it down.
        builtInPending_ = static_cast<int>(queue_.size());
        start_ = Clock::now();
        while (!queue_.empty() || !running_.empty()) {
            // A run that cannot be started takes no slot, so this loop simply goes on to the next
            // one in the queue.
            while (static_cast<int>(running_.size()) < options_.jobs && !queue_.empty()) {
                size_t index = queue_.front();
                queue_.pop_front();
                Begin(index);
            }
            // The index moves on only past a child that is still running. Erasing a slot shifts
            // the later ones down, so the same index then names the next child.
            for (size_t i = 0; i < running_.size();) {
                Slot& slot = running_[i];
                bool late = Clock::now() - slot.started > std::chrono::duration<double>(options_.timeout);
                if (!slot.child.Poll() && !late) {
                    ++i;
                    continue;
                }
                // Poll has just been called, so a child that ended by itself right at the limit is
                // not running any more and is judged by its results, not reported as timed out.
                if (late && slot.child.running()) {
                    slot.child.Kill();
                    runs_[slot.run].problem =
                        "timed out after " + std::to_string(static_cast<int>(options_.timeout)) + " s";
                }
                // slot refers into running_ and must be used before the erase. End may add to
                // runs_ and queue_, but leaves running_ alone, so the reference holds during the
                // call.
                End(slot);
                running_.erase(running_.begin() + static_cast<long>(i));
            }
            Progress(false);
            // The pause keeps the polling from using a full core; a finished child waits about 20
            // ms at most before its slot is refilled.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Progress(true);
        std::error_code ignored;
        // Finished deletes the folders of runs without problems, so the lab folder is empty when
        // there was nothing to keep. Otherwise it stays for the designer to look into.
        if (std::filesystem::is_empty(folder_, ignored)) std::filesystem::remove(folder_, ignored);
        return runs_;
    }

    // Counts up to the moment of the call, so Lab reads it straight after Run, before the report
    // is printed.
    double seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

private:
    // The run is held as an index because Queue can reallocate runs_ while the child is still
    // playing, which would leave a pointer or reference dangling.
    struct Slot {
        Subprocess child;
        size_t run;
        Clock::time_point started;
    };

    // Appending to runs_ may move its elements, so references to a run are invalid after this
    // call. Indexes stay good since runs are not removed.
    void Queue(int level, int seed, std::optional<int> tool) {
        LabRun run;
        run.level = level;
        run.seed = seed;
        run.tool = tool;
        runs_.push_back(std::move(run));
        queue_.push_back(runs_.size() - 1);
    }

    // Level, seed and tool together make the name unique among the runs: level 3, seed 1 with tool
    // 1 gives level3-seed1-axe, and the built-in player's run ends in -auto. Begin and End both
    // derive the path from here.
    std::filesystem::path RunFolder(const LabRun& run) const {
        return folder_ / ("level" + std::to_string(run.level) + "-seed" + std::to_string(run.seed) + "-" +
                          LabReport::ToolName(run.tool));
    }

    // Prepares the run's own data folder and starts the game in it. An exception on the way
    // becomes the run's problem and the run counts as finished at once, so one failed start does
    // not stop the lab.
    void Begin(size_t index) {
        LabRun& run = runs_[index];
        std::filesystem::path data = RunFolder(run);
        try {
            std::filesystem::create_directories(data);
            // The level to play is the stored level count, as on a player's phone.
            Settings::Open(data / "settings.db")->SetInt("Level", run.level);
            std::vector<std::string> args = {"--headless",    "--autoplay",
                                             "--seed",        std::to_string(run.seed),
                                             "--scene",       line_.scene,
                                             "--data-dir",    data.string(),
                                             "--race-report", (data / "race.jsonl").string(),
                                             "--races",       "1",
                                             "--seconds",     kRunSeconds,
                                             "--log-file",    (data / "game.log").string()};
            // The tool option is left out for the built-in player. The scene and resources folder
            // given to the lab are passed on, so that the games play from the same data as the
            // list length was read from.
            if (run.tool) args.insert(args.end(), {"--autoplay-tool", std::to_string(*run.tool)});
            if (line_.resources) args.insert(args.end(), {"--resources", line_.resources->string()});
            running_.push_back(
                {Subprocess::Start(options_.game, args, data / "output.txt"), index, Clock::now()});
        } catch (const std::exception& e) {
            run.problem = std::string("not started: ") + e.what();
            Finished(run, data);
        }
    }

    // Collects the results of a child that has ended. A problem set earlier, which is the timeout,
    // skips this reading, so such a run keeps a log error count of zero and has no report.
    void End(Slot& slot) {
        LabRun& run = runs_[slot.run];
        std::filesystem::path data = RunFolder(run);
        if (run.problem.empty()) {
            if (std::optional<std::string> line = FirstLine(data / "race.jsonl")) {
                try {
                    run.report = nlohmann::json::parse(*line);
                } catch (const nlohmann::json::exception&) {
                    run.problem = "the race report is not JSON: " + line->substr(0, 80);
                }
            }
            ErrorLines errors = ReadErrorLines(data / "game.log");
            run.logErrors = errors.count;
            run.firstError = errors.first;
            const std::string& why = errors.last;
            // The order ranks the causes: a crash, then a nonzero exit code, then a missing
            // report. The first two replace a JSON problem noted above. The report itself stays in
            // run.report, so Finished can still read the offered tools from a run that crashed
            // after reporting.
            if (slot.child.signal())
                run.problem = "crashed: " + slot.child.Describe();
            else if (slot.child.exitCode() != 0)
                run.problem =
                    "the game ended with " + slot.child.Describe() + (why.empty() ? "" : ": " + why);
            else if (!run.report && run.problem.empty())
                run.problem = "no race reported" + (why.empty() ? "" : ": " + why);
        }
        Finished(run, data);
    }

    // Shared by End and by a failed start in Begin. It deletes the data of a clean run and
    // otherwise records the folder for PrintProblems, then queues follow-up runs if this was the
    // built-in player.
    void Finished(LabRun& run, const std::filesystem::path& data) {
        ++done_;
        std::error_code ignored;
        if (run.problem.empty() && run.logErrors == 0)
            std::filesystem::remove_all(data, ignored);
        else
            run.folder = data.string();
        // Single-tool runs stop here; without this return they would queue runs of their own
        // without end.
        if (run.tool) return;
        --builtInPending_;
        // The single tools the level offers; all five when the built-in run could not tell.
        std::vector<int> tools = {0, 1, 2, 3, 4};
        // An empty list is taken as it is and queues nothing; only a missing report or a missing
        // list leaves the default of five.
        if (run.report && run.report->contains("tools") && (*run.report)["tools"].is_array())
            tools = (*run.report)["tools"].get<std::vector<int>>();
        // Queueing moves the runs: run is not used after the first.
        const int level = run.level, seed = run.seed;
        // Numbers outside 0 to 4 are dropped, matching the five places that LabReport has for
        // single-tool results.
        for (int tool : tools)
            if (tool >= 0 && tool < 5) Queue(level, seed, tool);
    }

    // The total is an upper estimate that shrinks as levels report. Ten built-in runs start at 10
    // + 10 * 5 = 60; when the first ends offering two tools it becomes 12 + 9 * 5 = 57.
    void Progress(bool last) {
        // The single-tool runs still to come are counted at most five per level.
        int total = static_cast<int>(runs_.size()) + builtInPending_ * 5;
        int elapsed = static_cast<int>(seconds());
        std::string text = "lab: " + std::to_string(done_) + "/" + std::to_string(total) + " runs, " +
                           std::to_string(elapsed) + " s";
        // On a terminal the carriage return rewrites one line, and only when the text has changed.
        // Elsewhere, as in a log, a new line appears at once, then about every ten seconds, and at
        // the end.
        if (terminal_) {
            if (text != shown_ || last) err_ << "\r" << text << (last ? "\n" : "") << std::flush;
        } else if (last || elapsed >= nextLine_) {
            err_ << text << "\n" << std::flush;
            nextLine_ = elapsed + 10;
        }
        shown_ = text;
    }

    const LabOptions& options_;
    const CommandLine& line_;
    std::ostream& err_;
    std::filesystem::path folder_;
    bool terminal_;
    std::vector<LabRun> runs_;
    // Indexes into runs_, taken from the front. The built-in runs were queued first, so they start
    // before the single-tool ones.
    std::deque<size_t> queue_;
    std::vector<Slot> running_;
    int builtInPending_ = 0;
    int done_ = 0;
    Clock::time_point start_ = Clock::now();
    std::string shown_;
    int nextLine_ = 0;
};
}  // namespace

// Starts from the defaults of the struct and overrides what the line gives. The empty list is
// refused first, since the range 0 to listLength - 1 would hold no level.
LabOptions LabOptions::Parse(const CommandLine& line, int listLength, int cores) {
    LabOptions options;
    if (listLength <= 0) throw std::invalid_argument("the level list is empty: there is nothing to play");
    options.lastLevel = listLength - 1;
    if (line.levels) {
        const std::string& text = *line.levels;
        // Without a dash both ends are the whole text: "4" plays level 4 alone, and "3-7" plays 3
        // to 7. "-5" and "2-" leave one end empty, which WholeNumber refuses.
        size_t dash = text.find('-');
        std::string last = dash == std::string::npos ? text : text.substr(dash + 1);
        std::string range = "from 0 to " + std::to_string(listLength - 1);
        // WholeNumber would quote just one half of the range, so its message is replaced by one
        // that shows the full text and the length of the list.
        try {
            options.firstLevel = WholeNumber("--levels", text.substr(0, dash), 0, listLength - 1);
            options.lastLevel = WholeNumber("--levels", last, 0, listLength - 1);
        } catch (const std::invalid_argument&) {
            throw std::invalid_argument("--levels \"" + text + "\" is not A-B (or A) with levels " + range +
                                        " (the list has " + std::to_string(listLength) + ")");
        }
        if (options.firstLevel > options.lastLevel)
            throw std::invalid_argument("--levels \"" + text + "\" ends before it begins");
    }
    if (line.seeds) options.seeds = WholeNumber("--seeds", *line.seeds, 1, 1000);
    // The default is raised to at least 1 because hardware_concurrency may return 0, and with no
    // jobs the loop in LabRunner::Run would not start anything or end.
    options.jobs = line.jobs ? WholeNumber("--jobs", *line.jobs, 1, 256) : std::max(1, cores);
    if (line.timeout) options.timeout = WholeNumber("--timeout", *line.timeout, 1, 86400);
    if (line.json) {
        if (line.json->empty()) throw std::invalid_argument("--json needs a file name");
        options.json = *line.json;
    }
    if (line.game) {
        options.game = *line.game;
    } else {
        // The game is looked for beside this program; if the program's own path is unknown, the
        // bare name is used.
        std::filesystem::path self = Subprocess::CurrentExecutable();
        options.game = self.empty() ? std::filesystem::path("sidelane") : self.parent_path() / "sidelane";
    }
    return options;
}

int Lab(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (line.words.size() != 1) {
        err << kUsage;
        return 2;
    }
    // The resources folder has to be chosen and the cache emptied before ListLength reads the
    // scene, or the length could come from other data.
    UseResourcesOption(line);
    Resources::ClearCache();
    int length = ListLength(line.scene);
    LabOptions options;
    try {
        // Caught here because RunAuthor would turn the same exception into 1, while a bad option
        // is to return 2.
        options = LabOptions::Parse(line, length, static_cast<int>(std::thread::hardware_concurrency()));
    } catch (const std::invalid_argument& e) {
        err << "sidelane-author: lab: " << e.what() << "\n";
        return 2;
    }
    // Checked once up front; otherwise each run would fail to start with its own message.
    if (!Subprocess::IsExecutable(options.game)) {
        err << "sidelane-author: lab: no game binary at " << options.game.string()
            << " (build the sidelane target, or name the binary with --game FILE)\n";
        return 1;
    }
    LabRunner runner(options, line, err);
    std::vector<LabRun> runs = runner.Run();
    double wall = runner.seconds();
    std::vector<LabRow> rows = LabReport::Rows(runs);
    LabSummary summary = LabReport::Summarize(rows);
    LabReport::PrintTable(out, rows);
    out << LabReport::SummaryLine(summary) << "\n";
    LabReport::PrintProblems(out, runs);
    out << "lab: " << runs.size() << " runs in " << static_cast<int>(wall + 0.5) << " s of wall time, "
        << options.jobs << " at a time\n";
    // Written after the table and problems are printed, so a file that cannot be written does not
    // cost the designer the results on screen. The exit code is then 1 even if the lab passed.
    if (options.json) {
        try {
            Files::WriteAtomically(*options.json, LabReport::Json(rows, summary, wall).dump(2) + "\n");
        } catch (const std::exception& e) {
            err << "sidelane-author: lab: --json: " << e.what() << "\n";
            return 1;
        }
    }
    return summary.Passed() ? 0 : 1;
}

}  // namespace author
