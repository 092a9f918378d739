#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "session/SaveData.h"

struct NrbfStream;

// The game's one binary save file, "Dataa.vesk" in the data folder: a SaveData record in the
// .NET binary serialization format, so files of every version of the game stay readable.
class SaveSystem {
public:
    // Replaces the file atomically: a crash during a save leaves the old file or the new one.
    // A failed save is logged as an error; the game goes on with the record it holds.
    static void SavePlayer(const SaveData& saveData);
    // The stored record; absent when there is no file or it holds something else than a
    // SaveData. A file that cannot be decoded is moved aside and logged as an error first, so
    // the blank record the caller then saves does not overwrite it.
    static std::optional<SaveData> LoadSaveData();

    // What a file holds, told apart for the loader and the author tool.
    enum class Found { Absent, Record, OtherClass, Damaged };
    struct FileContent {
        Found found = Found::Absent;
        SaveData data;        // Record
        std::string problem;  // OtherClass: what the root is; Damaged: why it cannot be read
    };

    static std::filesystem::path FilePath();  // the data folder + "/Dataa.vesk"
    static FileContent ReadFile(const std::filesystem::path& file);
    // Throws std::runtime_error naming the file; the old file then stays as it was.
    static void WriteFile(const std::filesystem::path& file, const SaveData& saveData);

    static std::string Encode(const SaveData& saveData);
    static FileContent Decode(std::string_view bytes);  // never Absent
    static FileContent FromStream(const NrbfStream& stream);

    static constexpr const char* kFileName = "Dataa.vesk";
    static constexpr const char* kClassName = "SaveData";
    // The library our files name for the class; readers take whatever a file names.
    static constexpr const char* kLibraryName =
        "Sidelane, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    // Far more than any number of tools needs; a bigger file is damage, not a record to read.
    static constexpr std::size_t kMaxFileSize = 1 << 20;

    SaveSystem() = delete;
};
