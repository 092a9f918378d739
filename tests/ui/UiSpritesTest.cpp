/*
 * Checks the UI sprite atlas from two sides: the shapes and icons found by name, and the PNG files
 * it loads from the resource folder. The shape tests share one atlas, built once for the suite,
 * and only look things up in it. The other tests each build their own, because loading and failed
 * lookups change what an atlas holds and has already warned about. They start the log capture
 * before the atlas, so that its warnings can be counted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/Bitmap.h"
#include "platform/render/ImageFile.h"
#include "platform/ui/ShapeSprites.h"
#include "platform/ui/SpriteAtlas.h"
#include "tests/support/TestEngine.h"

namespace {

class SpriteAtlasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { atlas_ = std::make_unique<SpriteAtlas>(); }
    static void TearDownTestSuite() { atlas_.reset(); }

    // Reports a missing name but lets the test go on with the placeholder. ASSERT_NE would not
    // compile here, since it returns without a value.
    const Sprite& Named(const std::string& name) {
        const Sprite* sprite = atlas_->Find(name);
        EXPECT_NE(sprite, nullptr) << name;
        return sprite ? *sprite : atlas_->placeholder();
    }
    // A pixel at a fraction of the sprite's width and height.
    glm::u8vec4 At(const std::string& name, float fx, float fy) {
        const Sprite& sprite = Named(name);
        // Subtracting 1 makes the fraction 1 land on the last pixel, and adding 0.5 rounds to the
        // nearest. In a sprite 64 wide, 0.5 gives 31.5 + 0.5 = 32 and 1 gives 63.5, cut to 63.
        return atlas_->SpritePixel(sprite,
                                   static_cast<int>(fx * static_cast<float>(sprite.pixels.z - 1) + 0.5f),
                                   static_cast<int>(fy * static_cast<float>(sprite.pixels.w - 1) + 0.5f));
    }

    static std::unique_ptr<SpriteAtlas> atlas_;
};

std::unique_ptr<SpriteAtlas> SpriteAtlasTest::atlas_;

TEST_F(SpriteAtlasTest, ShapesAreOpaqueInsideAndClearOutside) {
    struct Case {
        const char* name;
        glm::vec2 at;
        int alpha;  // -1: anything between clear and opaque
    };
    const Case cases[] = {
        {"shape:rect", {0, 0}, 255},
        {"shape:rect", {1, 1}, 255},
        {"shape:circle", {0.5f, 0.5f}, 255},
        {"shape:circle", {0, 0}, 0},
        {"shape:circle", {0.5f, 0.02f}, 255},
        {"shape:ring", {0.5f, 0.5f}, 0},
        {"shape:ring", {0.5f, 0.07f}, 255},
        {"shape:roundedRect", {0, 0}, 0},
        {"shape:roundedRect", {0.5f, 0.5f}, 255},
        {"shape:roundedRect", {0.5f, 0.02f}, 255},
        {"shape:bar", {0.5f, 0.5f}, 255},
        {"shape:bar", {0, 0}, 0},
        {"shape:coin", {0.5f, 0.5f}, 255},
        {"shape:coin", {0, 0}, 0},
        {"shape:check", {0, 0}, 0},
        {"icon:settings", {0.5f, 0.5f}, 0},  // the gear's hole
        {"icon:settings", {0.5f, 0.3f}, 255},
        {"icon:haptic_on", {0.5f, 0.3f}, 255},
        {"icon:upgrade", {0.5f, 0.5f}, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(At(c.name, c.at.x, c.at.y).w, c.alpha) << c.name << " at " << c.at.x << ", " << c.at.y;
}

TEST_F(SpriteAtlasTest, EveryNamedShapeIsInTheAtlasWithItsStyle) {
    for (const std::string& name : ShapeSprites::Names()) {
        const Sprite& sprite = Named(name);
        int opaque = 0, clear = 0;
        for (int y = 0; y < sprite.pixels.w; ++y)
            for (int x = 0; x < sprite.pixels.z; ++x) {
                int alpha = atlas_->SpritePixel(sprite, x, y).w;
                // A partly covered edge pixel counts as neither opaque nor clear.
                opaque += alpha == 255;
                clear += alpha == 0;
            }
        // The bar is one twentieth of the area: a 100 by 100 sprite needs more than 500 opaque
        // pixels.
        EXPECT_GT(opaque, sprite.pixels.z * sprite.pixels.w / 20) << name << " draws something";
        if (name != "shape:rect") {
            EXPECT_GT(clear, 0) << name << " has a clear surround";
        }
        EXPECT_EQ(sprite.style.preserveAspect,
                  name.starts_with("icon:") || name == "shape:check" || name == "shape:coin")
            << name;
    }
    // The loop above only sees what Names() returns, so this fixed list catches an icon that goes
    // missing there.
    for (const char* icon :
         {"icon:shoes", "icon:axe", "icon:hammer", "icon:pickaxe", "icon:oar", "icon:music_on",
          "icon:music_off", "icon:sound_on", "icon:sound_off", "icon:settings", "icon:restart",
          "icon:haptic_on", "icon:haptic_off", "icon:upgrade"})
        EXPECT_NE(atlas_->Find(icon), nullptr) << icon;
    EXPECT_EQ(Named("shape:roundedRect").style.border, glm::vec4(38.0f));
    EXPECT_TRUE(Named("shape:bar").style.capsule);
}

TEST_F(SpriteAtlasTest, IconsCarryADarkOutlineAndNoFringes) {
    // Somewhere between the white icon and its clear surround the outline is dark.
    const Sprite& check = Named("shape:check");
    bool dark = false;
    for (int x = 0; x < check.pixels.z && !dark; ++x) {
        // The middle row is read from the left until a pixel is both dark and solid enough; the
        // alpha limit keeps nearly clear pixels from passing as outline.
        glm::u8vec4 p = atlas_->SpritePixel(check, x, check.pixels.w / 2);
        dark = p.w > 60 && p.x < 80;
    }
    EXPECT_TRUE(dark);
    // Clear pixels hold the colour of the edge next to them, so that filtering adds no fringe.
    EXPECT_EQ(glm::ivec3(At("shape:circle", 0, 0)), glm::ivec3(255));
    // The circle's edge is white, but an icon's edge is its dark outline, so here the clear corner
    // must be dark.
    EXPECT_LT(At("icon:axe", 0, 0).x, 40);
}

TEST_F(SpriteAtlasTest, UvsFollowTheTexturesBottomRowFirstConvention) {
    const Sprite& coin = Named("shape:coin");
    std::vector<std::uint8_t> texels = atlas_->BottomRowFirst();
    // The texel at the sprite's top-left uv is its top-left pixel.
    int x = static_cast<int>(coin.uv.x * SpriteAtlas::kWidth + 0.5f);
    // uv.y marks the sprite's upper edge counted from the bottom, so the row just under that edge
    // is one less. For a sprite at pixel row 0, uv.y is 1, row is kHeight - 1 and the check below
    // gives 0.
    int row = static_cast<int>(coin.uv.y * SpriteAtlas::kHeight + 0.5f) - 1;
    EXPECT_EQ(x, coin.pixels.x);
    EXPECT_EQ(SpriteAtlas::kHeight - 1 - row, coin.pixels.y);
    EXPECT_GT(coin.uv.y, coin.uv.w) << "v falls from the top edge to the bottom one";
    const std::uint8_t* texel =
        &texels[(static_cast<size_t>(row) * SpriteAtlas::kWidth + static_cast<size_t>(x)) * 4];
    glm::u8vec4 pixel = atlas_->PixelAt(coin.pixels.x, coin.pixels.y);
    EXPECT_EQ(glm::u8vec4(texel[0], texel[1], texel[2], texel[3]), pixel);
}

TEST(SpriteFilesTest, PngSpritesLoadByResourcePath) {
    TempFolder folder;
    ResourceRoot root(folder.path());
    LogCapture log;
    std::filesystem::create_directories(folder / "UI/Sprites");
    std::filesystem::create_directories(folder / "Badges");
    Bitmap flag(4, 2, {200, 30, 30, 255});
    // One half-clear pixel in the far corner shows up a flipped picture, and premultiplying would
    // turn its blue of 255 into 128.
    flag.Set(3, 1, {0, 0, 255, 128});
    ImageFile::WritePng(folder / "UI/Sprites/Flag.png", flag);
    ImageFile::WritePng(folder / "Badges/Star.png", Bitmap(3, 3, {255, 220, 0, 255}));
    ImageFile::WritePng(folder / "Outside.png", Bitmap(3, 3, {255, 255, 255, 255}));
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // atlas reads it.
    std::ofstream(folder / "UI/Sprites/Broken.png") << "not a picture";

    SpriteAtlas atlas;
    // Two PNG files lie in the folder, but the count covers only the one that loaded.
    EXPECT_EQ(atlas.LoadFolder("UI/Sprites"), 1);
    EXPECT_EQ(log.Count("Broken.png"), 1) << "the broken file is named once";
    const Sprite* loaded = atlas.Find("UI/Sprites/Flag");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->size(), glm::vec2(4, 2));
    EXPECT_EQ(atlas.SpritePixel(*loaded, 0, 0), glm::u8vec4(200, 30, 30, 255));
    EXPECT_EQ(atlas.SpritePixel(*loaded, 3, 1), glm::u8vec4(0, 0, 255, 128))
        << "straight alpha, as the file has it";
    EXPECT_EQ(atlas.LoadFolder("UI/Missing"), 0);

    // Outside the sprite folder a PNG is loaded when an Image first names it.
    const Sprite& star = atlas.Get("Badges/Star", "Canvas/Badge");
    EXPECT_EQ(star.name, "Badges/Star");
    EXPECT_EQ(&atlas.Get("Badges/Star.png"), &star);
    EXPECT_EQ(&atlas.Get("UI/Sprites/Broken"), &atlas.placeholder());
    EXPECT_EQ(log.Count("Broken.png"), 1) << "a file that failed is not read again";

    // Names may not leave the resource folder.
    TempFolder inner;
    ResourceRoot innerRoot(inner.path());
    // Outside.png is a valid picture, so a placeholder here means that the name was refused. The
    // relative path counts on both temp folders having the same parent.
    EXPECT_EQ(&atlas.Get("../" + folder.path().filename().string() + "/Outside"), &atlas.placeholder());
    EXPECT_EQ(&atlas.Get((folder / "Outside").string()), &atlas.placeholder());
}

TEST(SpriteFilesTest, UnknownNamesDrawTheMagentaPlaceholderWithOneWarning) {
    LogCapture log;
    SpriteAtlas atlas;
    const Sprite& missing = atlas.Get("icon:jetpack", "Canvas/InGame/Tool3");
    EXPECT_EQ(&missing, &atlas.placeholder());
    EXPECT_EQ(atlas.SpritePixel(missing, 0, 0), glm::u8vec4(255, 0, 255, 255));
    // The second user of the same name gets no warning of its own; the log keeps the first one's
    // path.
    atlas.Get("icon:jetpack", "Canvas/InGame/Tool4");
    ASSERT_EQ(log.Count("icon:jetpack"), 1);
    EXPECT_TRUE(log.Contains("warning: UI sprite \"icon:jetpack\" is unknown (used by Canvas/InGame/Tool3)"));
    EXPECT_EQ(atlas.Get("").name, "shape:rect") << "no sprite is a plain rectangle";
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
