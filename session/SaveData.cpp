/*
 * Builds and lengthens the two flag lists, raising a negative length to 0 before the conversion to
 * size_t, which would turn -1 into a huge count.
 */
#include "session/SaveData.h"

#include <algorithm>
#include <cstddef>

namespace {
std::size_t Count(int length) {
    return static_cast<std::size_t>(std::max(length, 0));
}
}  // namespace

SaveData::SaveData(int isBoughtLenght, int isToolActiveLength)
    : isBought(Count(isBoughtLenght), false), isToolActive(Count(isToolActiveLength), false) {}

void SaveData::ExtendTo(int length) {
    if (isBought.size() < Count(length)) isBought.resize(Count(length), false);
    if (isToolActive.size() < Count(length)) isToolActive.resize(Count(length), false);
}
