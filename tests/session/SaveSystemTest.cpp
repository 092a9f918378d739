#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>

#include "platform/core/Log.h"
#include "platform/io/DataFolder.h"
#include "platform/io/Files.h"
#include "platform/io/NrbfWriter.h"
#include "session/SaveSystem.h"
#include "tests/support/TestEngine.h"

namespace {

// A data folder of its own for each test, where SavePlayer and LoadSaveData look.
class SaveSystemTest : public ::testing::Test {
protected:
    SaveSystemTest() { DataFolder::SetCurrent(folder_.path()); }
    ~SaveSystemTest() override { DataFolder::SetCurrent({}); }

    std::filesystem::path file() const { return folder_ / "Dataa.vesk"; }
    std::string Content(const std::filesystem::path& path) const { return Files::ReadAll(path).value_or(""); }

    TempFolder folder_;
    LogCapture log_;
};

SaveData Record(std::vector<bool> bought, std::vector<bool> active) {
    SaveData data;
    data.isBought = std::move(bought);
    data.isToolActive = std::move(active);
    return data;
}

std::string Fixture() {
    return Files::ReadAll(std::filesystem::path(SIDELANE_SOURCE_DIR) /
                          "tests/data/saves/dotnet-SaveData.vesk")
        .value();
}

TEST_F(SaveSystemTest, RecordsOfEveryLengthComeBackFlagForFlag) {
    for (int length : {0, 1, 5, 100}) {
        SaveData saved(length, length);
        for (int i = 0; i < length; ++i) {
            saved.isBought[i] = i % 3 == 1;
            saved.isToolActive[i] = i % 2 == 0;
        }
        saved.isToolActive.push_back(true);  // the two lists need not be as long as each other
        SaveSystem::SavePlayer(saved);
        EXPECT_EQ(SaveSystem::LoadSaveData(), saved) << "length " << length;
    }
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(SaveSystemTest, TheSecondOfTwoSavesIsAllTheFileHolds) {
    SaveSystem::SavePlayer(Record(std::vector<bool>(100, true), std::vector<bool>(100, true)));
    const SaveData second = Record({false}, {true});
    SaveSystem::SavePlayer(second);
    EXPECT_EQ(Content(file()), SaveSystem::Encode(second)) << "nothing of the longer first record is left";
    EXPECT_EQ(SaveSystem::LoadSaveData(), second);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"Dataa.vesk"}) << "no temporary file is left";
}

TEST_F(SaveSystemTest, AFreshInstallHasNoRecordAndGetsTheBlankFile) {
    EXPECT_EQ(SaveSystem::LoadSaveData(), std::nullopt);
    EXPECT_TRUE(log_.lines().empty()) << "a missing file is no error";
    SaveSystem::SavePlayer(SaveData(5, 5));
    // The blank record as the .NET serializer writes it, byte for byte.
    NrbfWriter blank;
    blank.Header(1)
        .Library(2, SaveSystem::kLibraryName)
        .ClassWithMembersAndTypes(1, "SaveData", {{"isBought"}, {"isToolActive"}}, 2)
        .MemberReference(3)
        .MemberReference(4)
        .BooleanArray(3, std::vector<bool>(5, false))
        .BooleanArray(4, std::vector<bool>(5, false))
        .MessageEnd();
    EXPECT_EQ(Content(file()), blank.bytes());
    EXPECT_EQ(SaveSystem::LoadSaveData(), SaveData(5, 5));
}

TEST_F(SaveSystemTest, AFileOfTheDotNetSerializerLoadsAndOurFilesAreWhatItWrites) {
    const std::string fixture = Fixture();
    Files::WriteAtomically(file(), fixture);
    const SaveData expected = Record({false, false, true, false, false}, {true, true, true, false, false});
    EXPECT_EQ(SaveSystem::LoadSaveData(), expected);

    // The fixture names its own library; with ours in its place it is our file.
    const std::string theirs = "GameScripts, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    const std::string ours = SaveSystem::kLibraryName;
    std::string expectedBytes = fixture;
    expectedBytes.replace(fixture.find(theirs) - 1, theirs.size() + 1, char(ours.size()) + ours);
    EXPECT_EQ(SaveSystem::Encode(expected), expectedBytes);
}

TEST_F(SaveSystemTest, ARecordOfAnotherClassLoadsAsAbsentAndStays) {
    for (const std::string& name : {std::string("Settings"), std::string("Game.SaveData")}) {
        NrbfWriter other;
        other.Header(1)
            .Library(2, "Lib")
            .ClassWithMembersAndTypes(1, name, {{"isBought"}, {"isToolActive"}}, 2)
            .MemberReference(3)
            .MemberReference(4)
            .BooleanArray(3, {true})
            .BooleanArray(4, {true})
            .MessageEnd();
        Files::WriteAtomically(file(), other.bytes());
        EXPECT_EQ(SaveSystem::LoadSaveData(), std::nullopt) << name;
        EXPECT_EQ(Content(file()), other.bytes()) << name;
        EXPECT_TRUE(log_.Contains("holds no SaveData (its root object is class " + name + ")")) << name;
    }
    NrbfWriter text;
    text.Header(1).Byte(6).Int32(1).String("SaveData").MessageEnd();
    Files::WriteAtomically(file(), text.bytes());
    EXPECT_EQ(SaveSystem::LoadSaveData(), std::nullopt);
    EXPECT_EQ(SaveSystem::ReadFile(file()).found, SaveSystem::Found::OtherClass);
}

