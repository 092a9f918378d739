#include "platform/app/Options.h"

#include <cstdlib>
#include <stdexcept>

namespace {
double ParseNumber(const std::string& option, const std::string& text, double min) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(value >= min))
        throw std::invalid_argument(option + ": \"" + text + "\" is not a number of at least " + std::to_string(min));
    return value;
}
}  // namespace

Options Options::Parse(const std::vector<std::string>& args) {
    Options options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--fps") {
            options.fps = ParseNumber(arg, value(), 1.0);
        } else if (arg == "--seconds") {
            options.seconds = ParseNumber(arg, value(), 0.0);
        } else if (arg == "--data-dir") {
            options.dataDir = value();
        } else if (arg == "--log-file") {
            options.logFile = value();
        } else if (arg == "--input") {
            options.input = value();
        } else if (arg == "--seed") {
            const std::string& text = value();
            char* end = nullptr;
            unsigned long long seed = std::strtoull(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || text[0] == '-')
                throw std::invalid_argument("--seed: \"" + text + "\" is not a whole number");
            options.seed = seed;
        } else if (arg == "--resources") {
            options.resources = value();
        } else if (arg == "--scene") {
            options.scene = value();
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else {
            throw std::invalid_argument("unknown option " + arg + " (see --help)");
        }
    }
    return options;
}

std::string Options::Usage() {
    return "usage: sidelane [options]\n"
           "  --headless          no window and no audio device; simulated clock\n"
           "  --fps N             simulated frames per second when headless (default 60)\n"
           "  --seconds S         quit after S seconds of game time (headless default 60)\n"
           "  --data-dir DIR      settings, save file and logs (default $XDG_DATA_HOME/sidelane)\n"
           "  --log-file FILE     write every log line to FILE\n"
           "  --input FILE        scripted input: '<s> press <Button>', '<s> key <name>',\n"
           "                      '<s> call <Component>.<Method> [args]'\n"
           "  --seed N            seed of the random generator\n"
           "  --scene S           scene to start with: a build index or a path (default 0)\n"
           "  --resources DIR     folder of the authored data\n";
}
