/*
 * Shows or edits a palette kept as a JSON file. Theme recognises the command by its word count,
 * Read loads the file into a PaletteFile, the edit is made on the palette in memory, and Write
 * then Show save and print the result. Input problems travel as ThemeInputError to the single
 * handler in Theme. They are all raised before Write is called, so a rejected command leaves the
 * file as it was.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/common/AuthorCommand.h"
#include "platform/io/Files.h"
#include "platform/render/Material.h"
#include "themes/ThemeScriptable.h"

namespace author {
namespace {

// Bad input: the message names the file and the field; nothing is written.
class ThemeInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Each channel is clamped to 0..1, scaled by 255 and rounded, so 0.5 becomes 127.5, then 128,
// printed as 80. The clamp also keeps every channel to two digits, which bounds the text to nine
// characters and its terminator. Alpha is left out when it rounds to 255, so 0.999 prints as
// opaque.
std::string Hex(const glm::vec4& colour) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    char text[16];
    if (byte(colour.w) == 255)
        std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(colour.x), byte(colour.y), byte(colour.z));
    else
        std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(colour.x), byte(colour.y), byte(colour.z),
                      byte(colour.w));
    return text;
}

// Wraps the argument in a JSON string so that ReadColor, which takes JSON, can parse it, and turns
// its FieldError into the error that Theme catches.
glm::vec4 ColourArgument(const std::string& file, const std::string& field, const std::string& text) {
    try {
        return ReadColor(nlohmann::json(text));
    } catch (const FieldError&) {
        throw ThemeInputError(file + ": " + field + ": \"" + text +
                              "\" is not a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    }
}

GroupType RoleArgument(const std::string& file, const std::string& text) {
    const std::vector<std::string> names = EnumNames<GroupType>::Get();
    auto found = std::find(names.begin(), names.end(), text);
    if (found == names.end()) {
        std::string list;
        for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
        throw ThemeInputError(file + ": newGroupColors: \"" + text + "\" is no role (roles: " + list + ")");
    }
    // The position in the name list is used as the enum value, and Show does the reverse. Both
    // need the names listed in enumerator order, counting from 0 without gaps.
    return static_cast<GroupType>(found - names.begin());
}

float PercentArgument(const std::string& file, const std::string& field, const std::string& text) {
    char* end = nullptr;
    float value = std::strtof(text.c_str(), &end);
    // Empty text needs its own test because strtof then leaves end on the terminator, as after a
    // full parse. "12x" fails because end stops at the x. A NaN would pass both range comparisons,
    // so isfinite has to reject it.
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0.0f || value > 100.0f)
        throw ThemeInputError(file + ": " + field + ": \"" + text + "\" is not a percentage from 0 to 100");
    return value;
}

// Keeps the parsed document beside the palette because Write puts the palette into that document
// instead of building a new one.
struct PaletteFile {
    std::filesystem::path path;
    nlohmann::json data;
    ThemeScriptable palette;
};

PaletteFile Read(const std::string& file) {
    PaletteFile read;
    read.path = file;
    std::optional<std::string> text = Files::ReadAll(read.path);
    if (!text) throw ThemeInputError(file + ": no such file");
    try {
        read.data = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
        throw ThemeInputError(file + ": not JSON (" + e.what() + ")");
    }
    try {
        read.palette = ThemeScriptable::FromJson(read.data, file);
    } catch (const LoadError& e) {
        throw ThemeInputError(e.what());
    }
    return read;
}

void Write(PaletteFile& file) {
    file.palette.WriteInto(file.data);
    Files::WriteAtomically(file.path, file.data.dump(2) + "\n");
}

void Show(const PaletteFile& file, std::ostream& out) {
    const ThemeScriptable& p = file.palette;
    const std::vector<std::string> names = EnumNames<GroupType>::Get();
    out << "palette " << file.path.string() << "\n";
    // The lookup uses at(), so a role outside the name table throws instead of reading past its
    // end.
    for (const auto& [role, colour] : p.newGroupColors)
        out << "  " << names.at(static_cast<size_t>(role)) << " " << Hex(colour) << "\n";
    out << "gradient " << Hex(p.gradientZeroColor) << " to " << Hex(p.gradientOneColor) << ", fog "
        << Hex(p.fogColor) << " at " << p.fogColorPercentageOnGradient << " %, ground height fog "
        << Hex(p.groundHeightFogColor) << " at " << p.groundHeightFogColorPercentageOnGradient << " %\n";
    out << "staged " << p.colorsToAddGroupColors.size() << "\n";
    for (const ColorWithPalette& entry : p.colorsToAddGroupColors)
        out << "  " << names.at(static_cast<size_t>(entry.groupType)) << " " << Hex(entry.color) << "\n";
}

}  // namespace

int Theme(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const auto& w = line.words;
    const bool show = w.size() == 3 && w[1] == "show";
    // Three leading words plus whole role and colour pairs give an odd count: 5 words hold one
    // pair, 7 hold two. An even count means a role without a colour and gets the usage text.
    const bool add = w.size() >= 5 && w.size() % 2 == 1 && w[1] == "add";
    const bool gradient = (w.size() == 5 || w.size() == 7) && w[1] == "gradient";
    if (!show && !add && !gradient) {
        err << kUsage;
        return 2;
    }
    const std::string& file = w[2];
    try {
        PaletteFile palette = Read(file);
        if (show) {
            Show(palette, out);
            return 0;
        }
        ThemeScriptable& p = palette.palette;
        if (add) {
            // Every pair is checked before the palette changes.
            std::vector<ColorWithPalette> staged;
            for (size_t i = 3; i + 1 < w.size(); i += 2) {
                GroupType role = RoleArgument(file, w[i]);
                staged.push_back({role, ColourArgument(file, "newGroupColors." + w[i], w[i + 1])});
            }
            // New entries go behind those already staged in the file, and AddFromList then works
            // on the combined list.
            p.colorsToAddGroupColors.insert(p.colorsToAddGroupColors.end(), staged.begin(), staged.end());
            p.AddFromList();
        } else {
            glm::vec4 low = ColourArgument(file, "gradientZeroColor", w[3]);
            glm::vec4 high = ColourArgument(file, "gradientOneColor", w[4]);
            // With five words the two percentages keep the values read from the file. If the
            // second one is rejected here, the first has already changed, but only in the copy in
            // memory, which is then dropped.
            if (w.size() == 7) {
                p.fogColorPercentageOnGradient = PercentArgument(file, "fogColorPercentageOnGradient", w[5]);
                p.groundHeightFogColorPercentageOnGradient =
                    PercentArgument(file, "groundHeightFogColorPercentageOnGradient", w[6]);
            }
            p.gradientZeroColor = low;
            p.gradientOneColor = high;
            // Takes no arguments, so the new colours and percentages must be in the palette before
            // this call.
            p.OnGradientColorsChanged();
        }
        // Saving comes first, so the palette is printed only once the write has returned without
        // throwing.
        Write(palette);
        Show(palette, out);
        return 0;
    } catch (const ThemeInputError& e) {
        err << "sidelane-author: theme " << w[1] << ": " << e.what() << "; nothing written\n";
        return 1;
    }
}

}  // namespace author
