/*
 * Builds a playable level from JSON files in a temporary folder and loads it into the test engine.
 * The constructor registers the types, points the resource roots and writes the Start and End
 * sections and the shell. Section and Shell write further files, and Load then writes a bonus copy
 * and a scene that ties them to the game's managers. Extra objects must be added before Load,
 * because it ends by loading the scene.
 */
#include "tests/support/LevelFixture.h"

#include "platform/device/Haptics.h"
#include "platform/io/Files.h"
#include "platform/resources/Resources.h"
#include "racers/PlayerBehaviour.h"
#include "session/GameManager.h"

namespace {
nlohmann::json Vec(const glm::vec3& v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}
}  // namespace

LevelFixture::LevelFixture() {
    RegisterGameTypesOnce();
    // The test's sections live in a folder of their own, so the game's never shadow them.
    Resources::SetRoot(GameResourceRoot());
    Resources::SetExtraRoots({data.path(), TestResourceRoot()});
    Haptics::SetEnabled(true);
    // This flag is static, so a value from an earlier test in the same program would carry over.
    GameManager::CanPlay = false;
    Section(SectionShape("Start").Exit({0, 0, 6}));
    Section(SectionShape("End").Exit({0, 0, 8}));
    Shell();
}

void LevelFixture::Section(const SectionShape& shape) {
    nlohmann::json section = {{"name", shape.name}, {"scale", Vec(shape.scale)}};
    // Built in every case but attached only when shape.tools has a value. An empty list still
    // gives the section a PlatformScript, unlike no list at all.
    nlohmann::json platform = {
        {"type", "PlatformScript"},
        {"fields", {{"toolIndicesInPlatform", shape.tools.value_or(std::vector<int>{})}}}};
    // Exit has to stay child 0 and Entry child 1, so the decor child is appended after them.
    nlohmann::json children = nlohmann::json::array(
        {{{"name", "Exit"}, {"position", Vec(shape.exit)}, {"rotation", Vec(shape.exitEuler)}},
         {{"name", "Entry"}, {"position", Vec(shape.entry)}}});
    if (shape.tools && shape.platformOnChild)
        children.push_back({{"name", "Decor"}, {"components", nlohmann::json::array({platform})}});
    else if (shape.tools)
        section["components"] = nlohmann::json::array({platform});
    section["children"] = children;
    data.Write("TestSections/" + shape.name + ".json", section.dump(2));
}

void LevelFixture::Shell(const std::string& name) {
    // The LevelScript field names the road by the child's id, so the two "road" strings must
    // change together.
    nlohmann::json shell = {
        {"name", name},
        {"components",
         {{{"type", "LevelScript"},
           {"fields", {{"_levelRoadParent", {{"ref", "road"}}}, {"_levelIsDone", false}}}}}},
        {"children", {{{"id", "road"}, {"name", "Road"}}}}};
    data.Write("Levels/" + name + ".json", shell.dump(2));
}

void LevelFixture::Load(const nlohmann::json& managerFields, const nlohmann::json& holderFields,
                        bool withThemeChanger) {
    nlohmann::json manager = {{"_levelNames", {"TestLevel"}},
                              {"_bonusLevelNames", {"TestLevel"}},
                              {"playerPrefab", "Racers/Player"},
                              {"enemyPrefab", "Racers/Bot"},
                              {"playerCount", 2},
                              // The lanes as the level instance lays them out by default, whatever
                              // the game's own managers choose.
                              {"playerCountFromLevel", nlohmann::json::array()},
                              {"playerLane", 0},
                              {"offsetBetweenLanes", -5}};
    // update replaces whole top-level keys: {"playerCount": 3} leaves the other defaults alone,
    // while a given "_levelNames" list replaces the default list instead of extending it.
    // managerFields must be an object, as update throws on null.
    manager.update(managerFields);
    // The bonus list names the same level, so the shell is copied to the Bonus folder; if it
    // cannot be read, an empty object is written instead.
    data.Write("Bonus/TestLevel.json", Files::ReadAll(data / "Levels/TestLevel.json").value_or("{}"));
    nlohmann::json track = {{"name", "Track"},
                            {"components",
                             {{{"type", "ProceduralPool"},
                               {"fields", {{"Start", "TestSections/Start"}, {"End", "TestSections/End"}}}}}}};
    // An empty object still adds the holder, just with no fields given.
    if (!holderFields.is_null())
        track["components"].push_back({{"type", "LevelMatrixHolder"}, {"fields", holderFields}});
    if (withThemeChanger) track["components"].push_back({{"type", "ThemeChanger"}});
    nlohmann::json scene = {{"objects",
                             {{{"template", "Session/Managers"},
                               {"id", "managers"},
                               {"overrides", {{{"component", "LevelManager"}, {"fields", manager}}}}},
                              {{"template", "UI/Hud"}, {"id", "hud"}},
                              {{"name", "EndPrefab"}, {"id", "endPrefab"}},
                              track}}};
    // The list is kept after loading, so a second Load puts the same objects in its scene again.
    for (const nlohmann::json& object : extraObjects_) scene["objects"].push_back(object);
    data.Write("Scenes/LevelTest.json", scene.dump(2));
    engine().LoadScene("Scenes/LevelTest");
}

void LevelFixture::LoadLevel(const std::vector<std::string>& sections, int playerCount, int playerLane) {
    nlohmann::json level = nlohmann::json::object();
    // Sections {"A", "B"} become "prefabObj0": "TestSections/A" and "prefabObj1":
    // "TestSections/B", so the key's number carries the order.
    for (size_t i = 0; i < sections.size(); ++i)
        level["prefabObj" + std::to_string(i)] = "TestSections/" + sections[i];
    Load({{"playerCount", playerCount}, {"playerLane", playerLane}}, {{"levels", {level}}});
}

// A road's children can also be characters, or objects marked for destruction but not yet gone.
// Both are skipped, and the rest keep their child order.
std::vector<GameObject*> LevelFixture::Sections(GameObject& road) {
    std::vector<GameObject*> sections;
    for (size_t i = 0; i < road.childCount(); ++i)
        if (!road.child(i)->destroyPending() &&
            !road.child(i)->GetComponentInChildren<CharacterBehaviour>(true))
            sections.push_back(road.child(i));
    return sections;
}

bool LevelFixture::AnyError() const {
    return !Errors().empty();
}

std::string LevelFixture::Errors() const {
    std::string errors;
    // The cast is needed because log() is not const; the lines are only read. rfind from position
    // 0 matches just at the start, so "error: " later in a line does not count.
    for (const std::string& line : const_cast<LevelFixture*>(this)->log().lines())
        if (line.rfind("error: ", 0) == 0) errors += line + "\n";
    return errors;
}
