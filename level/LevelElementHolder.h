/*
 * Holds one matrix row as seven named cells, plus a separate list of entries. Cells gives loops a
 * left-to-right view of the named cells, and the colour getters share one rule for empty cells.
 * Setting a cell does not update the list. Ownership is shared, so one asset may stand in several
 * cells.
 */
#pragma once

#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "level/ILevelGeneratorEntry.h"
#include "level/LevelAssets.h"

// One row of the level matrix: seven cells, left to right, each a generator asset or empty.
struct LevelElementHolder {
    std::vector<std::shared_ptr<ILevelGeneratorEntry>> entries;  // the filled cells, rebuilt by the build
    std::shared_ptr<ILevelGeneratorEntry> element0;
    std::shared_ptr<ILevelGeneratorEntry> element1;
    std::shared_ptr<ILevelGeneratorEntry> element2;
    std::shared_ptr<ILevelGeneratorEntry> element3;
    std::shared_ptr<ILevelGeneratorEntry> element4;
    std::shared_ptr<ILevelGeneratorEntry> element5;
    std::shared_ptr<ILevelGeneratorEntry> element6;

    glm::vec4 GetColor0() const { return ColorOf(element0); }
    glm::vec4 GetColor1() const { return ColorOf(element1); }
    glm::vec4 GetColor2() const { return ColorOf(element2); }
    glm::vec4 GetColor3() const { return ColorOf(element3); }
    glm::vec4 GetColor4() const { return ColorOf(element4); }
    glm::vec4 GetColor5() const { return ColorOf(element5); }
    glm::vec4 GetColor6() const { return ColorOf(element6); }
    void ClearIndices();

    // Returns the addresses of the members, so the result is valid only while this holder stays
    // alive and in place. The pointers are never null, but the cells they point to may be.
    std::array<const std::shared_ptr<ILevelGeneratorEntry>*, 7> Cells() const {
        return {&element0, &element1, &element2, &element3, &element4, &element5, &element6};
    }

    void Fields(FieldVisitor& visit) {
        visit("entries", entries);
        visit("element0", element0);
        visit("element1", element1);
        visit("element2", element2);
        visit("element3", element3);
        visit("element4", element4);
        visit("element5", element5);
        visit("element6", element6);
    }

private:
    static glm::vec4 ColorOf(const std::shared_ptr<ILevelGeneratorEntry>& cell) {
        // An empty cell has no asset to ask, so it takes the matrix grey.
        return cell ? cell->GetColor() : kMatrixGrey;
    }
};
