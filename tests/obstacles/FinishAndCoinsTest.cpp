/*
 * Drives finish-line, fail, win and coin behaviour by calling the trigger handlers directly, so no
 * racer has to be moved into a volume. The finish tests enter through a relay whose bound call
 * reaches the level end part, then read the places handed to recorders and the level's list of
 * finished racers. The session tests run on a started race and mostly read results by counting log
 * lines, so the log is cleared after set-up and the counts accumulate from there. Most tests send
 * an entry that should be refused before one that should count, which shows that a refusal leaves
 * no effect.
 */
#include <gtest/gtest.h>

#include <vector>

#include "obstacles/Collectable.h"
#include "obstacles/CollectableManager.h"
#include "obstacles/CollisionEventsSender.h"
#include "obstacles/Fail.h"
#include "obstacles/LevelEndPart.h"
#include "obstacles/TriggerWinOrLose.h"
#include "obstacles/WinLevel.h"
#include "platform/core/Log.h"
#include "racers/CharacterBehaviour.h"
#include "tests/obstacles/ObstacleFixture.h"

namespace {

// A racer that only notes the place it is given.
class PlaceRecorder : public CharacterBehaviour {
public:
    // Kept as a list rather than a last value, so a racer placed twice shows up as two entries.
    std::vector<int> places;
    void FinishRace(int finPlace) override { places.push_back(finPlace); }
};

// Builds one finish section per test: a parent with the end part, an inactive confetti child and a
// trigger line carrying the relay. The base set-up has to run first, because it creates the level
// that the end part is later expected to hold.
class FinishLineTest : public ObstacleWorld {
protected:
    void SetUp() override {
        ObstacleWorld::SetUp();
        TypeRegistry::Get().Register<PlaceRecorder>("PlaceRecorder");
        GameObject* end = scene().CreateObject("End");
        endObject = scene().CreateObject("Confetti", end);
        // Starts switched off, so finding it active later proves that a finisher turned it on.
        endObject->SetActive(false);
        GameObject* line = scene().CreateObject("FinishLine", end);
        line->AddComponent<BoxCollider>()->SetTrigger(true);
        finish = end->AddComponent<LevelEndPart>();
        finish->EndObject = endObject;
        // Bound as the end section binds it, through the relay on the line.
        relay = line->AddComponent<CollisionEventsSender>();
        // The binding names its component type and method as strings, so the tests also cover the
        // lookup from those names to the real call.
        relay->onTriggerEnter.calls.push_back({end, "LevelEndPart", "CharFinishedGame"});
        relay->onTriggerEnter.Validate();
        // One frame runs with everything in place before a test sends its first entry.
        test.Frame();
    }
    // Tag, recorder and collider sit on the same object. The collider is returned because that is
    // what a trigger entry passes on; the recorder comes back through the out parameter, which
    // must not be null.
    Collider& Racer(const char* name, const char* tag, PlaceRecorder** racer) {
        GameObject* root = scene().CreateObject(name);
        root->SetTag(tag);
        *racer = root->AddComponent<PlaceRecorder>();
        return *root->AddComponent<BoxCollider>();
    }

    GameObject* endObject = nullptr;
    LevelEndPart* finish = nullptr;
    CollisionEventsSender* relay = nullptr;
};

TEST_F(FinishLineTest, ABotFinishingFirstTakesPlaceOneAndSwitchesTheEndOnThePlayerTakesPlaceTwo) {
    PlaceRecorder *bot = nullptr, *player = nullptr;
    Collider& botBody = Racer("Bot", "enemy", &bot);
    Collider& playerBody = Racer("Player", "Player", &player);
    // Nothing in the fixture assigns thisLevel, so this checks that the part obtained the current
    // level itself.
    ASSERT_EQ(finish->thisLevel.get(), level);

    relay->OnTriggerEnter(botBody);
    EXPECT_TRUE(endObject->activeSelf());
    relay->OnTriggerEnter(playerBody);
    // The bot enters first and gets 1, the player second and gets 2: places follow the order of
    // entry, not the tag.
    EXPECT_EQ(bot->places, std::vector<int>{1});
    EXPECT_EQ(player->places, std::vector<int>{2});
    ASSERT_EQ(level->finishedChars.size(), 2u);
    EXPECT_EQ(level->finishedChars[0].get(), bot);
}

TEST_F(FinishLineTest, ARacerIsCountedOnceAndALooseLogPieceChangesNothing) {
    PlaceRecorder* player = nullptr;
    Collider& playerBody = Racer("Player", "Player", &player);
    GameObject* piece = scene().CreateObject("Piece");
    piece->SetTag("log");
    Collider& pieceBox = *piece->AddComponent<BoxCollider>();

    // The log piece goes first, while the list is empty and the end object is off, so any reaction
    // to it would be visible.
    relay->OnTriggerEnter(pieceBox);
    EXPECT_TRUE(level->finishedChars.empty());
    EXPECT_FALSE(endObject->activeSelf());
    relay->OnTriggerEnter(playerBody);
    relay->OnTriggerEnter(playerBody);
    // Counting the second entry would leave {1, 2} here and two entries in the level's list.
    EXPECT_EQ(player->places, std::vector<int>{1});
    EXPECT_EQ(level->finishedChars.size(), 1u);
    // The base set-up clears the log before the finish section is built, so this also covers
    // errors from binding the relay.
    EXPECT_FALSE(test.log().Contains("error: "));
}

// The session's volumes on the game's own main scene, with the session's managers.
class SessionVolumesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The race starts before the coin manager and the two bodies are added to the scene.
        s.StartRace();
        GameObject* managers = s.scene().CreateObject("Coins");
        managers->AddComponent<CollectableManager>()->collectableValue = 5;
        player = Body("Player", "Player");
        bot = Body("Bot", "enemy");
        s.Frame();
        // Drops what start-up and the first frame logged, so the win and loss counts begin at zero
        // for each test.
        s.log().Clear();
    }
    // Stands for a racer's body: the volumes look at its tag and layer only.
    Collider* Body(const char* name, const char* tag) {
        GameObject* object = s.scene().CreateObject(name);
        object->SetTag(tag);
        // The bodies lie 30 units below the volumes, which keeps the physics step from adding
        // entries to those the tests send.
        object->transform().SetPosition({0, -80, 0});
        return object->AddComponent<BoxCollider>();
    }
    template <class T>
    T* Volume() {
        GameObject* object = s.scene().CreateObject("Volume");
        object->transform().SetPosition({0, -50, 0});  // out of everyone's way: the tests call it
        object->AddComponent<BoxCollider>()->SetTrigger(true);
        return object->AddComponent<T>();
    }
    // Counts since set-up, not since the previous call, so a later expectation includes the
    // earlier losses.
    int Losses() { return s.log().Count("info: Lose : "); }
    int Wins() { return s.log().Count("info: Win : "); }

    GameScene s;
    Collider* player = nullptr;
    Collider* bot = nullptr;
};

