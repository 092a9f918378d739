/*
 * Turns the command line into an Options value, or throws std::invalid_argument with a message
 * that names the option or the word at fault. Parse goes through the words once, left to right;
 * options with a value consume the next word, and the small parsers above it check form and range.
 * Rules that involve two options, such as --races with --race-report, wait until all words are
 * read, so the order of those two does not matter. Usage holds the help text separately and has to
 * be kept in step by hand.
 */
#include "platform/app/Options.h"

#include <charconv>
#include <limits>
#include <stdexcept>

#include "platform/net/StatsServer.h"

namespace {
// A range bound as a person writes it: "1000", "0.5".
std::string BoundText(double bound) {
    // to_chars writes the shortest text that reads back as the same double, so the message says
    // 1000 where std::to_string would say 1000.000000. It adds no terminating zero, hence the
    // string is built up to result.ptr.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, bound);
    return std::string(buffer, result.ptr);
}

bool IsDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Plain decimals only ("60", "0.25"): no sign, blank, hex, exponent, inf or nan, and nothing
// after the number, so a typo never passes as some other value.
bool IsPlainDecimal(const std::string& text) {
    const std::size_t point = text.find('.');
    // Digits are needed on both sides of a point, so .5 and 5. fail, and 1.2.3 fails because its
    // second part is 2.3. Without a point, substr(0, npos) is the whole text.
    return IsDigits(text.substr(0, point)) &&
           (point == std::string::npos || IsDigits(text.substr(point + 1)));
}

// The form check comes first because from_chars is content with a valid prefix: it would read 60x
// as 60. Both bounds are allowed values.
double ParseNumber(const std::string& option, const std::string& text, double min, double max) {
    double value = 0.0;
    const bool parsed =
        IsPlainDecimal(text) &&
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed).ec ==
            std::errc();
    if (!parsed || !(value >= min && value <= max))
        throw std::invalid_argument(option + ": \"" + text + "\" is not a number from " + BoundText(min) +
                                    " to " + BoundText(max));
    return value;
}

// Here too the digit check refuses what from_chars would let through, such as 12abc or -1. A
// number too big for the type is reported through result.ec: 18446744073709551616, one past the
// largest 64-bit value, throws instead of wrapping.
template <class Integer>
Integer ParseWhole(const std::string& option, const std::string& text, Integer min, Integer max) {
    Integer value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!IsDigits(text) || result.ec != std::errc() || value < min || value > max)
        throw std::invalid_argument(option + ": \"" + text + "\" is not a whole number from " +
                                    std::to_string(min) + " to " + std::to_string(max));
    return value;
}

// 604800 seconds, the upper limit for both --seconds and --at.
constexpr double kWeekSeconds = 7 * 24 * 3600;
}  // namespace

