/*
 * Runs the author binary's lab command as a child process over levels 0 and 1, then checks the
 * text it printed and the JSON report it left in a temporary folder. The report's rows are tested
 * one level at a time, and its summary at the end is tied to the exit code of the command.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/Commands.h"
#include "tests/support/TestEngine.h"

// The level lab over the first two levels of the built list, with the real game.
namespace {

TEST(LabSessionTest, TwoLevelsPlayedInTwoGamesAtOnceGiveTheirRowsAndSummary) {
    TempFolder folder;
    std::filesystem::path json = folder / "lab.json";
    // Stderr is folded into stdout, so the progress and summary texts are found whichever stream
    // carries them.
    CommandResult lab = RunCommand(std::string(SIDELANE_AUTHOR_BINARY) +
                                   " lab --levels 0-1 --jobs 2 --json " + ShellQuote(json) + " 2>&1");
    EXPECT_NE(lab.output.find("lab: 0/12 runs, 0 s"), std::string::npos) << "two levels of six runs at most\n"
                                                                         << lab.output;
    EXPECT_NE(lab.output.find("level  tools  player"), std::string::npos) << lab.output;
    EXPECT_NE(lab.output.find("lab: the built-in player won "), std::string::npos) << lab.output;
    EXPECT_NE(lab.output.find("of wall time, 2 at a time"), std::string::npos) << lab.output;

    std::ifstream in(json);
    ASSERT_TRUE(in) << lab.output;
    nlohmann::json report = nlohmann::json::parse(in);
    const nlohmann::json& rows = report["rows"];
    // An assertion, since the loop below indexes rows 0 and 1 without a check of its own.
    ASSERT_EQ(rows.size(), 2u);
    for (int level = 0; level < 2; ++level) {
        const nlohmann::json& row = rows[static_cast<size_t>(level)];
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_EQ(row["level"], level);
        EXPECT_FALSE(row["sections"].empty());
        ASSERT_FALSE(row["tools"].empty());
        EXPECT_FALSE(row["player"].contains("problem")) << row["player"].dump();
        EXPECT_FALSE(row["bots"].empty()) << "the first levels race bots";
        // Each tool the level offers was kept by a single-tool player, and only those.
        for (int tool = 0; tool < 5; ++tool) {
            bool offered = false;
            for (const nlohmann::json& t : row["tools"]) offered = offered || t == tool;
            const char* names[] = {"shoes", "axe", "hammer", "pickaxe", "oar"};
            // A tool that is not offered must still have its key, holding null: with "tools" equal
            // to [0], only "shoes" may be non-null and the other four names must be null.
            EXPECT_EQ(!row["singleTool"][names[tool]].is_null(), offered) << names[tool];
        }
    }
    EXPECT_EQ(report["summary"]["problems"], 0);
    // The built-in player need not pass the levels here. What must hold is that the exit code is 0
    // exactly when the summary says passed.
    EXPECT_EQ(lab.exitCode == 0, report["summary"]["passed"].get<bool>()) << lab.output;
}

}  // namespace
