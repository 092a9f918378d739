#pragma once

#include <optional>
#include <vector>

#include "core/Singleton.h"
#include "level/LevelElementHolder.h"
#include "level/LevelPrefabContainer.h"

// The level matrix: rows of generator cells from which the level-list build draws its levels.
class LevelMatrixManager : public Component {
public:
    static Ref<LevelMatrixManager> Instance() { return FindInstance(_instance); }

    std::vector<LevelElementHolder> holders;

    void SetLevelElementHolders();
    // One list per row with a filled cell, one element per filled cell; an element is empty when
    // its cell yields nothing.
    std::vector<std::vector<std::optional<LevelPrefabContainer>>> GetPrefabsList(int repeatTime);

    void Fields(FieldVisitor& visit) override { visit("holders", holders); }

private:
    static inline Ref<LevelMatrixManager> _instance;
};