Options Options::Parse(const std::vector<std::string>& args) {
    Options options;
    // An --at given before its --screenshot waits here (an optional trips a false
    // maybe-uninitialized warning in optimised builds).
    bool hasPendingAt = false;
    double pendingAt = 0.0;
    // Says whether the newest screenshot already has a time of its own. While it is false, the
    // next --at belongs to that screenshot.
    bool lastHasAt = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Steps i onto the value, so the loop does not read it as an option. arg still refers to
        // the option's own word, which keeps the messages right. The value is taken as it stands,
        // even if it begins with dashes.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--fps") {
            options.fps = ParseNumber(arg, value(), 1.0, 1000.0);
        } else if (arg == "--seconds") {
            options.seconds = ParseNumber(arg, value(), 0.0, kWeekSeconds);
        } else if (arg == "--data-dir") {
            options.dataDir = value();
        } else if (arg == "--log-file") {
            options.logFile = value();
        } else if (arg == "--input") {
            options.input = value();
        } else if (arg == "--trace") {
            options.trace = value();
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--autoplay-tool") {
            const std::string& text = value();
            // One character from 0 to 4 is the whole accepted form, so 04 is refused and
            // subtracting '0' below gives the index directly.
            if (text.size() != 1 || text[0] < '0' || text[0] > '4')
                throw std::invalid_argument("--autoplay-tool: \"" + text +
                                            "\" is not a tool index from 0 to 4");
            options.autoplayTool = text[0] - '0';
            options.autoplay = true;
        } else if (arg == "--seed") {
            options.seed =
                ParseWhole<std::uint64_t>(arg, value(), 0, std::numeric_limits<std::uint64_t>::max());
        } else if (arg == "--resources") {
            options.resources = value();
        } else if (arg == "--scene") {
            // The scene stays text either way. For a number, the ParseWhole result is dropped: the
            // call is there to throw on an index that does not fit an int.
            options.scene = value();
            // A number is a build index; anything else is a scene path.
            if (IsDigits(options.scene))
                ParseWhole<int>(arg, options.scene, 0, std::numeric_limits<int>::max());
        } else if (arg == "--screenshot") {
            // Takes a waiting --at if there is one, else time 0, which a following --at may still
            // replace. Each --screenshot adds an entry, whereas a repeated --fps or --seed
            // overwrites the earlier value.
            options.screenshots.push_back({value(), hasPendingAt ? pendingAt : 0.0});
            lastHasAt = hasPendingAt;
            hasPendingAt = false;
        } else if (arg == "--at") {
            double at = ParseNumber(arg, value(), 0.0, kWeekSeconds);
            // For --screenshot a --at 2 --at 3 --screenshot b, the 2 goes to a; a then has its
            // time, so the 3 waits and goes to b.
            if (!options.screenshots.empty() && !lastHasAt) {
                options.screenshots.back().at = at;
                lastHasAt = true;
            } else {
                if (hasPendingAt)
                    throw std::invalid_argument("--at given twice without a --screenshot between them");
                hasPendingAt = true;
                pendingAt = at;
            }
        } else if (arg == "--size") {
            const std::string& text = value();
            // Checks one side of the size but quotes the whole text in the error, so the user sees
            // what was typed.
            const auto side = [&](const std::string& part) {
                int pixels = 0;
                if (!IsDigits(part) ||
                    std::from_chars(part.data(), part.data() + part.size(), pixels).ec != std::errc() ||
                    pixels < 16 || pixels > 8192)
                    throw std::invalid_argument("--size: \"" + text +
                                                "\" is not WIDTHxHEIGHT in pixels (16 to 8192 each)");
                return pixels;
            };
            const std::size_t x = text.find_first_of("xX");
            options.width = side(text.substr(0, x));
            // Without an x, the empty string makes side throw, so 540 alone is refused. With two,
            // as in 540x960x2, the second part is 960x2 and fails the digit check.
            options.height = side(x == std::string::npos ? std::string() : text.substr(x + 1));
        } else if (arg == "--audio-out") {
            options.audioOut = value();
        } else if (arg == "--state-hash") {
            options.stateHash = true;
        } else if (arg == "--stats-url") {
            options.statsUrl = StatsServer::CheckAddress(value(), arg);
        } else if (arg == "--race-report") {
            options.raceReport = value();
        } else if (arg == "--races") {
            options.races = ParseWhole<int>(arg, value(), 1, 1000000);
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after --help, so a bad option later in the line still throws.
            options.help = true;
        } else {
            throw std::invalid_argument("unknown option " + arg + " (see --help)");
        }
    }
    // A time still waiting here has no screenshot after it to take it.
    if (hasPendingAt) throw std::invalid_argument("--at needs a --screenshot FILE to go with it");
    if (options.races && !options.raceReport)
        throw std::invalid_argument("--races needs a --race-report FILE to count them in");
    return options;
}

// The limits in this text are typed out, not taken from Parse: a change to the --fps range, the
// week limit or the tool indexes there needs the same change here.
std::string Options::Usage() {
    return "usage: sidelane [options]\n"
           "  --headless          no window and no audio device; simulated clock\n"
           "  --fps N             simulated frames per second when headless, 1 to 1000 (default 60)\n"
           "  --seconds S         quit after S seconds of game time, up to 604800 (a week; headless\n"
           "                      default 60)\n"
           "  --data-dir DIR      settings, save file and logs (default $XDG_DATA_HOME/sidelane)\n"
           "  --log-file FILE     write every log line to FILE\n"
           "  --input FILE        scripted input: '<s> press <Button>', '<s> key <name>',\n"
           "                      '<s> call <Component>.<Method> [args]'\n"
           "  --trace FILE        one JSON line per racer every 0.5 s of real time: time,\n"
           "                      racer, position, forward speed, held tool index\n"
           "  --autoplay          the built-in player presses start, picks the tool for the\n"
           "                      surface ahead and continues after each result\n"
           "  --autoplay-tool N   the built-in player keeps tool index N (0 shoes, 1 axe,\n"
           "                      2 hammer, 3 pickaxe, 4 oar); implies --autoplay\n"
           "  --seed N            seed of the random generator\n"
           "  --scene S           scene to start with: a build index or a path (default 0, the logo,\n"
           "                      then the main scene, Scenes/Main)\n"
           "  --resources DIR     folder of the authored data\n"
           "  --screenshot FILE   write the frame at --at seconds as PNG (repeatable; headless\n"
           "                      runs need a display, e.g. xvfb-run, and stop after the last\n"
           "                      one unless --seconds says otherwise)\n"
           "  --at S              when the preceding --screenshot is taken (default 0)\n"
           "  --size WxH          window and screenshot size in pixels (default 540x960)\n"
           "  --audio-out FILE    headless: mix every sound into FILE as 44.1 kHz stereo WAV\n"
           "  --state-hash        print 'state hash: <16 hex digits>' at exit, over the racers,\n"
           "                      the stored values and the level count at every level end\n"
           "  --stats-url URL     the statistics server's base address (http or https; default\n"
           "                      \"statsUrl\" of Scenes/Build; none: nothing is sent)\n"
           "  --race-report FILE  one JSON line per race that ends or is left: level, sections,\n"
           "                      tools, the player's result, each bot's finish or where it stood\n"
           "  --races N           with --race-report: end the run once N races are reported\n";
}
