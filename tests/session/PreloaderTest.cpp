/*
 * Takes the game from its loader scene to the main scene, with each frame run by hand. The first
 * test puts in a loader that reports progress from the game clock, so the cover, the logo and the
 * scene change can be checked against seconds. The other two keep the engine's own loader, whose
 * reading takes an unknown number of frames, so they run frames until the load reports its end.
 */
#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "platform/resources/Resources.h"
#include "platform/resources/SceneLoad.h"
#include "session/Preloader.h"
#include "tests/support/GameScene.h"

namespace {
// Stands in for the reading of the main scene: each load is read at a set game time.
class TimedSceneLoader : public SceneLoader {
public:
    // readyAt is a point on the game clock, not a time since Begin: with 1.5, a poll at 0.75 s
    // reports 0.5. Poll divides by it, so it must not be zero.
    explicit TimedSceneLoader(double readyAt) : readyAt_(readyAt) {}
    void Begin(const std::shared_ptr<SceneLoad>& load) override { loads_.push_back(load); }
    void Poll() override {
        for (const auto& weak : loads_)
            if (auto load = weak.lock()) load->SetReadFraction(static_cast<float>(Time::time() / readyAt_));
    }

private:
    double readyAt_;
    std::vector<std::weak_ptr<SceneLoad>> loads_;
};

// The game's types and resources on a test engine, with nothing loaded yet.
class LoaderEngine : public TestEngine {
public:
    // CanPlay is static and outlives each engine, so an earlier test in the same process may have
    // left it true.
    LoaderEngine() {
        RegisterGameTypesOnce();
        GameManager::CanPlay = false;
    }

private:
    ResourceRoot root_{GameResourceRoot()};
};
}  // namespace

TEST(PreloaderTest, TheLogoStaysThreeSecondsAndTheMainSceneFollowsTheClosingFade) {
    struct Case {
        double readyAt, fadeStarts, mainAt;
    };
    // The closing fade starts at the later of 3 s and the end of the reading, so at 3.0 and 5.0
    // here, and lasts one second.
    for (Case c : {Case{1.5, 3.0, 4.0}, Case{5.0, 5.0, 6.0}}) {
        SCOPED_TRACE("read at " + std::to_string(c.readyAt) + " s");
        LoaderEngine s;
        s.engine().SetSceneLoader(std::make_unique<TimedSceneLoader>(c.readyAt));
        s.engine().LoadScene(0);
        ASSERT_EQ(s.engine().scenePath(), "Scenes/Loader");
        Ref<CanvasGroup> cover = s.scene().FindObjectOfType<Preloader>()->fadeGroup;
        EXPECT_EQ(cover->alpha, 1.0f);

        s.RunFor(0.5);
        EXPECT_NEAR(cover->alpha, 0.5f, 0.02f) << "the cover opens during the first second";
        s.RunFor(1.0);
        EXPECT_EQ(cover->alpha, 0.0f) << "the logo shows";
        double fadeStarts = -1.0;
        while (s.engine().scenePath() == "Scenes/Loader" && s.now() < 10.0) {
            s.Frame();
            // The scene change can take the cover away within this frame, so the reference is
            // tested before alpha is read. Only the first rise is kept; -1 means none yet.
            if (fadeStarts < 0.0 && cover && cover->alpha > 0.0f) fadeStarts = s.now();
        }
        EXPECT_NEAR(fadeStarts, c.fadeStarts, 0.06);
        EXPECT_EQ(s.engine().scenePath(), "Scenes/Main");
        EXPECT_NEAR(s.now(), c.mainAt, 0.1) << "the main scene arrives";
        EXPECT_TRUE(UIManager::Instance());
        // One line a frame from the end of the reading to the end of the closing fade.
        EXPECT_NEAR(s.log().Count("debug: not yet False"), (c.mainAt - c.readyAt) * s.fps(), 6.0);
    }
}

TEST(PreloaderTest, TheMainSceneIsReadWhileFramesGoOnAndWaitsForActivation) {
    LoaderEngine s;
    Resources::ClearCache();
    std::shared_ptr<SceneLoad> load = s.engine().LoadSceneAsync(1);
    EXPECT_EQ(load->path(), "Scenes/Main");
    float last = 0.0f;
    long frames = 0;
    // The frame limit turns a load that never ends into a failure instead of a hang.
    while (!load->isRead() && frames < 10'000'000) {
        s.Frame();
        ++frames;
        ASSERT_GE(load->progress(), last);
        ASSERT_LE(load->progress(), SceneLoad::kReady);
        last = load->progress();
    }
    ASSERT_TRUE(load->isRead());
    EXPECT_TRUE(s.scene().roots().empty()) << "nothing is built before activation";
    s.Frames(3);
    EXPECT_FALSE(load->isDone()) << "activation is held back";
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);

    load->allowSceneActivation = true;
    s.Frame();
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(s.engine().scenePath(), "Scenes/Main");
    EXPECT_TRUE(UIManager::Instance());
    EXPECT_THROW(s.engine().LoadSceneAsync(7), std::out_of_range);
}

TEST(PreloaderTest, AMissingSceneIsNamedAtActivationAndTheRunningSceneStays) {
    LoaderEngine s;
    s.engine().LoadScene("Scenes/Test");
    std::shared_ptr<SceneLoad> load = s.engine().LoadSceneAsync("Scenes/Nowhere");
    load->allowSceneActivation = true;
    // A load that fails must still become done, or whoever waits on isDone would wait forever.
    for (long frames = 0; !load->isDone() && frames < 10'000'000; ++frames) s.Frame();
    s.Frame();
    EXPECT_TRUE(load->isDone());
    EXPECT_EQ(s.engine().scenePath(), "Scenes/Test");
    EXPECT_TRUE(s.log().Contains("Nowhere.json: no such resource")) << s.log().lines().back();
}
