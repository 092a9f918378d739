/*
 * Keeps the upgrade flags in a file as a .NET binary record. Saving runs from SavePlayer through
 * Encode into an atomic write; loading runs from ReadFile through Decode and FromStream, which
 * sort the outcome into a record, another class or damage. LoadSaveData gives its caller flags
 * only for a record, and of the other outcomes only damage has the file moved aside.
 */
#include "session/SaveSystem.h"

#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"
#include "platform/io/DataFolder.h"
#include "platform/io/Files.h"
#include "platform/io/NrbfReader.h"
#include "platform/io/NrbfWriter.h"

namespace {

// The ids the .NET serializer gives such a record: the root 1, its library 2, the arrays 3 and 4.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kIsBoughtId = 3;
constexpr std::int32_t kIsToolActiveId = 4;

SaveSystem::FileContent Damaged(std::string problem) {
    return {SaveSystem::Found::Damaged, {}, std::move(problem)};
}

std::string Quoted(const std::filesystem::path& path) {
    return "\"" + path.string() + "\"";
}

// One member's flags; a null array reads as no flags. Returns the problem, or "" when it reads.
std::string ReadFlags(const NrbfStream& stream, const NrbfObject& root, const char* member,
                      std::vector<bool>& flags) {
    const std::string name = std::string(SaveSystem::kClassName) + "." + member;
    const NrbfValue* value = root.Member(member);
    if (!value) return "SaveData has no member " + std::string(member);
    if (value->kind == NrbfValue::Kind::Null) return "";
    if (value->kind == NrbfValue::Kind::Primitive)
        return name + " is not a Boolean array (found a single " + NrbfPrimitiveName(value->primitive.type) +
               ")";
    const NrbfObject& array = *stream.Find(value->reference);
    if (array.kind != NrbfObject::Kind::PrimitiveArray || array.elementType != NrbfPrimitiveType::Boolean)
        return name + " is not a Boolean array (found " + array.Describe() + ")";
    if (array.lengths.size() != 1)
        return name + " has " + std::to_string(array.lengths.size()) + " dimensions, not one";
    // std::get<bool> throws on a value of another type, hence the element type test above. The
    // flags are appended, so the caller has to pass an empty list.
    for (const NrbfPrimitive& flag : array.primitives) flags.push_back(std::get<bool>(flag.value));
    return "";
}

// Out of the way of the blank record the caller saves next ("Dataa.vesk.damaged", "-2" ...).
void KeepAside(const std::filesystem::path& file, const std::string& problem) {
    try {
        const std::filesystem::path aside = Files::RenameAside(file);
        Log::Error("save file " + Quoted(file) + " cannot be read (" + problem + "); kept as " +
                   Quoted(aside) + ", the upgrades start blank");
    } catch (const std::exception& e) {
        Log::Error("save file " + Quoted(file) + " cannot be read (" + problem +
                   ") and cannot be moved aside: " + e.what());
    }
}

}  // namespace

void SaveSystem::SavePlayer(const SaveData& saveData) {
    try {
        WriteFile(FilePath(), saveData);
    } catch (const std::exception& e) {
        // A failed save ends in the log; the caller gets no other sign of it.
        Log::Error(std::string("cannot save the upgrades: ") + e.what());
    }
}

std::optional<SaveData> SaveSystem::LoadSaveData() {
    std::filesystem::path file;
    try {
        file = FilePath();
    } catch (const std::exception& e) {
        Log::Error(std::string("cannot load the upgrades: ") + e.what());
        return std::nullopt;
    }
    // Stands outside the try because ReadFile reports file problems in its result, as Damaged with
    // a text.
    FileContent content = ReadFile(file);
    switch (content.found) {
        case Found::Record:
            return std::move(content.data);
        case Found::Absent:
            return std::nullopt;
        case Found::OtherClass:
            Log::Warning("save file " + Quoted(file) + " holds no SaveData (its root object is " +
                         content.problem + "); the upgrades start blank");
            return std::nullopt;
        case Found::Damaged:
            KeepAside(file, content.problem);
            return std::nullopt;
    }
    return std::nullopt;
}

std::filesystem::path SaveSystem::FilePath() {
    return DataFolder::Current() / kFileName;
}

SaveSystem::FileContent SaveSystem::ReadFile(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    // This test comes before the error test because status() can set the error code for a missing
    // file too, and a first start without a save must not be taken for damage.
    if (status.type() == std::filesystem::file_type::not_found) return {};
    if (error) return Damaged("cannot be looked at: " + error.message());
    if (std::filesystem::is_directory(status)) return Damaged("a folder stands where the file belongs");
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // The size is tested before the read so that an oversized file is never loaded into memory. If
    // the size cannot be told, the read below decides.
    if (!error && size > kMaxFileSize)
        return Damaged("the file is " + std::to_string(size) + " bytes, more than a save file can hold (" +
                       std::to_string(kMaxFileSize) + ")");
    std::optional<std::string> bytes;
    try {
        bytes = Files::ReadAll(file);
    } catch (const std::exception& e) {
        return Damaged(e.what());
    }
    if (!bytes) return {};
    return Decode(*bytes);
}

void SaveSystem::WriteFile(const std::filesystem::path& file, const SaveData& saveData) {
    Files::WriteAtomically(file, Encode(saveData));
}

std::string SaveSystem::Encode(const SaveData& saveData) {
    NrbfWriter writer;
    // The order of the calls is the layout of the stream: the class record declares its members,
    // the two references follow in the same order, and the arrays come last under the ids 3 and 4
    // that those references name. Swapping only the two MemberReference calls would swap the flag
    // lists on loading.
    writer.Header(kRootId)
        .Library(kLibraryId, kLibraryName)
        .ClassWithMembersAndTypes(kRootId, kClassName, {{"isBought"}, {"isToolActive"}}, kLibraryId)
        .MemberReference(kIsBoughtId)
        .MemberReference(kIsToolActiveId)
        .BooleanArray(kIsBoughtId, saveData.isBought)
        .BooleanArray(kIsToolActiveId, saveData.isToolActive)
        .MessageEnd();
    return writer.bytes();
}

SaveSystem::FileContent SaveSystem::Decode(std::string_view bytes) {
    try {
        NrbfReader reader(bytes);
        return FromStream(reader.Read());
    } catch (const NrbfError& e) {
        // A malformed stream arrives here as NrbfError and leaves as Damaged with the reader's
        // message.
        return Damaged(e.what());
    }
}

SaveSystem::FileContent SaveSystem::FromStream(const NrbfStream& stream) {
    const NrbfObject& root = stream.Root();
    // The class is judged before the members: a foreign root is OtherClass and its file stays in
    // place, while a SaveData root with an unfit member is Damaged and its file is set aside.
    if (root.kind != NrbfObject::Kind::Class || root.className != kClassName)
        return {Found::OtherClass, {}, root.Describe()};
    FileContent content{Found::Record, {}, ""};
    // The pairs point at the lists inside content, so ReadFlags fills the result in place. A
    // problem in either member drops both lists, as Damaged carries empty data.
    for (auto [member, flags] : {std::pair{"isBought", &content.data.isBought},
                                 std::pair{"isToolActive", &content.data.isToolActive}}) {
        std::string problem = ReadFlags(stream, root, member, *flags);
        if (!problem.empty()) return Damaged(std::move(problem));
    }
    return content;
}
