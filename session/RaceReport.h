#pragma once

#include <iosfwd>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "level/LevelScript.h"
#include "platform/app/GameRunner.h"

class CharacterBehaviour;
class Scene;

// The game's part of `sidelane --race-report FILE`: one JSON line per race, written when the race
// is over or when it is left before that (a restart, a retry, the end of the run):
//   {"levelCount": 12, "bonus": false, "sections": ["Sections/Logs01", ...], "tools": [0, 1],
//    "result": "won", "place": 1, "raceTime": 24.31, "z": 301.2, "longestStall": 1.4,
//    "coins": 16, "finishZ": 300.5, "over": true,
//    "bots": [{"racer": "Bot", "place": 2, "time": 26.02, "z": 300.6, "stuck": false}, ...]}
// A race begins when the racers are let go. Times are real seconds from then; a racer stands
// still when its z has not gained progressStep on its best for stallLimit seconds. The race is
// over once every racer has finished, the player has failed, or the racer stands still: so the
// bots' finish times are known even after the player's result. The player's result is "won"
// (places 1-3), "lost" (a later place), "failed" (a fail volume or the fail panel without a
// place), "stuck" (standing still when the race was over) or "abandoned" (left before the race
// was over).
class RaceReport {
public:
    double stallLimit = 8.0;
    float progressStep = 0.1f;

    // One frame: follows the race of the current level, and writes its line once it is over or
    // when the level was replaced before that. Returns the races written so far.
    int Update(std::ostream& out);
    // The run ends: a race still going is written as abandoned.
    int Finish(std::ostream& out);
    // The player has its result and the report still waits for the bots: the result panels
    // must not move on yet.
    bool HoldsResult() const;
    int racesWritten() const { return written_; }

    // The runner's --race-report writer, over this report.
    static GameRunner::RaceReportStep ForRun(std::shared_ptr<RaceReport> report);

private:
    struct Racer {
        Ref<CharacterBehaviour> racer;
        std::string name;
        float bestZ = 0.0f;
        float z = 0.0f;
        double lastAdvance = 0.0;
        double longestStall = 0.0;
        int place = -1;
        std::optional<double> finishTime;
    };
    struct Race {
        Ref<LevelScript> level;
        bool released = false;
        bool written = false;
        double start = 0.0;
        int levelCount = 0;
        std::vector<std::string> sections;
        std::vector<int> tools;
        int coinsAtStart = 0;
        int coins = 0;
        std::optional<float> finishZ;
        std::vector<Racer> racers;  // the player first, then the bots in lane order
        std::optional<double> failTime;
    };

    void Release(LevelScript& level, double now);
    void Follow(Racer& racer, double now, bool racing);
    bool PlayerHasResult() const;
    bool Over(double now) const;
    std::string PlayerResult(bool over, double now) const;
    void Write(std::ostream& out, bool over, double now);
    nlohmann::ordered_json Line(bool over, double now) const;
    double Now() const;

    Race race_;
    int written_ = 0;
};
