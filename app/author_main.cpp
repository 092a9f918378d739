#include <iostream>

#include "app/common/AuthorCommands.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
    // The designer reads the game's log lines (name checks, counts) on the console.
    Log::SetConsoleLevel(LogLevel::Info);
    return RunAuthor(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
