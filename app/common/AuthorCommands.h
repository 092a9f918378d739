#pragma once

#include <ostream>
#include <string>
#include <vector>

// The designer's and support commands of sidelane-author. Returns the exit code: 0 done,
// 1 the check found problems or the command failed, 2 bad command line.
int RunAuthor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
