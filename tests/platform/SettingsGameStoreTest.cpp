/*
 * Tests how the settings store behaves when the game opens it and its file is locked, damaged,
 * unreachable or out of disk space: play goes on, values stay readable, and the trouble is logged
 * once. OpenForGame gives the store under test, while a second store from Open on the same path
 * holds the write lock or reads back what reached the file. A refused value waits in memory until
 * RetryPending writes it, or goes into a kept file that the next OpenForGame takes in.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "platform/io/Files.h"
#include "platform/settings/Settings.h"
#include "tests/support/TestEngine.h"

namespace {

// Read in binary so that damaged files compare byte for byte. A file that cannot be opened gives
// an empty string, which then differs from the expected content.
std::string Content(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class GameStoreTest : public ::testing::Test {
protected:
    TempFolder folder_;
    // Members are built in the order they are declared, so folder_ has to stay above file_.
    std::filesystem::path file_ = folder_.path() / "settings.db";
    LogCapture log_;
};

// Another program (here a second connection, as the author tool would be) holds the write lock
// for as long as its batch lives.
TEST_F(GameStoreTest, LockedFileKeepsWritesInMemoryLogsOnceAndWritesThemWhenReleased) {
    // This store is a temporary that closes at the end of the statement, so 41 is in the file
    // before the lock is taken.
    Settings::Open(file_)->SetInt("Level", 41);
    auto game = Settings::OpenForGame(file_);
    auto tool = Settings::Open(file_);
    // Held by pointer so that the test can end the batch, and with it the lock, at a chosen
    // moment.
    auto lock = std::make_unique<Settings::Batch>(tool->Begin());

    game->SetInt("Level", 42);
    {
        Settings::Batch wallet = game->Begin();
        wallet.SetInt("Coin", 2147483647);
        wallet.SetInt("totalCollectedCoinCount", 90);
        wallet.Commit();
    }
    game->SetFloat("levelOpenPercentage", 0.5f);
    game->DeleteKey("UserID");
    EXPECT_EQ(game->GetInt("Level"), 42) << "reads see the values kept in memory";
    EXPECT_EQ(game->GetInt("Coin"), 2147483647);
    EXPECT_EQ(game->GetFloat("levelOpenPercentage"), 0.5f);
    // The five are Level, the two keys of the batch, levelOpenPercentage, and UserID. A delete
    // waits like a write, even for a key that was not stored.
    EXPECT_EQ(game->PendingCount(), 5u);
    EXPECT_EQ(log_.Count("cannot write key \"Level\": the file is locked by another program"), 1);
    EXPECT_EQ(log_.Count("error: "), 1) << "one line for the whole time the file refuses";

    // The first retry only starts the count; attempts follow every kRetrySeconds.
    game->RetryPending(10.0);
    // The time is passed in as a number, so the test does not sleep. This call comes 0.1 seconds
    // before the retry is due.
    game->RetryPending(10.0 + Settings::kRetrySeconds - 0.1);
    EXPECT_EQ(game->PendingCount(), 5u);
    // The batch ends without Commit, which frees the lock. That alone moves no value: the file
    // still holds 41 until the next retry that is due.
    lock.reset();
    EXPECT_EQ(tool->GetInt("Level"), 41) << "nothing reached the file yet";
    game->RetryPending(10.0 + Settings::kRetrySeconds);
    EXPECT_EQ(game->PendingCount(), 0u);
    EXPECT_EQ(tool->GetInt("Level"), 42);
    EXPECT_EQ(tool->GetInt("Coin"), 2147483647);
    EXPECT_EQ(tool->GetInt("totalCollectedCoinCount"), 90);
    EXPECT_EQ(tool->GetFloat("levelOpenPercentage"), 0.5f);
    EXPECT_EQ(log_.Count("the values kept in memory are written"), 1);
    EXPECT_EQ(log_.Count("error: "), 1);

    game->SetInt("Level", 43);
    EXPECT_EQ(tool->GetInt("Level"), 43) << "a store that accepts writes gets them at once";
}

TEST_F(GameStoreTest, BatchLandsWholeOrNotAtAll) {
    auto game = Settings::OpenForGame(file_);
    {
        Settings::Batch abandoned = game->Begin();
        // No Commit follows, so the closing brace drops the value.
        abandoned.SetInt("Coin", 5);
    }
    EXPECT_FALSE(game->HasKey("Coin"));

    // A tool's batch is a real transaction: nothing is visible to others before Commit.
    auto tool = Settings::Open(file_);
    {
        Settings::Batch batch = tool->Begin();
        batch.SetInt("Coin", 7);
        batch.SetInt("totalCollectedCoinCount", 7);
        // The other store reads the file through its own connection and must not see a half-made
        // batch.
        EXPECT_FALSE(game->HasKey("Coin"));
    }
    EXPECT_FALSE(tool->HasKey("Coin")) << "rolled back";
    Settings::Batch batch = tool->Begin();
    batch.SetInt("Coin", 8);
    batch.Commit();
    EXPECT_EQ(game->GetInt("Coin"), 8);
    // Committing twice is a mistake in the caller, so it throws logic_error and not the
    // runtime_error used for file trouble.
    EXPECT_THROW(batch.Commit(), std::logic_error);
}

// A file still locked at shutdown: its values wait beside it for the next start.
TEST_F(GameStoreTest, ValuesStillRefusedAtShutdownAreWrittenAtTheNextStart) {
    auto tool = Settings::Open(file_);
    {
        auto game = Settings::OpenForGame(file_);
        Settings::Batch lock = tool->Begin();
        // The length is given because a string made from the bare literal would stop at the nul:
        // 19 characters come before it, then the nul itself and "end" make 23. The tab, line break
        // and percent sign must come back unchanged too.
        const std::string oddKey = std::string("tab\tnew\nline%25 nul\0end", 23);
        game->SetInt("Level", 9);
        game->SetInt(oddKey, -3);
        game->SetFloat("levelOpenPercentage", std::numeric_limits<float>::quiet_NaN());
        // The smallest positive float turns into zero or another value if the kept file rounds it.
        game->SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        // The lock is still held, so Flush reports failure, but by then the kept file must exist.
        EXPECT_FALSE(game->Flush(0));
        EXPECT_TRUE(log_.Contains("\"Level\", \"levelOpenPercentage\""));
        EXPECT_TRUE(log_.Contains("are kept in \"" + Settings::KeptFile(file_).string() + "\""));
        ASSERT_TRUE(Files::Exists(Settings::KeptFile(file_)));
        game.reset();  // does not wait for the lock again
    }
    EXPECT_FALSE(tool->HasKey("Level"));

    auto next = Settings::OpenForGame(file_);
    // Opening has already written the kept values and removed the kept file, so a later start
    // cannot apply them again over newer ones.
    EXPECT_EQ(next->PendingCount(), 0u);
    EXPECT_FALSE(Files::Exists(Settings::KeptFile(file_)));
    EXPECT_EQ(tool->GetInt("Level"), 9);
    EXPECT_EQ(tool->GetInt(std::string("tab\tnew\nline%25 nul\0end", 23)), -3);
    EXPECT_TRUE(std::isnan(tool->GetFloat("levelOpenPercentage")));
    EXPECT_EQ(tool->GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
}

// Each kind of damage, made from a healthy file by a function of its path.
struct Damage {
    const char* kind;
    std::function<void(const std::filesystem::path&)> make;
    // Has to appear both in the exception from Open and in the line the replacing openers log.
    const char* message;
};

const Damage kDamages[] = {
    {"not a database",
     [](const std::filesystem::path& file) {
         // The stream is a temporary, so the file is closed before anything opens it.
         std::ofstream(file) << "Level=12\nCoin=300\n" << std::string(600, '#');
     },
     "file is not a database"},
    {"corrupt page",
     [](const std::filesystem::path& file) {
         {
             auto settings = Settings::Open(file);
             Settings::Batch batch = settings->Begin();
             // The keys come to more than 20,000 bytes, so the file reaches past the block
             // overwritten below, bytes 8192 to 12287. The inner scope closes the store first.
             for (int i = 0; i < 200; ++i) batch.SetInt("key" + std::to_string(i) + std::string(100, 'p'), i);
             batch.Commit();
         }
         // Opening for both input and output keeps the old content; output alone would empty the
         // file.
         std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
         bytes.seekp(2 * 4096);
         const std::string garbage(4096, '\xff');
         bytes.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
     },
     "the file is corrupt"},
    {"prefs table without its primary key",
     [](const std::filesystem::path& file) {
         std::filesystem::copy_file(SIDELANE_SOURCE_DIR "/tests/data/stores/prefs-without-primary-key.db",
                                    file);
     },
     "its prefs table is not (key TEXT PRIMARY KEY"},
};

TEST_F(GameStoreTest, DamagedFilesAreRenamedAsideAndAFreshStoreTakesTheirPlace) {
    const std::function<std::unique_ptr<Settings>(const std::filesystem::path&)> openers[] = {
        [](const std::filesystem::path& file) { return Settings::OpenForGame(file); },
        [](const std::filesystem::path& file) { return Settings::OpenOrReplace(file); }};
    for (const Damage& damage : kDamages) {
        for (const auto& open : openers) {
            SCOPED_TRACE(damage.kind);
            TempFolder folder;
            const std::filesystem::path file = folder / "settings.db";
            damage.make(file);
            const std::string original = Content(file);
            try {
                // Open must throw and leave the file where it is, since the opener below needs to
                // find the same damage.
                Settings::Open(file);
                ADD_FAILURE() << "the tools' Open accepted a damaged file";
            } catch (const std::runtime_error& error) {
                EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
                EXPECT_NE(std::string(error.what()).find(damage.message), std::string::npos) << error.what();
            }
            // log_ is shared by all rounds of both loops, so it is emptied to count this opener's
            // lines alone.
            log_.Clear();
            {
                auto store = open(file);
                store->SetInt("Level", 1);
                // Level is written twice because a table without a primary key could hold two rows
                // for it. The single entry checked below rules that out.
                store->SetInt("Level", 2);
            }
            const std::filesystem::path aside = folder / "settings.db.damaged";
            EXPECT_EQ(Content(aside), original) << "the damaged file is kept as it was";
            EXPECT_EQ(log_.Count("error: "), 1);
            EXPECT_TRUE(log_.Contains(damage.message));
            EXPECT_TRUE(log_.Contains("renamed aside to \"" + aside.string() + "\""));
            auto reopened = Settings::Open(file);
            EXPECT_EQ(reopened->GetInt("Level"), 2) << "one row per key: the last write is what comes back";
            EXPECT_EQ(reopened->Entries().size(), 1u);
            reopened.reset();

            // A second damaged file never replaces the first one set aside.
            std::filesystem::remove(file);
            // The fresh store was removed first because copy_file throws when its target exists.
            // The damage must come out the same each time, as both files set aside are compared
            // with the first content.
            damage.make(file);
            open(file);
            EXPECT_EQ(Content(aside), original);
            EXPECT_EQ(Content(folder / "settings.db.damaged-2"), original);
        }
    }
}

TEST_F(GameStoreTest, FileThatCannotBeOpenedLeavesTheGameAStoreInMemory) {
    std::vector<Settings::Notice> notices;
    // The parent folder is missing, so no file can be made. With a list passed in, the notice goes
    // there and not to the log.
    auto game = Settings::OpenForGame(folder_ / "no-such-folder" / "settings.db", &notices);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].level, LogLevel::Error);
    EXPECT_NE(notices[0].text.find("no-such-folder/settings.db"), std::string::npos) << notices[0].text;
    EXPECT_NE(notices[0].text.find("in memory only"), std::string::npos) << notices[0].text;
    EXPECT_TRUE(log_.lines().empty()) << "notices wait for the caller";
    game->SetInt("Coin", 3);
    EXPECT_EQ(game->GetInt("Coin"), 3);
}

// A full disk is simulated with a file-size limit in a child process, so the limit never touches
// the rest of the test run.
TEST_F(GameStoreTest, FullDiskIsNamedOnceAndTheGameGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in the child, where a failed expectation would not reach the parent, so the result
    // travels as exit code and stderr text.
    const auto fillUntilFull = [this] {
        auto settings = Settings::OpenForGame(file_);
        // By default this signal ends the process when a write passes the limit. Once it is
        // ignored, the write fails with an error the store can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // The limit is 65,536 bytes, while 200 keys of over 3000 characters need more than
        // 600,000, so the loop is sure to hit it.
        limit.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string padding(3000, 'p');
        for (int i = 0; i < 200; ++i) settings->SetInt("key" + std::to_string(i) + padding, i);
        settings->SetInt("Coin", 77);
        // Coin is set after the limit was hit, so its value has to come from memory, with keys
        // still pending.
        const bool kept = settings->GetInt("Coin") == 77 && settings->PendingCount() > 0;
        const bool once =
            log_.Count("the disk refused the write; it may be full") == 1 && log_.Count("error: ") == 1;
        // The key is long: only the reason is shown.
        const std::string line = log_.lines().empty() ? "" : log_.lines()[0];
        // Finds the quote that closes the key and the colon after it, so that the padding is cut
        // away.
        const std::size_t reason = line.find("\": ");
        std::fprintf(stderr, "cannot write key ...%s\n",
                     (reason == std::string::npos ? line : line.substr(reason)).c_str());
        std::exit(kept && once ? 0 : 1);
    };
    EXPECT_EXIT(fillUntilFull(), ::testing::ExitedWithCode(0),
                "cannot write key .*: the disk refused the write; it may be full");
}

}  // namespace