// Each way a file can be beyond reading, in a small file of its own: the load is absent, the
// file is kept beside, and the error names the file and the fault.
TEST_F(SaveSystemTest, ADamagedFileIsMovedAsideWithAnErrorBeforeAnythingOverwritesIt) {
    const std::string good = SaveSystem::Encode(Record({true, false}, {true, true}));
    NrbfWriter intArray;
    intArray.Header(1)
        .Library(2, "Lib")
        .ClassWithMembersAndTypes(
            1, "SaveData",
            {{"isBought", NrbfBinaryType::PrimitiveArray, NrbfPrimitiveType::Int32}, {"isToolActive"}}, 2)
        .MemberReference(3)
        .MemberReference(4)
        .Byte(15)
        .Int32(3)
        .Int32(1)
        .Byte(8)
        .Int32(1)
        .BooleanArray(4, {true})
        .MessageEnd();
    NrbfWriter oneMember;
    oneMember.Header(1)
        .Library(2, "Lib")
        .ClassWithMembersAndTypes(1, "SaveData", {{"isBought"}}, 2)
        .MemberReference(3)
        .BooleanArray(3, {true})
        .MessageEnd();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {good.substr(0, good.size() - 1), "ends before its MessageEnd record"},
        {good.substr(0, 40), "the library name is 63 bytes long but only 17 are left"},
        {std::string(), "the stream is empty"},
        {std::string("\x00\x01\x00\x00\x00\xff\xff\xff\xff\x02\x00\x00\x00\x00\x00\x00\x00\x0b", 18),
         "header version 2.0"},
        {intArray.bytes(), "SaveData.isBought is not a Boolean array (found Int32 array)"},
        {oneMember.bytes(), "SaveData has no member isToolActive"},
        {std::string(SaveSystem::kMaxFileSize + 1, '\0'), "more than a save file can hold"},
    };
    int moved = 0;
    for (const auto& [bytes, fault] : cases) {
        log_.Clear();
        Files::WriteAtomically(file(), bytes);
        EXPECT_EQ(SaveSystem::LoadSaveData(), std::nullopt) << fault;
        EXPECT_FALSE(Files::Exists(file())) << fault;
        ++moved;
        const std::filesystem::path aside =
            folder_ /
            (moved == 1 ? std::string("Dataa.vesk.damaged") : "Dataa.vesk.damaged-" + std::to_string(moved));
        EXPECT_EQ(Content(aside), bytes) << fault;
        ASSERT_EQ(log_.lines().size(), 1u) << fault;
        EXPECT_EQ(log_.lines()[0].rfind("error: save file \"" + file().string() + "\" cannot be read (", 0),
                  0u)
            << log_.lines()[0];
        EXPECT_NE(log_.lines()[0].find(fault), std::string::npos) << log_.lines()[0];
        EXPECT_NE(log_.lines()[0].find(aside.string()), std::string::npos) << log_.lines()[0];
    }
    // The caller's blank record now takes the free name.
    SaveSystem::SavePlayer(SaveData(5, 5));
    EXPECT_EQ(SaveSystem::LoadSaveData(), SaveData(5, 5));
}

TEST_F(SaveSystemTest, ANullArrayReadsAsNoFlags) {
    NrbfWriter nulls;
    nulls.Header(1)
        .Library(2, "Lib")
        .ClassWithMembersAndTypes(1, "SaveData", {{"isBought"}, {"isToolActive"}}, 2)
        .ObjectNull()
        .MemberReference(4)
        .BooleanArray(4, {true, false})
        .MessageEnd();
    Files::WriteAtomically(file(), nulls.bytes());
    EXPECT_EQ(SaveSystem::LoadSaveData(), Record({}, {true, false}));
}

TEST_F(SaveSystemTest, AShortRecordIsExtendedAndALongOneKeepsItsExtraFlags) {
    SaveData shorter = Record({true, false, true}, {true});
    shorter.ExtendTo(5);
    EXPECT_EQ(shorter, Record({true, false, true, false, false}, {true, false, false, false, false}));
    SaveData longer = Record(std::vector<bool>(7, true), std::vector<bool>(7, true));
    longer.ExtendTo(5);
    EXPECT_EQ(longer.isBought.size(), 7u);
    SaveSystem::SavePlayer(longer);
    EXPECT_EQ(SaveSystem::LoadSaveData(), longer);
    EXPECT_EQ(SaveData(-1, 2), Record({}, {false, false}));
}

