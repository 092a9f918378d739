/*
 * Checks how the sound registry turns tickets into sounds and pools, and which pool serves a play
 * request. A pooled key uses its own pool, while an unpooled key or a request for one particular
 * variation takes a player from the shared custom pool. Further tests cover keys without a sound,
 * the mute buttons with their mixer levels, and loading sound objects from JSON. Log lines are
 * compared word for word, so rewording a message in the registry or the player breaks tests here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "session/UIManager.h"
#include "tests/sound/SoundFixture.h"

namespace {

class SoundManagerTest : public SoundWorld {};

TEST_F(SoundManagerTest, DuplicateTicketsKeepTheFirstAndTheTotalsCountThem) {
    SoundObjectRef first = MakeSound("Pick", 2);
    Ticket(Sounds::Pickaxe, first, true);
    Ticket(Sounds::Pickaxe, MakeSound("Other pick", 1), true);
    Ticket(Sounds::CoinPickUp, MakeSound("Coin", 1));
    StartPools();

    std::vector<std::string> lines;
    // Only lines about keys and totals are kept, so other engine output cannot disturb the
    // comparison, while the order of the kept lines still counts.
    for (const std::string& line : test.log().lines())
        if (line.find("key") != std::string::npos || line.find("Total") != std::string::npos)
            lines.push_back(line);
    // Three tickets give two keys, since the second Pickaxe ticket is refused and counted as
    // failed. CoinPickUp is not pooled, which leaves one pool.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "info: SoundObject added for key: Pickaxe",
                         "info: Pool created and added for key: Pickaxe",
                         "warning: multiple SoundObject tickets use the same key: Pickaxe",
                         "info: SoundObject added for key: CoinPickUp",
                         "info: Total sound keys added: 2",
                         "info: Total sound pools created: 1",
                         "info: Total sound tickets failed: 1",
                     }));
    // Compares the pointers, so this proves that the first ticket's object was kept and not
    // replaced by the second.
    EXPECT_EQ(registry->sounds.at(Sounds::Pickaxe), first);
    EXPECT_EQ(registry->soundPools.size(), 1u);
    EXPECT_EQ(PoolOf(Sounds::Pickaxe).poolID, 0);
    EXPECT_EQ(Custom().poolID, 1) << "the custom pool is registered after the keyed ones";
    EXPECT_EQ(Custom().poolSound(), Sounds::_Custom);
}

TEST_F(SoundManagerTest, PooledKeysUseTheirPoolAndOtherPlaysACustomPlayer) {
    Ticket(Sounds::Pickaxe, MakeSound("Pick", 3), true, Mode::ordered);
    Ticket(Sounds::Axe_Wood, MakeSound("Wood", 3));
    // Played before StartPools on purpose: the ticket exists, but the registry has not read it
    // yet.
    registry->PlaySound(Sounds::Axe_Wood);
    EXPECT_TRUE(
        test.log().Contains("warning: Key: Axe_Wood given to PlaySound is not related to any soundObject."))
        << "nothing is registered before the pools start";
    StartPools();

    // With -1 the caller leaves the variation to the pool's mode. The ordered mode steps on before
    // it plays, so the first sound is #1 and not #0.
    registry->PlaySound(Sounds::Pickaxe, -1);
    SoundPlayerPool& picks = PoolOf(Sounds::Pickaxe);
    EXPECT_EQ(picks.busyInstances.size(), 1u);
    EXPECT_EQ(Playing(picks), "Pick#1");
    EXPECT_TRUE(LastPlayer(picks).audioSource->isPlaying());
    // The custom pool was given an amount of 4, yet none of its players exists until one is
    // needed.
    EXPECT_EQ(Custom().totalCreated, 0);

    // Naming a variation sends even a pooled key to a custom player, so the ordered sequence of
    // the key's own pool is not disturbed.
    registry->PlaySound(Sounds::Pickaxe, 2);
    EXPECT_EQ(Custom().busyInstances.size(), 1u);
    EXPECT_EQ(Playing(Custom()), "Pick#2");
    EXPECT_EQ(picks.lastPlayedID(), 1) << "a custom player leaves the key's shared choice alone";

    registry->PlaySound(Sounds::Axe_Wood, -1);
    EXPECT_EQ(Custom().busyInstances.size(), 2u);
    EXPECT_EQ(LastPlayer(Custom()).defaultVariationMode, Mode::random);
    // The mode is random, so only the prefix can be checked; rfind from position 0 matches at the
    // start of the name or not at all.
    EXPECT_EQ(Playing(Custom()).rfind("Wood#", 0), 0u);

    // Emptied so that the whole log can be compared: the refused key must give this one warning
    // and nothing else.
    test.log().Clear();
    registry->PlaySound(Sounds::_Custom, -1);
    EXPECT_EQ(test.log().lines(),
              (std::vector<std::string>{
                  "warning: Key: _Custom given to PlaySound is not related to any soundObject."}));
    EXPECT_EQ(Custom().busyInstances.size(), 2u);
}

TEST_F(SoundManagerTest, UtilityKeysAndUnknownKeysReachingACustomPlayerStaySilentAndReturn) {
    StartPools();
    test.log().Clear();
    // Goes straight to the custom pool, past the key check in PlaySound, so the player itself has
    // to cope with a key that has no sound.
    registry->PlayFromCustomPool(Sounds::_NoChange);
    EXPECT_TRUE(test.log().Contains("warning: Custom players cannot be used with utility keys."));
    // A player is taken from the pool even so; it is marked empty and its source never starts.
    SoundPlayer& silent = LastPlayer(Custom());
    EXPECT_TRUE(silent.isEmpty);
    EXPECT_FALSE(silent.audioSource->isPlaying());

    registry->PlayFromCustomPool(Sounds::OarWater);
    EXPECT_TRUE(test.log().Contains("warning: SoundObject with key: 'OarWater' cannot be found."));
    EXPECT_TRUE(test.log().Contains("warning: Sound Object  in SoundPlayeris empty"));
    test.Frames(2);
    EXPECT_TRUE(Custom().busyInstances.empty()) << "nothing played, so both went home at the next check";
}

TEST_F(SoundManagerTest, MuteButtonsSwitchTheMixerBetweenSilenceAndFullVolume) {
    GameObject* hud = test.scene().CreateObject("HUD");
    auto* ui = hud->AddComponent<UIManager>();
    auto button = [&](const char* name) {
        GameObject* object = test.scene().CreateObject(name, hud);
        object->AddComponent<Image>();
        return object->AddComponent<Button>();
    };
    ui->musicButton = button("Music");
    ui->sfxButton = button("Sfx");
    ui->musicActive = "UI/MusicOn";
    ui->musicMuted = "UI/MusicOff";
    ui->sfxActive = "UI/SfxOn";
    ui->sfxMuted = "UI/SfxOff";
    // The fixture's registry was created before there was a UI. This second one finds the buttons
    // and sprites in place, and it sets the images while it is being added, as no frame runs
    // before they are checked.
    registry = test.scene().CreateObject("Sound2")->AddComponent<SoundManager>();
    Image& musicImage = *ui->musicButton->GetComponent<Image>();
    EXPECT_EQ(musicImage.sprite, "UI/MusicOn");
    EXPECT_EQ(ui->sfxButton->GetComponent<Image>()->sprite, "UI/SfxOn");

    auto volume = [](const char* parameter) {
        // A start value that no check expects, so a GetFloat that fails to write cannot pass for 0
        // or -80.
        float decibels = 1234.0f;
        EXPECT_TRUE(AudioMixer::Main().GetFloat(parameter, decibels)) << parameter;
        return decibels;
    };
    ui->musicButton->Click();
    EXPECT_FALSE(registry->isMusicOn);
    // In decibels -80 stands for silence and 0 for the unchanged level. The effects parameter
    // stays at 0, since each button drives its own group.
    EXPECT_EQ(volume("musicVol"), -80.0f);
    EXPECT_EQ(musicImage.sprite, "UI/MusicOff");
    EXPECT_EQ(volume("sfxVol"), 0.0f);

    ui->musicButton->Click();
    EXPECT_TRUE(registry->isMusicOn);
    EXPECT_EQ(volume("musicVol"), 0.0f);
    EXPECT_EQ(musicImage.sprite, "UI/MusicOn");

    ui->sfxButton->Click();
    EXPECT_EQ(volume("sfxVol"), -80.0f);
    EXPECT_EQ(ui->sfxButton->GetComponent<Image>()->sprite, "UI/SfxOff");
    EXPECT_TRUE(registry->isMusicOn);
}

}  // namespace

namespace {

// Does not use the fixture, because here the registry is built from a template and its sound
// objects come from files in a temporary folder.
TEST(SoundObjectAsset, TicketsNameTheirSoundObjectsByPathAndBrokenAssetsNameFileAndField) {
    RegisterGameTypesOnce();
    TestEngine test;
    TempFolder folder;
    ResourceRoot root(folder.path());
    folder.Write("Sounds/Pick.json",
                 R"({"Name": "Pick", "clip": [{"name": "soft", "volume": 0.5, "pitch": 1.2}]})");
    folder.Write("Sounds/Broken.json", R"({"Name": "Broken", "clip": [{"name": "loud", "volume": "very"}]})");
    // Builds a registry template with one ticket. The key is written as text and the sound object
    // as a path, so loading has to resolve both.
    auto registryTemplate = [](const std::string& asset) {
        return ObjectTemplate{
            "Tests/Registry",
            "test template Registry",
            {{"name", "Registry"},
             {"components",
              {{{"type", "SoundManager"},
                {"fields",
                 {{"soundObjectTickets",
                   {{{"key", "Pickaxe"}, {"soundObject", asset}, {"isPooled", true}}}}}}}}}}};
    };

    GameObject* loaded = Resources::Instantiate(registryTemplate("Sounds/Pick"));
    const SoundObjectTicket& ticket = loaded->GetComponent<SoundManager>()->soundObjectTickets.at(0);
    EXPECT_EQ(ticket.key, Sounds::Pickaxe);
    EXPECT_TRUE(ticket.isPooled);
    ASSERT_TRUE(ticket.soundObject);
    EXPECT_EQ(ticket.soundObject->Name, "Pick");
    ASSERT_EQ(ticket.soundObject->variationAmount(), 1);
    EXPECT_FLOAT_EQ(ticket.soundObject->clip[0].volume, 0.5f);
    EXPECT_FLOAT_EQ(ticket.soundObject->clip[0].pitch, 1.2f);
    EXPECT_EQ(ticket.soundObject->ObjectType(), SoundObject::soundObjectType::single);

    // Caught by hand instead of with EXPECT_THROW because the message is checked too: it must name
    // both the file and the field that is wrong.
    try {
        Resources::Instantiate(registryTemplate("Sounds/Broken"));
        ADD_FAILURE() << "a broken sound object must not load";
    } catch (const LoadError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Broken.json"), std::string::npos) << message;
        EXPECT_NE(message.find("volume"), std::string::npos) << message;
    }
}

}  // namespace
