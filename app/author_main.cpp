#include <iostream>

#include "app/common/AuthorCommands.h"
#include "app/common/GameTypes.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
    // The designer reads the game's log lines (name checks, counts) on the console.
    Log::SetConsoleLevel(LogLevel::Info);
    // The commands read templates and level assets by the kinds their files name.
    RegisterGameTypes();
    return RunAuthor(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
