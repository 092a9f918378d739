/*
 * Lists, sets or deletes the values in the data folder's settings.db. The database is opened
 * before the words are checked, so even a command that ends in the usage text has opened it.
 * Setting a value first decides between float and int, then parses the text strictly for that
 * kind.
 */
#include <cstdint>
#include <cstdlib>
#include <set>

#include "app/common/AuthorCommand.h"
#include "platform/io/DataFolder.h"
#include "platform/settings/Settings.h"

namespace author {
namespace {
// Keys the game reads as floats; everything else it stores is an int.
const std::set<std::string> kFloatKeys = {"levelOpenPercentage"};
}  // namespace

int Prefs(const CommandLine& line, std::ostream& out, std::ostream& err) {
    std::filesystem::path file = DataFolder::Resolve(line.dataDir) / "settings.db";
    // Only an exact "prefs reset" may replace the file; the other forms use the plain Open.
    std::unique_ptr<Settings> settings = line.words == std::vector<std::string>{"prefs", "reset"}
                                             ? Settings::OpenOrReplace(file)
                                             : Settings::Open(file);
    const auto& w = line.words;
    if (w.size() == 1) {
        for (const Settings::Entry& entry : settings->Entries())
            out << entry.key << "=" << entry.text << "\n";
        return 0;
    }
    if (w[1] == "reset" && w.size() == 2) {
        settings->DeleteAll();
        out << "every stored value deleted from " << file.string() << "\n";
        return 0;
    }
    if (w[1] == "set" && w.size() == 4) {
        const std::string& key = w[2];
        const std::string& text = w[3];
        char* end = nullptr;
        bool asFloat = kFloatKeys.count(key) > 0 || text.find_first_of(".eE") != std::string::npos;
        // A stored entry's kind overrides both guesses above. For a new key "1e3" is stored as the
        // float 1000, but for a key already held as an int it is refused, since strtol stops at
        // the e.
        for (const Settings::Entry& entry : settings->Entries())
            if (entry.key == key) asFloat = entry.kind == Settings::Kind::Float;
        if (asFloat) {
            float value = std::strtof(text.c_str(), &end);
            // Trailing characters are refused, and empty text is tested separately because end
            // then already points at the terminator.
            if (text.empty() || *end != '\0') {
                err << "sidelane-author: prefs set " << key << ": \"" << text << "\" is not a number\n";
                return 2;
            }
            settings->SetFloat(key, value);
        } else {
            long value = std::strtol(text.c_str(), &end, 10);
            // The range test comes before the cast to int below, so 3000000000 is an error and not
            // a wrapped number.
            if (text.empty() || *end != '\0' || value < INT32_MIN || value > INT32_MAX) {
                err << "sidelane-author: prefs set " << key << ": \"" << text << "\" is not a whole number\n";
                return 2;
            }
            settings->SetInt(key, static_cast<int>(value));
        }
        out << key << "=" << text << "\n";
        return 0;
    }
    err << kUsage;
    return 2;
}

}  // namespace author
