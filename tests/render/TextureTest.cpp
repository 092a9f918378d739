#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/render/Texture.h"

namespace {
// The same writes into a texture with a full copy in memory and into one kept on the device:
// blocks inside, over the edges and overlapping, and clears.
void Paint(Texture2D& t) {
    const std::vector<std::uint8_t> ones(3 * 2 * 4, 1), twos(4 * 4 * 4, 2), threes(2 * 2 * 4, 3);
    t.SetRegion(1, 1, 3, 2, ones.data());
    t.SetRegion(-2, 5, 4, 4, twos.data());  // half off the left and top edges
    t.ClearRegion(2, 1, 5, 1);
    t.SetRegion(6, 0, 2, 2, threes.data());  // half off the right edge
    t.ClearRegion(-1, -1, 1, 10);            // entirely off the texture
}
}  // namespace

TEST(TextureTest, AnAtlasKeptOnTheDeviceReadsLikeOneInMemoryUntilUploaded) {
    Texture2D memory(7, 6);
    Texture2D device(7, 6, TextureFormat::RGBA8, TexelCopy::DeviceOnly);
    Paint(memory);
    Paint(device);
    EXPECT_FALSE(device.hasTexelsInMemory());
    EXPECT_EQ(device.texels(), memory.texels());
    EXPECT_TRUE(device.hasTexelsInMemory()) << "once looked at, it keeps its copy";
}

TEST(TextureTest, TheRendererTakesTheBlocksAndAClearDropsWhatItCovers) {
    Texture2D device(8, 8, TextureFormat::R8, TexelCopy::DeviceOnly);
    const std::vector<std::uint8_t> block(4, 9);
    device.SetRegion(0, 0, 2, 2, block.data());
    device.SetRegion(6, 6, 2, 2, block.data());
    device.ClearRegion(0, 0, 4, 4);
    std::vector<Texture2D::Block> blocks = device.TakeBlocks();
    // The fresh storage's clear, the block outside the later clear, and that clear; the block
    // under it is not sent.
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(glm::ivec4(blocks[0].x, blocks[0].y, blocks[0].w, blocks[0].h), glm::ivec4(0, 0, 8, 8));
    EXPECT_TRUE(blocks[0].texels.empty()) << "cleared";
    EXPECT_EQ(glm::ivec2(blocks[1].x, blocks[1].y), glm::ivec2(6, 6));
    EXPECT_EQ(blocks[1].texels, block);
    EXPECT_EQ(glm::ivec4(blocks[2].x, blocks[2].y, blocks[2].w, blocks[2].h), glm::ivec4(0, 0, 4, 4));
    EXPECT_TRUE(blocks[2].texels.empty()) << "cleared";
    EXPECT_TRUE(device.TakeBlocks().empty());
    EXPECT_THROW(device.texels(), std::logic_error) << "the device holds the only copy";
}

TEST(TextureTest, WritesNobodyUploadsFoldIntoOneCopyInsteadOfPilingUp) {
    Texture2D device(4, 4, TextureFormat::R8, TexelCopy::DeviceOnly);
    const std::vector<std::uint8_t> row(4, 5);
    for (int i = 0; i < 4; ++i) device.SetRegion(0, i, 4, 1, row.data());
    EXPECT_FALSE(device.hasTexelsInMemory()) << "as much as the texture itself";
    device.SetRegion(0, 0, 4, 1, row.data());
    ASSERT_TRUE(device.hasTexelsInMemory());
    EXPECT_EQ(device.texels(), std::vector<std::uint8_t>(16, 5));
}
