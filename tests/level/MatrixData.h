/*
 * Writes the small resource folder that the matrix command tests start from. The files refer to
 * one another by path without an extension, and units and modules name each other, so renaming one
 * means changing every reference to it. Some tests also replace literal pieces of the track's
 * text, which makes its spacing part of the contract.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/TestEngine.h"

// A small resource folder with sections, a level matrix and the scene data holding it:
// units U1 (S1, S2) and U2 (S3, S4 fixed), their modules M1 (levels 0..10) and M2 (levels 2..3),
// and a pattern P of both.
inline void WriteMatrixData(const TempFolder& folder) {
    for (const char* name : {"S1", "S2", "S3", "S4"})
        folder.Write(
            std::string("Sections/") + name + ".json",
            nlohmann::json{{"name", name},
                           {"children", {{{"name", "Exit"}, {"position", {0, 0, 10}}}, {{"name", "Entry"}}}}}
                .dump(2));
    // U1 spells out its draw state, index 0 and no previous object, while U2 leaves both fields
    // out, so the two forms are both read.
    folder.Write("Matrix/Units/U1.json",
                 R"({"type": "LevelUnit", "unitPrefabs": [{"isRandomizable": true, "prefab": "Sections/S1"},
        {"isRandomizable": true, "prefab": "Sections/S2"}], "levelModule": "Matrix/Modules/M1", "index": 0, "beforeGameObject": null})");
    folder.Write("Matrix/Units/U2.json",
                 R"({"type": "LevelUnit", "unitPrefabs": [{"isRandomizable": true, "prefab": "Sections/S3"},
        {"isRandomizable": false, "prefab": "Sections/S4"}], "levelModule": "Matrix/Modules/M2"})");
    folder.Write("Matrix/Modules/M1.json",
                 R"({"type": "LevelModule", "multiplier": 1, "levelUnit": "Matrix/Units/U1",
        "moduleSpawnableIntervals": [[0, 10]], "moduleColorOnMatrix": [1, 0, 0, 1]})");
    // For level indices 0 and 1 the pattern can only pick M1, because this interval starts at 2.
    folder.Write("Matrix/Modules/M2.json",
                 R"({"type": "LevelModule", "multiplier": 1, "levelUnit": "Matrix/Units/U2",
        "moduleSpawnableIntervals": [[2, 3]], "moduleColorOnMatrix": [0, 0, 1, 1]})");
    folder.Write("Matrix/Patterns/P.json",
                 R"({"type": "PatternType", "levelModules": ["Matrix/Modules/M1", "Matrix/Modules/M2"]})");
    // The scene only refers to the track as a template, so the level list is stored in
    // Session/Track.json. The second object lets a test see that the scene was left alone.
    folder.Write("Scenes/Main.json",
                 R"({"objects": [{"template": "Session/Track", "id": "track"}, {"name": "Other"}]})");
    // The holder must stay the second component, where the tests look it up. Each row's first
    // filled cell can give a section, so a build of the unchanged data drops no row.
    folder.Write("Session/Track.json", R"({"name": "Track", "components": [
        {"type": "LevelMatrixManager", "fields": {"holders": [
            {"element0": "Matrix/Units/U1", "element1": "Matrix/Patterns/P", "element3": "Matrix/Modules/M2"},
            {"element0": "Matrix/Patterns/P", "element1": "Matrix/Units/U1"},
            {"element0": "Matrix/Units/U2", "element2": "Matrix/Patterns/P"},
            {"element1": "Matrix/Units/U1", "element2": "Matrix/Units/U2"}]}},
        {"type": "LevelMatrixHolder", "fields": {"levels": [{"prefabObj0": "Sections/S4"}], "levelsToKeep": [[0, 0]],
            "randomLevelIntervals": [[0, 1]]}}]})");
}
