/*
 * Checks the win panel's unlock display on a panel built in code. Win sets the static level count
 * and calls StartEndUI; the tests then step simulated time and read sprites, fill, text and active
 * flags. Counts 1 to 6 fill a tool picture by halves, two wins to a picture, while 7 and 8 show
 * another picture instead. The RunFor steps are fitted to the delays set in the fixture, so the
 * two must change together.
 */
#include <gtest/gtest.h>

#include "platform/ui/CanvasGroup.h"
#include "session/LevelManager.h"
#include "session/WinUIDelays.h"
#include "tests/support/TestEngine.h"
#include "themes/OpenThemeManager.h"

namespace {
// The win panel's unlock pieces, built in code, with a fill that starts 0.2 s after the call.
class OpenThemeManagerTest : public ::testing::Test {
protected:
    OpenThemeManagerTest() {
        // The lambda reads panel through this when called, so it can be defined first but used
        // only after panel is created.
        auto object = [this](const char* name) { return test.scene().CreateObject(name, panel); };
        panel = test.scene().CreateObject("Panel");
        panel->AddComponent<WinUIDelays>()->_nextThemeDelay = 0.2f;
        manager = panel->AddComponent<OpenThemeManager>();
        manager->WinUIBg = object("WinUIBg");
        manager->WinUIbBMini = object("WinUIbBMini");
        manager->NextTheme = object("NextTheme");
        manager->WinUIimgGo = object("WinUIimgGo");
        manager->_frontImg = object("Front")->AddComponent<Image>();
        manager->_backImg = object("Back")->AddComponent<Image>();
        manager->_text = object("Percent")->AddComponent<Text>();
        manager->ToolUnlockUIimg = object("UnlockPicture");
        manager->ToolUnlockUIimg->AddComponent<Image>();
        manager->ToolUnlockUIDelay = 0.3f;
        manager->newScaleWinUı = {1.5f, 1.5f, 1.0f};
        manager->_particle = object("Burst");
        // The burst, the unlock panel and the other pictures start hidden, so one found active
        // later was shown by the manager.
        manager->_particle->SetActive(false);
        GameObject* unlock = object("ToolUnlock");
        manager->ToolUnlockUI = unlock;
        manager->UnlockUIFadeIn = unlock->AddComponent<FadeIn>();
        manager->UnlockUIFadeIn->can = unlock->AddComponent<CanvasGroup>();
        unlock->SetActive(false);
        manager->_toolimgs = {"icon:axe", "icon:hammer", "icon:pickaxe"};
        manager->_toolimgsBG = {"bg:axe", "bg:hammer", "bg:pickaxe"};
        for (const char* name : {"Trophy", "Medal", "Star"}) {
            manager->_otherimgs.emplace_back(object(name));
            manager->_otherimgs.back()->SetActive(false);
        }
    }
    // The count is static and would otherwise reach tests that run later in the same program.
    ~OpenThemeManagerTest() override { LevelManager::LevelCount = 0; }

    void Win(int levelCount) {
        // StartEndUI takes no argument, so the count has to be in place before the call.
        LevelManager::LevelCount = levelCount;
        manager->StartEndUI();
    }

    TestEngine test;
    GameObject* panel = nullptr;
    OpenThemeManager* manager = nullptr;
};
}  // namespace

