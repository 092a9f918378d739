/*
 * Runs one command of the authoring tool and turns its outcome into an exit code. RunAuthor parses
 * the arguments, opens the command's log and hands the parsed line to the handler that the first
 * word selects, reporting exceptions on the error stream. AuthorConsoleLevel parses the same
 * arguments by itself, so the terminal's log filter can be chosen apart from running the command.
 * The usage text is shared: RunAuthor prints it for a bad command line, and Lab prints it when it
 * gets surplus words.
 */
#include "app/common/AuthorCommands.h"

#include <optional>
#include <stdexcept>

#include "app/common/AuthorCommand.h"

namespace author {
// Some defaults quoted here are set elsewhere: one seed and the 300 s timeout come from the fields
// of LabOptions, and the default job count from LabOptions::Parse. A change there needs a change
// in this text.
const char* const kUsage =
    "usage: sidelane-author <command> [options]\n"
    "  prefs                      list every stored value as key=value\n"
    "  prefs set KEY VALUE        store an int (or a float when VALUE has a decimal point)\n"
    "  prefs reset                delete every stored value\n"
    "  levels get                 stage the level names of Resources/Levels in _tempLevelNames\n"
    "  levels set                 copy _tempLevelNames into _levelNames\n"
    "  levels check               report names of _levelNames with no template in Resources/Levels\n"
    "  bonus get                  put the names of Resources/Bonus in _bonusLevelNames\n"
    "  bonus check                report names of _bonusLevelNames with no template in Resources/Bonus\n"
    "  matrix build [--seed N] [--verbose]\n"
    "                             rebuild the level list from the level matrix and store the draw state;\n"
    "                             --verbose shows the build's line per cell\n"
    "  matrix insert --at N --level FILE\n"
    "                             insert the level record in FILE (JSON) at position N of the list\n"
    "  matrix show                print the level list and the matrix rows as tables\n"
    "  theme show FILE            print a palette's colours by role, its gradient and staged entries\n"
    "  theme add FILE ROLE COLOUR [ROLE COLOUR ...]\n"
    "                             set the colours of roles (Ground \"#RRGGBB\", ...) in the palette FILE\n"
    "  theme gradient FILE LOW HIGH [FOG% HEIGHTFOG%]\n"
    "                             set the sky gradient's ends: SkyBoxLow and SkyBoxHigh take them,\n"
    "                             GroundHeightFog the colour at HEIGHTFOG% (50), the fog colour at FOG%\n"
    "  notifications              list the pending local notifications: delivery time, channel,\n"
    "                             title, body, icons\n"
    "  save show                  print the upgrade flags of the save file\n"
    "  save set --bought 0,1,... --active 1,1,...\n"
    "                             write a save file with these flags\n"
    "  save check FILE            list the records of any save file, then its flags or the error\n"
    "  lab [--levels A-B] [--seeds N] [--jobs J] [--json FILE]\n"
    "                             play levels A to B of the list (default all) headless, N seeds each\n"
    "                             (default 1), with the built-in player and with each single tool it\n"
    "                             offers, J games at once (default: the machine's cores); print a table\n"
    "                             and a summary, --json writes the rows too; exit 1 when the built-in\n"
    "                             player does not win a level, a bot is stuck or a run goes wrong.\n"
    "                             --game FILE names the game binary (default: sidelane beside this\n"
    "                             program), --timeout S the wall seconds a run may take (default 300)\n"
    "options:\n"
    "  --data-dir DIR             the game's data folder (prefs, notifications, save)\n"
    "  --resources DIR            the authored data folder (levels, bonus, matrix)\n"
    "  --scene PATH               the scene holding the LevelManager and the level matrix (default "
    "Scenes/Main)\n"
    "  --log-file FILE            every log line of the command, the lines per cell of matrix build too\n";
}  // namespace author

// The stages have separate try blocks because one exception type means different things in them:
// std::invalid_argument is a bad command line (2) while parsing or opening the log, but a failed
// command (1) once a handler runs.
int RunAuthor(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    using namespace author;
    CommandLine line;
    try {
        line = ParseCommandLine(args);
    } catch (const std::invalid_argument& e) {
        err << "sidelane-author: " << e.what() << "\n" << kUsage;
        return 2;
    }
    // The empty test has to come first, since words[0] exists only when there is a word. Asking
    // for help prints the usage to out and succeeds; giving no command prints it to err and
    // returns 2.
    if (line.words.empty() || line.words[0] == "help") {
        (line.words.empty() ? err : out) << kUsage;
        return line.words.empty() ? 2 : 0;
    }
    // An optional lets the construction fail inside its own try block while the log still lives
    // until RunAuthor returns, so it spans the whole command.
    std::optional<CommandLog> log;
    try {
        // The handler for std::invalid_argument must stand before the one for its base class
        // std::exception; the other way round, a bad option would return 1 instead of 2.
        log.emplace(line);
    } catch (const std::invalid_argument& e) {
        err << "sidelane-author: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "sidelane-author: --log-file: " << e.what() << "\n";
        return 1;
    }
    try {
        const std::string& command = line.words[0];
        if (command == "prefs") return Prefs(line, out, err);
        // One handler serves both words. It receives the whole line, so the first word still tells
        // it which was typed.
        if (command == "levels" || command == "bonus") return Levels(line, out, err);
        if (command == "matrix") return Matrix(line, out, err);
        if (command == "theme") return Theme(line, out, err);
        if (command == "notifications") return Notifications(line, out, err);
        if (command == "save") return Save(line, out, err);
        if (command == "lab") return Lab(line, out, err);
        err << "sidelane-author: unknown command \"" << command << "\"\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        err << "sidelane-author: " << e.what() << "\n";
        return 1;
    }
}

// Exactly the two words "matrix build" without --verbose give Warning. "matrix build --verbose"
// and "matrix show" both give Info.
LogLevel AuthorConsoleLevel(const std::vector<std::string>& args) {
    try {
        author::CommandLine line = author::ParseCommandLine(args);
        bool build = line.words.size() == 2 && line.words[0] == "matrix" && line.words[1] == "build";
        return build && !line.verbose ? LogLevel::Warning : LogLevel::Info;
    } catch (const std::invalid_argument&) {
        return LogLevel::Info;  // RunAuthor reports the command line
    }
}
