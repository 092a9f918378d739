#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/common/AuthorCommand.h"

namespace author {

// The command line of `sidelane-author lab`, checked.
struct LabOptions {
    int firstLevel = 0;
    int lastLevel = 0;
    int seeds = 1;
    int jobs = 1;
    std::optional<std::filesystem::path> json;
    std::filesystem::path game;  // the game binary
    double timeout = 300.0;      // wall seconds one run may take

    // listLength is the length of the built level list; cores the default of --jobs. Throws
    // std::invalid_argument naming the option and what it accepts.
    static LabOptions Parse(const CommandLine& line, int listLength, int cores);
};

}  // namespace author