TEST_F(OpenThemeManagerTest, EachWinFillsHalfOfTheToolPictureOfItsPair) {
    // The picture index is (count - 1) / 2 in whole numbers: 1 and 2 give 0, 3 gives 1, 6 gives 2.
    // Odd counts fill from 0 to 0.5; even ones go on to 1 and unlock.
    struct Case {
        int levelCount;
        const char* picture;
        const char* background;
        float from, to;
        const char* text;
        bool unlocks;
    } cases[] = {
        {1, "icon:axe", "bg:axe", 0.0f, 0.5f, "%50", false},
        {2, "icon:axe", "bg:axe", 0.5f, 1.0f, "%100", true},
        {3, "icon:hammer", "bg:hammer", 0.0f, 0.5f, "%50", false},
        {6, "icon:pickaxe", "bg:pickaxe", 0.5f, 1.0f, "%100", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level count " + std::to_string(c.levelCount));
        // All cases share one panel, so what an unlocking case showed is hidden again. The two
        // backgrounds are left alone: case 3 follows an unlock, and the checks below expect
        // StartEndUI to have switched them back.
        manager->ToolUnlockUI->SetActive(false);
        manager->_particle->SetActive(false);
        Win(c.levelCount);
        EXPECT_EQ(manager->_frontImg->sprite, c.picture);
        EXPECT_EQ(manager->_backImg->sprite, c.background);
        EXPECT_EQ(manager->ToolUnlockUIimg->GetComponent<Image>()->sprite, c.picture);
        EXPECT_EQ(manager->_backImg->transform().localScale(), glm::vec3(1.5f, 1.5f, 1.0f));
        EXPECT_FLOAT_EQ(manager->_frontImg->fillAmount, c.from);
        EXPECT_TRUE(manager->WinUIBg->activeSelf());
        EXPECT_FALSE(manager->WinUIbBMini->activeSelf());

        // Half-way through the second of fill (after the 0.2 s delay), the text follows the fill.
        test.RunFor(0.7);
        float amount = manager->_frontImg->fillAmount;
        // Strict bounds show that the fill is under way, neither waiting nor finished.
        EXPECT_GT(amount, c.from);
        EXPECT_LT(amount, c.to);
        // The cast drops the fraction, so a fill of 0.257 reads "%25".
        EXPECT_EQ(manager->_text->text, "%" + std::to_string(static_cast<int>(amount * 100.0f)));

        // This reaches 1.3 s after the win; the fill ended at 0.2 + 1.0 = 1.2 s.
        test.RunFor(0.6);
        EXPECT_FLOAT_EQ(manager->_frontImg->fillAmount, c.to);
        EXPECT_EQ(manager->_text->text, c.text);
        EXPECT_FALSE(manager->ToolUnlockUI->activeSelf());
        // The effect restarts after ToolUnlockUIDelay, the panel opens 0.5 s later.
        test.RunFor(0.35);
        // Now at 1.65 s: the effect was due at 1.2 + 0.3 = 1.5 s, but the panel is not due until
        // 2.0 s.
        EXPECT_EQ(manager->_particle->activeSelf(), c.unlocks);
        EXPECT_FALSE(manager->ToolUnlockUI->activeSelf());
        test.RunFor(0.5);
        // At 2.15 s the panel is open for even counts, and the small background has taken the
        // place of the large one.
        EXPECT_EQ(manager->ToolUnlockUI->activeSelf(), c.unlocks);
        EXPECT_EQ(manager->WinUIBg->activeSelf(), !c.unlocks);
        EXPECT_EQ(manager->WinUIbBMini->activeSelf(), c.unlocks);
    }
}

TEST_F(OpenThemeManagerTest, FromTheSeventhWinAnOtherPictureShowsAndNothingFills) {
    // A fill for an odd count would end at "%50", so finding "%100" unchanged shows that none ran.
    manager->_text->SetText("%100");
    Win(7);
    test.RunFor(2.0);
    EXPECT_FALSE(manager->NextTheme->activeSelf());
    EXPECT_TRUE(manager->_otherimgs[1]->activeSelf());  // 7 mod 3
    EXPECT_EQ(manager->_text->text, "%100");
    EXPECT_FALSE(manager->ToolUnlockUI->activeSelf());

    // 8 mod 3 is 2, and the picture from the previous win must disappear as the new one shows.
    Win(8);
    EXPECT_FALSE(manager->_otherimgs[1]->activeSelf());
    EXPECT_TRUE(manager->_otherimgs[2]->activeSelf());
}

TEST_F(OpenThemeManagerTest, WithTwoToolPicturesTheSixthWinShowsTheFirstAgain) {
    manager->_toolimgs = {"icon:axe", "icon:hammer"};
    manager->_toolimgsBG = {"bg:axe", "bg:hammer"};
    // (6 - 1) / 2 gives index 2, which wraps to 2 mod 2 = 0 with two pictures.
    Win(6);
    EXPECT_EQ(manager->_frontImg->sprite, "icon:axe");
    EXPECT_EQ(manager->_backImg->sprite, "bg:axe");
}

TEST_F(OpenThemeManagerTest, ClosingTheUnlockPanelHidesItAndThePictureGroup) {
    Win(2);
    // The panel opens about 2.0 s after the win, so 3 s is enough. The ASSERT ends the test if it
    // did not, since closing a hidden panel would prove nothing.
    test.RunFor(3.0);
    ASSERT_TRUE(manager->ToolUnlockUI->activeSelf());
    manager->CloseToolUnlockUI();
    EXPECT_FALSE(manager->ToolUnlockUI->activeSelf());
    EXPECT_FALSE(manager->_frontImg->enabled());
    EXPECT_FALSE(manager->WinUIimgGo->activeSelf());
}
