/*
 * Tests the settings store itself: values kept by key together with their kind, defaults for what
 * is absent, deletes, the sorted listing and the store that Active returns. Tests of values alone
 * use a store in memory; those on SettingsFileTest use a file in a temporary folder, so that they
 * can close and reopen it, open it twice or make it fail. A store from Open throws when the file
 * fails it, and the failure tests check what that message names.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <tuple>

#include "platform/settings/Settings.h"
#include "tests/support/TestEngine.h"

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    TempFolder folder_;
    std::filesystem::path file_ = folder_.path() / "settings.db";
};

TEST(SettingsTest, IntsAndFloatsRoundTrip) {
    auto settings = Settings::OpenInMemory();
    const std::pair<std::string, int> ints[] = {{"zero", 0},
                                                {"Coin", 1250},
                                                {"UserID", -1},
                                                {"max", std::numeric_limits<int>::max()},
                                                {"min", std::numeric_limits<int>::min()}};
    // 0.35 has no exact binary form, and the smallest and largest floats sit at the ends of the
    // range, so a store that rounds on the way in or out fails here.
    const std::pair<std::string, float> floats[] = {{"levelOpenPercentage", 0.35f},
                                                    {"negative", -42.5f},
                                                    {"tiny", std::numeric_limits<float>::denorm_min()},
                                                    {"huge", std::numeric_limits<float>::max()},
                                                    {"infinite", std::numeric_limits<float>::infinity()}};
    for (const auto& [key, value] : ints) settings->SetInt(key, value);
    for (const auto& [key, value] : floats) settings->SetFloat(key, value);

    // The default of 7 is none of the stored values, so a lost key cannot pass for a stored zero.
    for (const auto& [key, value] : ints) EXPECT_EQ(settings->GetInt(key, 7), value) << key;
    for (const auto& [key, value] : floats) EXPECT_EQ(settings->GetFloat(key, 7), value) << key;

    settings->SetInt("Coin", 3);
    EXPECT_EQ(settings->GetInt("Coin"), 3);
}

TEST(SettingsTest, NaNIsStoredAsNaN) {
    auto settings = Settings::OpenInMemory();
    settings->SetFloat("levelOpenPercentage", std::numeric_limits<float>::quiet_NaN());
    // NaN is not equal to itself, so isnan is needed in place of a comparison. A NaN treated as
    // missing would give the default, 5.
    EXPECT_TRUE(std::isnan(settings->GetFloat("levelOpenPercentage", 5)));
    EXPECT_TRUE(settings->HasKey("levelOpenPercentage"));
}

TEST(SettingsTest, MissingKeysAndOtherKindReadAsDefault) {
    auto settings = Settings::OpenInMemory();
    EXPECT_EQ(settings->GetInt("UserID", -1), -1);
    EXPECT_EQ(settings->GetInt("Level"), 0);
    EXPECT_EQ(settings->GetFloat("levelOpenPercentage", 0.5f), 0.5f);
    EXPECT_FALSE(settings->HasKey("Level"));

    settings->SetInt("Level", 4);
    settings->SetFloat("levelOpenPercentage", 0.25f);
    // There is no conversion between kinds: Level holds the int 4, yet reading it as a float gives
    // the default 9.5 and not 4.0. The failed read leaves the key in place.
    EXPECT_EQ(settings->GetFloat("Level", 9.5f), 9.5f);
    EXPECT_EQ(settings->GetInt("levelOpenPercentage", 9), 9);
    EXPECT_TRUE(settings->HasKey("Level"));
    EXPECT_TRUE(settings->HasKey("levelOpenPercentage"));

    // Writing the other kind replaces the value and its kind.
    settings->SetFloat("Level", 1.5f);
    EXPECT_EQ(settings->GetFloat("Level"), 1.5f);
    EXPECT_EQ(settings->GetInt("Level", -3), -3);
}

TEST(SettingsTest, DeleteKeyAndDeleteAll) {
    auto settings = Settings::OpenInMemory();
    settings->SetInt("Coin", 10);
    settings->SetInt("Level", 2);
    settings->SetFloat("levelOpenPercentage", 0.5f);

    settings->DeleteKey("Coin");
    // Deleting a key that was not stored is no error and must not disturb the others.
    settings->DeleteKey("never-stored");
    EXPECT_FALSE(settings->HasKey("Coin"));
    EXPECT_EQ(settings->GetInt("Coin", 5), 5);
    EXPECT_EQ(settings->GetInt("Level"), 2);

    settings->DeleteAll();
    EXPECT_TRUE(settings->Entries().empty());
    // DeleteAll empties the store but leaves it ready for new writes.
    settings->SetInt("Level", 1);
    EXPECT_EQ(settings->GetInt("Level"), 1);
}

TEST(SettingsTest, EntriesAreSortedAndPrintedNaturally) {
    auto settings = Settings::OpenInMemory();
    settings->SetInt("themeLevelIndex", 3);
    settings->SetFloat("levelOpenPercentage", 42.5f);
    settings->SetInt("Coin", -20);
    settings->SetFloat("a", 0.1f);
    settings->SetFloat("b", 100.0f);

    const auto entries = settings->Entries();
    // An assertion that stops the test, because the loop below uses the same index on expected and
    // would run past its end if there were more entries.
    ASSERT_EQ(entries.size(), 5u);
    // Keys are ordered by character code, so the capital C of "Coin" comes before "a". Floats
    // print in their short form: 0.1 without the digits of rounding, and 100 without a decimal
    // point.
    const std::tuple<std::string, Settings::Kind, std::string> expected[] = {
        {"Coin", Settings::Kind::Int, "-20"},
        {"a", Settings::Kind::Float, "0.1"},
        {"b", Settings::Kind::Float, "100"},
        {"levelOpenPercentage", Settings::Kind::Float, "42.5"},
        {"themeLevelIndex", Settings::Kind::Int, "3"}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].key, std::get<0>(expected[i]));
        EXPECT_EQ(entries[i].kind, std::get<1>(expected[i])) << entries[i].key;
        EXPECT_EQ(entries[i].text, std::get<2>(expected[i])) << entries[i].key;
    }
}

TEST(SettingsTest, KeysAreDataNotSql) {
    auto settings = Settings::OpenInMemory();
    // Quotes, semicolons, wildcards, an empty key, letters outside ASCII and a nul must all pass
    // through as plain data. The last key needs its length, 10, or it would end at the nul.
    const std::string keys[] = {
        "x'); DROP TABLE prefs; --",   "it's \"quoted\"", "a;b;c", "%_*?", "", "Seviye ilerlemesi ğüşıöç",
        std::string("nul\0inside", 10)};
    int value = 0;
    // The keys get 1 to 7 in order, and the reading loop counts the same way, so two keys taken
    // for one would show up as a wrong number.
    for (const auto& key : keys) settings->SetInt(key, ++value);
    settings->SetInt("Coin", 99);

    value = 0;
    for (const auto& key : keys) EXPECT_EQ(settings->GetInt(key), ++value) << key;
    EXPECT_EQ(settings->GetInt("Coin"), 99);
    EXPECT_EQ(settings->Entries().size(), std::size(keys) + 1);

    // Used as a pattern, this key would match others as well. Eight entries less one leaves seven,
    // which happens to be the size of keys because Coin is still there.
    settings->DeleteKey("%_*?");
    EXPECT_TRUE(settings->HasKey("a;b;c"));
    EXPECT_EQ(settings->Entries().size(), std::size(keys));
}

TEST(SettingsTest, ActiveFallsBackToAnInMemoryStore) {
    // Clears whatever an earlier test may have installed, so that Active has to use its fallback.
    Settings::SetActive(nullptr);
    Settings::Active().SetInt("SessionCount", 2);
    EXPECT_EQ(Settings::Active().GetInt("SessionCount"), 2);

    auto installed = Settings::OpenInMemory();
    // SetActive gets a bare pointer and the test keeps ownership, so the store has to be
    // uninstalled before it goes out of scope.
    Settings::SetActive(installed.get());
    EXPECT_EQ(&Settings::Active(), installed.get());
    EXPECT_FALSE(Settings::Active().HasKey("SessionCount"));

    Settings::SetActive(nullptr);
    // The fallback is the same store as before, with its value of 2 intact, not a new one made for
    // each call.
    EXPECT_EQ(Settings::Active().GetInt("SessionCount"), 2);
    // The fallback outlives this test, so it is emptied for the tests that follow.
    Settings::Active().DeleteAll();
}

TEST_F(SettingsFileTest, ValuesSurviveReopening) {
    {
        auto settings = Settings::Open(file_);
        settings->SetInt("Level", 12);
        settings->SetFloat("levelOpenPercentage", 0.75f);
        settings->SetInt("UserID", 12345);
        // Deleted after being written, so that the reopened file shows whether deletes are stored
        // as well.
        settings->DeleteKey("UserID");
    }
    auto reopened = Settings::Open(file_);
    EXPECT_EQ(reopened->GetInt("Level"), 12);
    EXPECT_EQ(reopened->GetFloat("levelOpenPercentage"), 0.75f);
    EXPECT_FALSE(reopened->HasKey("UserID"));

    reopened->DeleteAll();
    // Closes this store first, so that the next one has nothing but the file to read from.
    reopened.reset();
    EXPECT_TRUE(Settings::Open(file_)->Entries().empty());
}

TEST_F(SettingsFileTest, WritesAreSeenAtOnceByAnotherConnection) {
    auto game = Settings::Open(file_);
    auto tool = Settings::Open(file_);
    game->SetInt("Coin", 40);
    // Both stores stay open throughout, so neither may answer from a value it read earlier.
    EXPECT_EQ(tool->GetInt("Coin"), 40);
    tool->SetInt("Coin", 41);
    EXPECT_EQ(game->GetInt("Coin"), 41);
}

TEST_F(SettingsFileTest, OpenFailuresNameTheFile) {
    std::ofstream(file_) << "this is not a database, just a text file that happens to be long enough";
    const std::filesystem::path unreachable = folder_.path() / "missing-folder" / "settings.db";
    // One path holds a file of the wrong format and the other lies in a folder that does not
    // exist. Both errors must carry the path.
    for (const auto& path : {file_, unreachable}) {
        try {
            Settings::Open(path);
            ADD_FAILURE() << "opened " << path;
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
        }
    }
}

// A full disk is simulated with a file-size limit in a child process, so the limit never touches
// the rest of the test run.
TEST_F(SettingsFileTest, DiskFullIsReportedAndLosesNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto fillUntilFull = [this] {
        auto settings = Settings::Open(file_);
        // Written before the limit is set: this is the value that must survive the failure.
        settings->SetInt("Coin", 77);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit saved = limit;
        limit.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string message;
        const std::string padding(3000, 'p');
        try {
            // 10,000 keys of over 3000 characters are far more than 64 KiB can hold, so the loop
            // is meant to end by the exception.
            for (int i = 0; i < 10000; ++i) settings->SetInt("key" + std::to_string(i) + padding, i);
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
        // The old limit comes back before the store is read and closed, so that the checks do not
        // run into it.
        setrlimit(RLIMIT_FSIZE, &saved);
        // The quote and the first letters are enough to show that the key is named, without
        // comparing 3000 characters of padding.
        const bool named =
            message.find(file_.string()) != std::string::npos && message.find("\"key") != std::string::npos;
        const bool kept = settings->GetInt("Coin") == 77;
        std::fprintf(stderr, "message: %s\n", message.c_str());
        // exit() skips the fixture's destructor in this child.
        settings.reset();
        std::filesystem::remove_all(folder_.path());
        std::exit(named && kept ? 0 : 1);
    };
    EXPECT_EXIT(fillUntilFull(), ::testing::ExitedWithCode(0), "message: .*cannot write key");
}

}  // namespace
