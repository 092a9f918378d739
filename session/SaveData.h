#pragma once

#include <vector>

// The record of the save file: one pair of upgrade flags per tool index.
class SaveData {
public:
    std::vector<bool> isBought;
    std::vector<bool> isToolActive;

    SaveData() = default;
    // Both lists all false; a negative length counts as none.
    SaveData(int isBoughtLenght, int isToolActiveLength);

    // A record stored when the game had fewer tools gets false flags for the new ones, so every
    // button has its pair; flags past the length stay and are saved again.
    void ExtendTo(int length);

    bool operator==(const SaveData&) const = default;
};
