#include "session/SaveData.h"

#include <algorithm>

SaveData::SaveData(int isBoughtLenght, int isToolActiveLength)
    : isBought(static_cast<size_t>(std::max(isBoughtLenght, 0)), false),
      isToolActive(static_cast<size_t>(std::max(isToolActiveLength, 0)), false) {}
