/*
 * Checks that picture reading keeps to its limits: the size a PNG header states, and the folder a
 * texture path may reach. Each test writes real files into a temporary folder, loads them through
 * the engine's own calls and looks for the wording of the error, so changing those messages means
 * changing these tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/Files.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/resources/Resources.h"
#include "tests/support/TestEngine.h"

namespace {
// A real PNG whose header claims another size: the decoder reads the size from the header.
std::string PngClaiming(int width, int height) {
    // The checksum and pixel data stay those of the 2 x 2 picture; just the eight size bytes
    // change.
    std::string png = ImageFile::EncodePng(Bitmap(2, 2, {10, 20, 30, 255}));
    // PNG stores integers with the high byte first: 20000 is 0x4E20 and becomes 00 00 4E 20.
    auto put = [&png](size_t at, int value) {
        for (int k = 0; k < 4; ++k)
            png[at + static_cast<size_t>(k)] = static_cast<char>((value >> (24 - 8 * k)) & 0xff);
    };
    put(16, width);  // IHDR width and height, right after the signature and the chunk head
    put(20, height);
    return png;
}

// A successful read gives "no error", which contains none of the expected text, so the caller's
// check fails and prints it.
std::string ReadError(const std::filesystem::path& file) {
    try {
        ImageFile::ReadPng(file);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(PictureBoundsTest, APictureTooLargeIsRefusedFromItsHeaderBeforeDecoding) {
    TempFolder folder;
    // The last two sizes exceed the limit on one side alone. Both hold far fewer pixels than 4096
    // x 4096, so a limit on the area would let them through.
    for (auto [w, h] : {std::pair{20000, 20000}, std::pair{4097, 16}, std::pair{16, 5000}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        folder.Write("Big.png", PngClaiming(w, h));
        std::string error = ReadError(folder / "Big.png");
        EXPECT_NE(error.find("Big.png: the picture is " + std::to_string(w) + " x " + std::to_string(h) +
                             " pixels; at most 4096 x 4096 are read"),
                  std::string::npos)
            << error;
    }
    ImageFile::WritePng(folder / "Small.png", Bitmap(3, 2, {1, 2, 3, 255}));
    EXPECT_EQ(ImageFile::ReadPng(folder / "Small.png").width, 3);
}

TEST(PictureBoundsTest, TexturePathsStayInsideTheResourceFolder) {
    TempFolder folder;
    std::string picture = ImageFile::EncodePng(Bitmap(2, 2, {1, 2, 3, 255}));
    folder.Write("Outside.png", picture);
    folder.Write("Resources/Textures/Inside.png", picture);
    ResourceRoot root{folder / "Resources"};
    EXPECT_TRUE(Texture2D::Load("Textures/Inside"));
    // The first three lead to Outside.png, which exists, so a missing file cannot be the reason
    // for the error. The third starts in a real subfolder and then climbs out: Textures/.. is the
    // root, and one more step up leaves it.
    for (const std::string& path : std::vector<std::string>{"../Outside", (folder / "Outside").string(),
                                                            "Textures/../../Outside", "C:x"}) {
        SCOPED_TRACE(path);
        folder.Write("Resources/Materials/M.json", nlohmann::json{{"textures", {{"main", path}}}}.dump());
        std::string error = "no error";
        try {
            Material::Load("Materials/M");
        } catch (const LoadError& e) {
            error = e.what();
        }
        // The message has to name the material file, the field in it and the reason.
        EXPECT_NE(error.find("M.json"), std::string::npos) << error;
        EXPECT_NE(error.find("textures.main"), std::string::npos) << error;
        EXPECT_NE(error.find("leads outside the resource folder"), std::string::npos) << error;
    }
}
}  // namespace
