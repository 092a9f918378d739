/*
 * Buys tool upgrades in a running game and checks the three places a purchase reaches: the wallet,
 * the manager's state with its buttons, and the saved record. Buy charges at once, while the
 * record and the button change only when the animation ends, so the tests run time between a
 * purchase and those checks. Cases that restart the game or prepare a record first set up a data
 * folder that outlives the scene. The helpers go through the current manager or read the file
 * afresh, so no state is carried over between games in one test.
 */
#include <gtest/gtest.h>

#include "platform/device/Haptics.h"
#include "platform/io/DataFolder.h"
#include "platform/ui/Button.h"
#include "racers/PlayerBehaviour.h"
#include "racers/SwitchToolController.h"
#include "racers/ToolSwitch.h"
#include "session/SaveSystem.h"
#include "session/UpgradeManager.h"
#include "tests/support/GameScene.h"

namespace {
constexpr int kTools = 5;

// One data folder for several runs of the game, as on a device between app starts.
class SharedDataFolder {
public:
    SharedDataFolder() { DataFolder::SetCurrent(folder_.path()); }
    // The setting is cleared in the destructor body, before the member folder_ is destroyed, so
    // the current path does not outlive its folder.
    ~SharedDataFolder() { DataFolder::SetCurrent({}); }

private:
    TempFolder folder_;
};

// Gives GameScene a function that fills the wallet in its settings. The amount is captured by
// value, as the function is used after this call has returned.
std::function<void(Settings&)> Coins(int coins) {
    return [coins](Settings& settings) { settings.SetInt("Coin", coins); };
}

// Looks the manager up on each call because a test may run two games in turn, and a kept reference
// would belong to the first.
UpgradeManager& Upgrades() {
    return *UpgradeManager::I();
}

bool Shown(int index) {
    return Upgrades().UpgradeButtonsList.at(static_cast<size_t>(index)).upgradeButton->activeSelf();
}

std::vector<bool> StoredBought() {
    // Reads the file and not the manager's copy, so it shows what a restart would find. A missing
    // record makes value() throw.
    return SaveSystem::LoadSaveData().value().isBought;
}

// Taps the upgrade button of the tool and lets its purchase animation play out.
void BuyAndWait(GameScene& s, int index) {
    Upgrades().Buy(index);
    // The purchase is still running at 0.3 s and finished by 0.7 s, as the test of the repeated
    // tap checks step by step.
    s.RunFor(0.7);
}

// Offers the five tools whatever the level uses, so purchases do not depend on its track.
void ActivateAll() {
    for (int i = 0; i < kTools; ++i) Upgrades().ActivateUpgradeButton(i);
}
}  // namespace

TEST(UpgradeManagerTest, AFreshInstallWritesABlankRecordAndShowsOnlyTheToolsALevelUses) {
    GameScene s;  // the game's first level, whose track calls for some of the tools
    // Read before the test runs a frame of its own, so the record has to exist as soon as the
    // scene does.
    std::optional<SaveData> blank = SaveSystem::LoadSaveData();
    ASSERT_TRUE(blank) << "written when the manager is created";
    EXPECT_EQ(blank->isBought, std::vector<bool>(kTools, false));
    EXPECT_EQ(blank->isToolActive, std::vector<bool>(kTools, false));
    for (int i = 0; i < kTools; ++i) EXPECT_FALSE(Shown(i)) << "tool " << i << " before any level";

    s.RunUntilStartable();
    std::vector<bool> used(kTools, false);
    // The expected flags come from the buttons the level really shows, so the test needs no fixed
    // list of tools.
    for (const ButtonHolder& holder : SwitchToolController::I()->ButtonHolders)
        if (holder.buttonTransform->gameObject()->activeSelf())
            used.at(static_cast<size_t>(holder.toolindex)) = true;
    // If no tool or all five were used, a manager that ignores the level could pass the comparison
    // below; these two checks rule that out.
    ASSERT_NE(used, std::vector<bool>(kTools, false));
    ASSERT_NE(used, std::vector<bool>(kTools, true)) << "the first level calls for every tool";
    for (int i = 0; i < kTools; ++i) EXPECT_EQ(Shown(i), used[static_cast<size_t>(i)]) << "tool " << i;
    EXPECT_EQ(SaveSystem::LoadSaveData()->isToolActive, used);
    EXPECT_EQ(StoredBought(), std::vector<bool>(kTools, false));
}

