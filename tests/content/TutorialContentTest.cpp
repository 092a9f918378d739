/*
 * Reads each level's sections from their JSON prefabs and replays the levels in order, carrying
 * the set of tools met so far from one to the next. A tool that is new to that set must have its
 * tutorial in the section just before. At the end, the levels at which tools were taught are
 * compared with a fixed table, so a change to the level list can require a change here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/ToolIndex.h"
#include "core/ToolType.h"
#include "platform/resources/Resources.h"

// The tutorials of the level list that the matrix build wrote: the level that first calls for a
// tool teaches it, just before the first section that needs it, with the level's own tools on the
// buttons; no later level teaches anything.

namespace {

struct Taught {
    int tool = -1;             // tool index
    std::vector<int> buttons;  // the volume's toolsList
};

// The tutorial volumes of a section, and the tools it calls for.
struct SectionContent {
    std::vector<Taught> tutorials;
    std::vector<int> tools;
};

// The tools come from the section's own PlatformScript component, the tutorials from components of
// its direct children; deeper descendants are not searched. A missing "components" or "children"
// key counts as an empty list.
SectionContent Read(const std::string& path) {
    nlohmann::json section = Resources::LoadJson(path);
    SectionContent content;
    for (const nlohmann::json& c : section.value("components", nlohmann::json::array()))
        if (c["type"] == "PlatformScript")
            content.tools = c["fields"]["toolIndicesInPlatform"].get<std::vector<int>>();
    const std::vector<std::string> names = EnumNames<ToolType>::Get();
    for (const nlohmann::json& child : section.value("children", nlohmann::json::array()))
        for (const nlohmann::json& c : child.value("components", nlohmann::json::array())) {
            if (c["type"] != "Tutorial") continue;
            auto name = std::find(names.begin(), names.end(), c["fields"]["tutorial"].get<std::string>());
            EXPECT_NE(name, names.end()) << path << ": " << c["fields"]["tutorial"];
            Taught t;
            // The position in the name list is used as the enum value, which holds only while the
            // names are listed in value order from 0.
            t.tool = ToolIndex::Of(static_cast<ToolType>(name - names.begin()));
            t.buttons = c["fields"]["toolsList"].get<std::vector<int>>();
            content.tutorials.push_back(t);
        }
    return content;
}

TEST(TutorialContentTest, TheLevelThatFirstCallsForAToolTeachesItRightBeforeItsFirstObstacle) {
    Resources::SetRoot(SIDELANE_SOURCE_DIR "/Resources");
    nlohmann::json track = Resources::LoadJson("Session/Track");
    nlohmann::json holder;
    for (const nlohmann::json& c : track["components"])
        if (c["type"] == "LevelMatrixHolder") holder = c["fields"];
    const nlohmann::json& levels = holder["levels"];
    ASSERT_FALSE(levels.empty());

    // The shoes count as known from the start, so no level is expected to teach them.
    std::set<int> known = {ToolIndex::Shoes};
    std::map<int, size_t> taughtAt;
    for (size_t n = 0; n < levels.size(); ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        std::vector<SectionContent> sections;
        std::set<int> levelTools;
        // All slots are read before anything is checked, because the button comparison needs the
        // tools of the whole level. Null slots are dropped, so sections[i - 1] below is the
        // previous filled slot, not necessarily the previous slot number.
        for (int slot = 0; slot < 7; ++slot) {
            const nlohmann::json& prefab = levels[n]["prefabObj" + std::to_string(slot)];
            if (prefab.is_null()) continue;
            sections.push_back(Read(prefab.get<std::string>()));
            levelTools.insert(sections.back().tools.begin(), sections.back().tools.end());
        }
        // The first section of each tool not met before must follow that tool's tutorial.
        std::set<int> expected;
        for (size_t i = 0; i < sections.size(); ++i)
            for (int tool : sections[i].tools) {
                // A tool is looked at only in the first section that calls for it. As that
                // section's predecessor must hold exactly one tutorial, a section can bring in
                // just one new tool.
                if (known.count(tool)) continue;
                expected.insert(tool);
                known.insert(tool);
                // Has to stop the test here: with i = 0 the index i - 1 below would wrap around.
                ASSERT_GT(i, 0u) << "the level opens with the " << ToolIndex::Name(tool);
                const std::vector<Taught>& before = sections[i - 1].tutorials;
                ASSERT_EQ(before.size(), 1u) << "no tutorial before the first " << ToolIndex::Name(tool);
                EXPECT_EQ(before[0].tool, tool);
                // The set yields its tools in ascending order without repeats, so toolsList must
                // be written that way: sections calling for {3, 1} and {3} need the buttons {1,
                // 3}.
                EXPECT_EQ(before[0].buttons, std::vector<int>(levelTools.begin(), levelTools.end()))
                    << "the tutorial would change the level's buttons";
            }
        std::set<int> taught;
        for (const SectionContent& s : sections)
            for (const Taught& t : s.tutorials) taught.insert(t.tool);
        EXPECT_EQ(taught, expected) << "a tutorial for a tool met before, or for none";
        for (int tool : taught) taughtAt[tool] = n;
    }
    // Level numbers count from 0. Levels missing from the table, such as 2 and 4, teach nothing.
    EXPECT_EQ(
        taughtAt,
        (std::map<int, size_t>{
            {ToolIndex::Axe, 0}, {ToolIndex::Hammer, 1}, {ToolIndex::Pickaxe, 3}, {ToolIndex::Oar, 5}}));
}

}  // namespace
