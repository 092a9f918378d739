#include <iostream>
#include <memory>
#include <stdexcept>

#include "app/common/GameTypes.h"
#include "platform/app/GameRunner.h"
#include "racers/RaceTrace.h"
#include "session/AutoPlayer.h"
#include "session/RaceReport.h"
#include "session/RunStateHash.h"

int main(int argc, char** argv) {
    Options options;
    try {
        options = Options::Parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::cerr << "sidelane: " << e.what() << "\n";
        return 2;
    }
    // The built-in player stays on a result while the race report still follows the bots (the
    // report follows nothing without --race-report).
    auto report = std::make_shared<RaceReport>();
    const auto autoplay = [report](const Options& o) {
        return AutoPlayer::ForRun(o, [report] { return report->HoldsResult(); });
    };
    const auto raceReport = [report](const Options&) { return RaceReport::ForRun(report); };
    return GameRunner::Run(options, RegisterGameTypes, RaceTrace::WriteLines, autoplay, RunStateHash::ForRun,
                           raceReport);
}