TEST(UpgradeManagerTest, TwentyFiveHundredCoinsBuyTwoUpgradesAndARepeatedTapChargesNothing) {
    // An upgrade costs 1000, so the wallet goes from 2500 to 1500 to 500, and the third purchase
    // is refused.
    GameScene s{"Scenes/Main", Coins(2500)};
    s.RunUntilStartable();
    ActivateAll();
    UIManager& ui = s.ui();

    Upgrades().Buy(0);
    EXPECT_EQ(ui.coinCount, 1500) << "charged at the tap";
    EXPECT_EQ(Haptics::playedCount(HapticPulse::LightImpact), 1);
    s.RunFor(0.3);
    EXPECT_TRUE(Upgrades().isBuying(0));
    Upgrades().Buy(0);  // the button is still growing and shrinking: a second tap
    EXPECT_EQ(ui.coinCount, 1500) << "a tap during the purchase is not charged";
    EXPECT_EQ(Haptics::playedCount(HapticPulse::LightImpact), 1);
    // For this moment the coins are gone while the record still says not bought.
    EXPECT_EQ(StoredBought()[0], false) << "stored only when the animation ends";
    s.RunFor(0.4);
    EXPECT_FALSE(Shown(0));
    EXPECT_TRUE(Upgrades().UpgradeButtonsList[0].boughtMark->activeSelf());
    EXPECT_EQ(StoredBought(), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(Upgrades().buttonsBought, 1) << "the repeated tap counted no second purchase";
    Upgrades().Buy(0);
    EXPECT_EQ(ui.coinCount, 1500) << "nor does a bought one";

    // The second through the tool menu's own button, as the player taps it in the open menu.
    ui.toggleToolMenu();
    Require(Upgrades().UpgradeButtonsList[1].upgradeButton->GetComponent<Button>(), "the upgrade button")
        .Click();
    s.RunFor(0.7);
    EXPECT_FALSE(Shown(1));
    EXPECT_EQ(ui.coinCount, 500);
    EXPECT_EQ(s.settings().GetInt("Coin", 0), 500);

    Upgrades().Buy(2);
    EXPECT_EQ(ui.coinCount, 500) << "refused";
    EXPECT_EQ(Haptics::playedCount(HapticPulse::Warning), 1);
    EXPECT_FALSE(Upgrades().isBuying(2));
    s.RunFor(0.7);
    EXPECT_TRUE(Shown(2));
    EXPECT_EQ(StoredBought(), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(Upgrades().buttonsBought, 2);

    // The two bought tools are golden on the player's racer, the others as they were.
    s.Frame();
    ToolSwitch& tools =
        Require(PlayerBehaviour::Instance()->GetComponent<ToolSwitch>(), "the player's tools");
    for (int i = 0; i < 3; ++i)
        for (const Ref<MeshRenderer>& renderer : tools.tools.at(static_cast<size_t>(i)).renders)
            EXPECT_EQ(renderer->sharedMaterial == Upgrades().upgradedToolMaterial, i < 2) << "tool " << i;
}

TEST(UpgradeManagerTest, TheBurstAppearsBesideTheButtonAfterTheDelayAndGoesAgain) {
    GameScene s{GameScene::kReadyMadeScene, Coins(1000)};
    s.RunUntilStartable();
    ActivateAll();
    Upgrades().particleDelay = 0.2f;
    // The burst is added beside the button, under the same parent, so hiding the bought button
    // does not hide the burst. Other children live there too, hence the count taken before the
    // purchase.
    GameObject* slot = Upgrades().UpgradeButtonsList[3].upgradeButton->transform().parent()->gameObject();
    auto bursts = [&] { return slot->transform().childCount(); };
    int before = bursts();
    Upgrades().Buy(3);
    // The checks at 0.15 s and 0.25 s lie on either side of the 0.2 s delay.
    s.RunFor(0.15);
    EXPECT_EQ(bursts(), before);
    s.RunFor(0.1);
    EXPECT_EQ(bursts(), before + 1);
    s.RunFor(Upgrades().particleLifetime + 0.1);
    EXPECT_EQ(bursts(), before);
}

TEST(UpgradeManagerTest, TheFifthUpgradeClosesTheMenuAlsoAfterARestart) {
    SharedDataFolder data;
    {
        GameScene s{GameScene::kReadyMadeScene, Coins(5000)};
        s.RunUntilStartable();
        ActivateAll();
        s.ui().toggleToolMenu();
        for (int i = 0; i < 4; ++i) BuyAndWait(s, i);
        EXPECT_TRUE(s.ui().ToolMenuObject->activeSelf()) << "four bought: the menu stays";
        BuyAndWait(s, 4);
        EXPECT_FALSE(s.ui().ToolMenuObject->activeSelf());
        EXPECT_EQ(StoredBought(), std::vector<bool>(kTools, true));
    }
    GameScene s{GameScene::kReadyMadeScene};
    s.RunUntilStartable();
    // Counted from the stored record, as nothing is bought in this run.
    EXPECT_EQ(Upgrades().buttonsBought, 5);
    EXPECT_FALSE(s.ui().ToolMenuObject->activeSelf());
    for (int i = 0; i < kTools; ++i) {
        EXPECT_FALSE(Shown(i)) << "tool " << i << ", although the level uses it";
        EXPECT_TRUE(Upgrades().UpgradeButtonsList[static_cast<size_t>(i)].boughtMark->activeSelf());
    }
}

TEST(UpgradeManagerTest, ActivatingABoughtToolWritesNothing) {
    SharedDataFolder data;
    SaveData stored(kTools, kTools);
    stored.isBought[1] = true;
    // Saved before the scene exists, so the manager starts with tool 1 already bought.
    SaveSystem::SavePlayer(stored);
    GameScene s{GameScene::kReadyMadeScene};
    s.Frame();

    SaveData marker(kTools, kTools);
    marker.isBought[1] = true;
    marker.isToolActive[4] = true;  // not what the manager holds: shows whether it wrote
    // Replaces the file behind the manager's back. A write by the manager would put its own flags
    // there and lose the mark on tool 4.
    SaveSystem::SavePlayer(marker);
    Upgrades().ActivateUpgradeButton(1);
    EXPECT_FALSE(Shown(1));
    EXPECT_EQ(SaveSystem::LoadSaveData()->isToolActive, marker.isToolActive) << "the file was written";

    // The counterpart: a tool not yet bought is shown and does reach the file, so the unchanged
    // file above was not due to saving being idle.
    Upgrades().ActivateUpgradeButton(2);
    EXPECT_TRUE(Shown(2));
    EXPECT_TRUE(SaveSystem::LoadSaveData()->isToolActive[2]);
}

TEST(UpgradeManagerTest, ARecordOfAnotherLengthKeepsItsFlags) {
    struct Case {
        int stored;
        size_t expected;
    };
    // A record of 2 grows to the five tools, one of 7 keeps its length, and an empty one is filled
    // up to 5. Each round has its own folder, so no record leaks into the next.
    for (Case c : {Case{2, 5}, Case{7, 7}, Case{0, 5}}) {
        SharedDataFolder data;
        SaveData record(c.stored, c.stored);
        if (c.stored > 1) record.isBought[1] = true;
        if (c.stored > 6) record.isToolActive[6] = true;
        SaveSystem::SavePlayer(record);
        GameScene s{GameScene::kReadyMadeScene};
        s.Frame();
        ASSERT_EQ(Upgrades().data.isBought.size(), c.expected) << c.stored << " stored";
        EXPECT_EQ(Upgrades().UpgradeButtonsList[1].isBought, c.stored > 1);
        EXPECT_FALSE(Upgrades().UpgradeButtonsList[4].isBought) << "a new tool starts not bought";
        // Makes the manager write its data, so the length and flags in the file can be checked as
        // well as those in memory.
        Upgrades().ActivateUpgradeButton(0);
        std::optional<SaveData> saved = SaveSystem::LoadSaveData();
        ASSERT_EQ(saved->isToolActive.size(), c.expected);
        if (c.stored > 6) {
            EXPECT_TRUE(saved->isToolActive[6]) << "a later version's flag survives";
        }
    }
}

TEST(UpgradeManagerTest, ASaveFileThatCannotBeWrittenStopsNeitherTheLevelNorThePurchase) {
    TempFolder folder;
    folder.Write("plain-file", "not a folder");
    // The path leads through a plain file, so creating the data folder fails on any system,
    // whatever the user's rights.
    DataFolder::SetCurrent(folder / "plain-file" / "data");  // nothing can be made in there
    {
        GameScene s{"Scenes/Main", Coins(1000)};
        s.RunUntilStartable();
        EXPECT_TRUE(s.log().Contains("cannot save the upgrades")) << "the failed save is logged";
        int shown = 0;
        for (int i = 0; i < kTools; ++i) shown += Shown(i) ? 1 : 0;
        EXPECT_GT(shown, 0) << "the level's tools are offered all the same";
        // Takes the first tool of the level's own row, which is one the menu offers.
        int first = SwitchToolController::I()->ButtonHolders.at(0).toolindex;
        BuyAndWait(s, first);
        // The price of 1000 is charged and the tool counts as bought in memory, although nothing
        // could be stored.
        EXPECT_EQ(s.ui().coinCount, 0);
        EXPECT_TRUE(Upgrades().UpgradeButtonsList.at(static_cast<size_t>(first)).isBought);
    }
    DataFolder::SetCurrent({});
}
