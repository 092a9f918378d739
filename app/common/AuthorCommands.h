#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Log.h"

// The designer's and support commands of sidelane-author. Returns the exit code: 0 done,
// 1 the check found problems or the command failed, 2 bad command line.
int RunAuthor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The lowest level of the log lines that the terminal shows for a command line. The designer
// reads the game's lines (name checks, counts) there; the level-list build keeps its line per
// cell ("valid", "not valid") out of it unless --verbose asks for them.
LogLevel AuthorConsoleLevel(const std::vector<std::string>& args);
