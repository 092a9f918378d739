#include <iostream>
#include <stdexcept>

#include "app/common/GameTypes.h"
#include "platform/app/GameRunner.h"
#include "racers/RaceTrace.h"
#include "session/AutoPlayer.h"
#include "session/RunStateHash.h"

int main(int argc, char** argv) {
    Options options;
    try {
        options = Options::Parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::cerr << "sidelane: " << e.what() << "\n";
        return 2;
    }
    return GameRunner::Run(options, RegisterGameTypes, RaceTrace::WriteLines, AutoPlayer::ForRun,
                           RunStateHash::ForRun);
}
