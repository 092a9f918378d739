#include <iostream>

#include "app/common/AuthorCommands.h"
#include "platform/core/Log.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    Log::SetConsoleLevel(AuthorConsoleLevel(args));
    return RunAuthor(args, std::cout, std::cerr);
}
