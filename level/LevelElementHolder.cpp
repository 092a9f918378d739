/*
 * Passes ClearIndex on to each filled cell of a row, skipping empty ones.
 */
#include "level/LevelElementHolder.h"

void LevelElementHolder::ClearIndices() {
    for (const std::shared_ptr<ILevelGeneratorEntry>* cell : Cells())
        if (*cell) (*cell)->ClearIndex();
}