TEST_F(SaveSystemTest, AFailedSaveIsLoggedAndLeavesTheOldFile) {
    SaveSystem::SavePlayer(Record({true}, {true}));
    DataFolder::SetCurrent(folder_ / "no-such-folder");
    SaveSystem::SavePlayer(Record({false}, {false}));
    EXPECT_TRUE(log_.Contains("error: cannot save the upgrades: cannot write"))
        << ::testing::PrintToString(log_.lines());
    DataFolder::SetCurrent(folder_.path());
    EXPECT_EQ(SaveSystem::LoadSaveData(), Record({true}, {true}));
}

TEST_F(SaveSystemTest, WithoutADataFolderTheSaveIsRefusedNotWrittenElsewhere) {
    DataFolder::SetCurrent({});
    SaveSystem::SavePlayer(SaveData(5, 5));
    EXPECT_EQ(SaveSystem::LoadSaveData(), std::nullopt);
    EXPECT_TRUE(log_.Contains("error: cannot save the upgrades: no data folder is set for this run"));
    EXPECT_TRUE(log_.Contains("error: cannot load the upgrades: no data folder is set for this run"));
    // Each test engine brings a folder of its own.
    TestEngine engine;
    SaveSystem::SavePlayer(SaveData(2, 2));
    EXPECT_TRUE(Files::Exists(engine.dataFolder() / "Dataa.vesk"));
}

// The record the child writes in its n-th save: its length and flags tell the saves apart, so a
// file mixed from two saves would not pass for any of them.
SaveData NthRecord(unsigned n) {
    const int length = 1 + static_cast<int>(n % 97);
    SaveData data(length, length);
    for (int i = 0; i < length; ++i) {
        data.isBought[i] = (i + n) % 3 == 0;
        data.isToolActive[i] = true;
    }
    return data;
}

bool IsSomeNthRecord(const SaveData& data) {
    if (data.isBought.empty() || data.isBought.size() != data.isToolActive.size()) return false;
    for (unsigned n = 0; n < 3 * 97; ++n)
        if (NthRecord(n) == data) return true;
    return false;
}

// Kills and reaps the saving child, also when an assertion ends the test early.
class KilledOnExit {
public:
    KilledOnExit(pid_t child, int pipe) : child_(child), pipe_(pipe) {}
    ~KilledOnExit() {
        if (child_ > 0) Kill();
    }
    KilledOnExit(const KilledOnExit&) = delete;
    KilledOnExit& operator=(const KilledOnExit&) = delete;

    // The child's wait status.
    int Kill() {
        ::kill(child_, SIGKILL);
        int status = 0;
        ::waitpid(child_, &status, 0);
        ::close(pipe_);
        child_ = -1;
        return status;
    }

private:
    pid_t child_;
    int pipe_;
};

// A game killed at any moment of a save leaves a file that reads: the old record or the new one.
// The child saves in a loop and tells the parent after each save; the parent kills it after a
// random number of saves and a random spin of up to a few saves' time, so the kill lands at
// every step of a save. No sleeping: the parent waits on the pipe.
TEST_F(SaveSystemTest, KillingTheGameDuringSavesNeverLeavesAnUnreadableFile) {
    std::mt19937 random(15);
    const int kRuns = 300;
    int killedMidway = 0;
    for (int run = 0; run < kRuns; ++run) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            try {
                for (unsigned n = run;; ++n) {
                    SaveSystem::WriteFile(file(), NthRecord(n));
                    const char done = 1;
                    if (::write(pipeEnds[1], &done, 1) != 1) ::_exit(1);
                }
            } catch (...) {
                ::_exit(2);
            }
        }
        ::close(pipeEnds[1]);
        KilledOnExit guard(child, pipeEnds[0]);
        const int saves = 1 + static_cast<int>(random() % 3);
        char done;
        for (int i = 0; i < saves; ++i) ASSERT_EQ(::read(pipeEnds[0], &done, 1), 1);
        const auto spin = std::chrono::microseconds(random() % 400);
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < spin) {
        }
        ASSERT_TRUE(WIFSIGNALED(guard.Kill())) << "the child ended by itself";

        const SaveSystem::FileContent content = SaveSystem::ReadFile(file());
        ASSERT_EQ(content.found, SaveSystem::Found::Record) << "run " << run << ": " << content.problem;
        ASSERT_TRUE(IsSomeNthRecord(content.data)) << "run " << run;
        // Temporaries of killed saves are left behind; count them and clear them for the next run.
        for (const std::string& name : folder_.Names())
            if (name != "Dataa.vesk") {
                ++killedMidway;
                std::filesystem::remove(folder_ / name);
            }
    }
    RecordProperty("killedMidway", killedMidway);
    std::cout << kRuns << " kills, " << killedMidway << " of them inside a save\n";
    EXPECT_GT(killedMidway, 0) << "no kill landed inside a save";
}

}  // namespace
