#pragma once

#include <vector>

// The save file's record: per tool index, whether its upgrade is bought and whether a level has
// made the tool available.
class SaveData {
public:
    std::vector<bool> isBought;
    std::vector<bool> isToolActive;

    SaveData() = default;
    // Both lists all false.
    SaveData(int isBoughtLenght, int isToolActiveLength);
};
