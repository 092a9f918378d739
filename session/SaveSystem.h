#pragma once

#include <optional>

#include "session/SaveData.h"

// The game's one save file, "Dataa.vesk" in the data folder.
//
// Stand-in: this writes a two-line text form ("isBought=0,1,..." and "isToolActive=...") until
// the binary encoding lands; callers and tests go through these two calls only.
class SaveSystem {
public:
    // Throws std::runtime_error naming the file when no data folder is set or it cannot be written.
    static void SavePlayer(const SaveData& saveData);
    // Absent when there is no file or it does not hold a save record.
    static std::optional<SaveData> LoadSaveData();
};