TEST_F(SessionVolumesTest, AFailVolumeFailsOnceForThePlayerAndNeverForABot) {
    Fail* fail = Volume<Fail>();
    fail->OnTriggerEnter(*bot);
    EXPECT_EQ(Losses(), 0);
    fail->OnTriggerEnter(*player);
    // The repeated entry must add nothing: the total stays at 1.
    fail->OnTriggerEnter(*player);
    EXPECT_EQ(Losses(), 1);
    EXPECT_TRUE(fail->isActive);
}

TEST_F(SessionVolumesTest, AWinVolumeWinsForThePlayerOnly) {
    WinLevel* win = Volume<WinLevel>();
    // LevelCount is static and may carry a value from elsewhere, so the test compares against its
    // value before the win.
    int before = LevelManager::LevelCount;
    win->OnTriggerEnter(*bot);
    EXPECT_EQ(Wins(), 0);
    win->OnTriggerEnter(*player);
    EXPECT_EQ(s.log().Count("info: hop"), 1);
    EXPECT_EQ(Wins(), 1);
    EXPECT_EQ(LevelManager::LevelCount, before + 1);
}

TEST_F(SessionVolumesTest, AWinOrLoseVolumeFiresOnceAndOnlyForMaskedLayers) {
    auto* volume = Volume<TriggerWinOrLose>();
    volume->isTriggerWin = false;
    // The mask has one bit per layer. Layer 0 gives 1 and matches; layer 3 gives 8, and 1 & 8 is
    // 0, so that entry is refused.
    volume->characterLayerMask = 1u << 0;
    player->gameObject()->SetLayer(3);
    volume->OnTriggerEnter(*player);
    EXPECT_EQ(Losses(), 0) << "layer 3 is outside the mask";
    // A refused entry must not use up the single firing, or the accepted one below would do
    // nothing.
    EXPECT_FALSE(volume->isActivated);
    player->gameObject()->SetLayer(0);
    volume->OnTriggerEnter(*player);
    // Arrives after the volume has fired, so the loss count must stay at 1.
    volume->OnTriggerEnter(*bot);
    EXPECT_EQ(Losses(), 1);
    EXPECT_EQ(Wins(), 0);
}

TEST_F(SessionVolumesTest, ThePlayerCollectsACoinABotOnlyKnocksItAway) {
    int wallet = s.ui().coinCount;
    // Held through a Ref because the coin is destroyed during the test; the Ref then tests false,
    // where a raw pointer would dangle.
    Ref<Collectable> botsCoin = Volume<Collectable>();
    botsCoin->OnTriggerEnter(*bot);
    s.Frame();
    EXPECT_FALSE(botsCoin) << "the coin is gone";
    EXPECT_EQ(s.ui().coinCount, wallet);

    Ref<Collectable> coin = Volume<Collectable>();
    coin->OnTriggerEnter(*player);
    coin->OnTriggerEnter(*player);  // a second collider of the same step takes nothing more
    // Gives the pickup a second to finish before the coin and the wallet are checked.
    s.RunFor(1.0);
    EXPECT_FALSE(coin);
    // The manager's collectableValue is 5, so two entries that both counted would give wallet +
    // 10.
    EXPECT_EQ(s.ui().coinCount, wallet + 5);
    // The stored setting must agree with the counter shown in the interface.
    EXPECT_EQ(s.settings().GetInt("Coin"), wallet + 5);
    EXPECT_FALSE(s.log().Contains("error: "));
}

}  // namespace
