/*
 * Runs the save subcommands: printing the save file in the data folder, replacing it with flags
 * from the command line, and checking a file at a given path. Save picks the handler by word count
 * and second word. Show and Check both finish in Report, which turns a read outcome into text and
 * an exit code, while Set parses its input completely before it touches the disk. Exit code 0
 * means done, 1 a problem with the file and 2 a wrong command line.
 */
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/common/AuthorCommand.h"
#include "platform/io/DataFolder.h"
#include "platform/io/Files.h"
#include "platform/io/NrbfReader.h"
#include "session/SaveSystem.h"

namespace author {
namespace {

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// Puts a comma before each item but the first, so {false, true} gives "0,1" and an empty list
// gives empty text. That is the form ParseFlags takes, so printed flags can be passed back to save
// set.
std::string Flags(const std::vector<bool>& flags) {
    std::string text;
    for (std::size_t i = 0; i < flags.size(); ++i) text += (i ? "," : "") + std::string(flags[i] ? "1" : "0");
    return text;
}

void PrintRecord(const SaveData& data, std::ostream& out) {
    out << "isBought=" << Flags(data.isBought) << "\n";
    out << "isToolActive=" << Flags(data.isToolActive) << "\n";
}

// "0,0,1" as flags; an empty text is an empty list. Throws std::invalid_argument naming the item.
std::vector<bool> ParseFlags(const std::string& option, const std::string& text) {
    std::vector<bool> flags;
    // Without this return the loop would see one empty item and reject it.
    if (text.empty()) return flags;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // The match is exact, with no trimming: "0, 1" fails at item 2, which is " 1". A trailing
        // comma fails too, since "1," leaves start at the end of the text and yields an empty
        // second item.
        if (item != "0" && item != "1")
            throw std::invalid_argument(option + ": item " + std::to_string(flags.size() + 1) + " (\"" +
                                        item + "\") is not 0 or 1");
        flags.push_back(item == "1");
        if (comma == std::string::npos) return flags;
        start = comma + 1;
    }
}

// Prints the record's flags, or names what the file holds instead; returns the exit code.
int Report(const char* command, const std::filesystem::path& file, const SaveSystem::FileContent& content,
           std::ostream& out, std::ostream& err) {
    const std::string prefix = std::string("sidelane-author: save ") + command + ": ";
    switch (content.found) {
        case SaveSystem::Found::Record:
            PrintRecord(content.data, out);
            return 0;
        case SaveSystem::Found::Absent:
            err << prefix << "no save file at " << Quoted(file) << "\n";
            return 1;
        case SaveSystem::Found::OtherClass:
            err << prefix << Quoted(file) << " holds no SaveData (its root object is " << content.problem
                << ")\n";
            return 1;
        case SaveSystem::Found::Damaged:
            err << prefix << Quoted(file) << ": " << content.problem << "\n";
            return 1;
    }
    // Reached only when found matches none of the cases; it counts as a failure.
    return 1;
}

int Show(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const std::filesystem::path file = DataFolder::Resolve(line.dataDir) / SaveSystem::kFileName;
    return Report("show", file, SaveSystem::ReadFile(file), out, err);
}

int Set(const CommandLine& line, std::ostream& out, std::ostream& err) {
    // Both lists are required because the new record is built from the options alone; flags in an
    // existing file are not merged in.
    if (!line.bought || !line.active) {
        err << "sidelane-author: save set needs both --bought and --active\n" << kUsage;
        return 2;
    }
    SaveData data;
    try {
        data.isBought = ParseFlags("--bought", *line.bought);
        data.isToolActive = ParseFlags("--active", *line.active);
    } catch (const std::invalid_argument& e) {
        err << "sidelane-author: save set: " << e.what() << "\n";
        return 2;
    }
    const std::filesystem::path file = DataFolder::Resolve(line.dataDir) / SaveSystem::kFileName;
    // A file that cannot be read is kept beside the new one, as the game keeps it.
    const SaveSystem::FileContent old = SaveSystem::ReadFile(file);
    // The rename has to come before WriteFile, which writes to this same path.
    if (old.found == SaveSystem::Found::Damaged) {
        const std::filesystem::path aside = Files::RenameAside(file);
        out << "kept the unreadable save file as " << Quoted(aside) << " (" << old.problem << ")\n";
    }
    SaveSystem::WriteFile(file, data);
    out << "wrote " << Quoted(file) << "\n";
    PrintRecord(data, out);
    return 0;
}

int Check(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    std::error_code error;
    // The error_code overload does not throw. On failure it returns the largest uintmax_t, so
    // error must be tested before size, or a missing file would be reported as too big.
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error && size > SaveSystem::kMaxFileSize) {
        err << "sidelane-author: save check: " << Quoted(file) << " is " << size
            << " bytes, more than a save file can hold (" << SaveSystem::kMaxFileSize << ")\n";
        return 1;
    }
    const std::optional<std::string> bytes = Files::ReadAll(file);
    // The outcome printed here follows from the default value of found in an empty FileContent.
    if (!bytes) return Report("check", file, {}, out, err);
    out << Quoted(file) << ": " << bytes->size() << " bytes\n";
    NrbfReader reader(*bytes);
    // Lists what the reader holds at the moment of the call. It therefore runs after Read, and in
    // the catch block it shows the records gathered before the error.
    const auto listRecords = [&] {
        for (const NrbfRecordInfo& record : reader.records())
            out << "  " << record.offset << ": " << record.summary << "\n";
    };
    NrbfStream stream;
    try {
        stream = reader.Read();
    } catch (const NrbfError& e) {
        listRecords();
        return Report("check", file, {SaveSystem::Found::Damaged, {}, e.what()}, out, err);
    }
    listRecords();
    if (stream.trailingBytes)
        out << stream.trailingBytes << " bytes after the MessageEnd record, which readers ignore\n";
    return Report("check", file, SaveSystem::FromStream(stream), out, err);
}

}  // namespace

// The size tests come first so that w[1] and w[2] exist when they are read. Extra words match no
// branch and end in the usage text.
int Save(const CommandLine& line, std::ostream& out, std::ostream& err) {
    const auto& w = line.words;
    if (w.size() == 2 && w[1] == "show") return Show(line, out, err);
    if (w.size() == 2 && w[1] == "set") return Set(line, out, err);
    if (w.size() == 3 && w[1] == "check") return Check(w[2], out, err);
    err << kUsage;
    return 2;
}

}  // namespace author
