#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderTexture.h"
#include "tests/support/TestMeshes.h"

namespace {
int CountTexels(const Bitmap& b, glm::u8vec4 colour) {
    int n = 0;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.At(x, y) == colour) ++n;
    return n;
}

const glm::u8vec4 kWhite{255, 255, 255, 255};
const glm::u8vec4 kBlack{0, 0, 0, 255};
}  // namespace

// The null renderer is the one in use without a window, as in every headless run.
TEST(RenderTextureTest, TheMaskBrushDigsAndFillsInTrunkSpace) {
    RenderTexture mask(64, 64, false);
    mask.Clear({1, 1, 1, 1});
    EXPECT_EQ(CountTexels(mask.ReadPixels(), kWhite), 64 * 64);

    // A trunk 8 x 4 world units with its origin at (10, 20): a brush at (12, 21) with radius 1
    // covers a quarter of the width and half the height around texel (16, 16).
    Material brush("MaskBrush");
    brush.SetVector("_ScaleOffset", {10, 20, 8, 4});
    Mesh circle = Circle({12, 21}, 1.0f, 32);
    mask.DrawMesh(circle, glm::mat4(1.0f), brush, 0);
    mask.DrawMesh(circle, glm::mat4(1.0f), brush, 1);
    Bitmap dug = mask.ReadPixels();
    EXPECT_EQ(dug.At(16, 16), kBlack);
    EXPECT_EQ(dug.At(16, 47), kWhite) << "rows run from v = 0";
    EXPECT_EQ(dug.At(40, 16), kWhite);
    // An ellipse of radii 8 and 16 texels.
    double area = glm::pi<double>() * 8 * 16;
    EXPECT_NEAR(CountTexels(dug, kBlack), area, area * 0.04);

    // Passes 2 and 3 put the ground back.
    mask.DrawMesh(circle, glm::mat4(1.0f), brush, 2);
    mask.DrawMesh(circle, glm::mat4(1.0f), brush, 3);
    EXPECT_EQ(CountTexels(mask.ReadPixels(), kWhite), 64 * 64);

    // A pass the shader lacks draws nothing.
    mask.DrawMesh(circle, glm::mat4(1.0f), brush, 4);
    EXPECT_EQ(CountTexels(mask.ReadPixels(), kWhite), 64 * 64);
}

TEST(RenderTextureTest, UnlitMeshesLandByTheirMatrixAndSharedEdgesFillOnce) {
    RenderTexture target(32, 32);
    EXPECT_EQ(CountTexels(target.ReadPixels(), {0, 0, 0, 0}), 32 * 32) << "starts transparent black";
    Material red("Unlit");
    red.SetColor({1, 0, 0, 1});
    // The unit quad, moved and scaled into the middle half of the texture: two triangles with a
    // shared diagonal must cover exactly 16 x 16 texels.
    glm::mat4 place = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.5f, 0.0f)) *
                      glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    target.DrawMesh(*Primitives::Shared("quad"), place, red);
    Bitmap b = target.ReadPixels();
    EXPECT_EQ(CountTexels(b, {255, 0, 0, 255}), 16 * 16);
    EXPECT_EQ(b.At(8, 8), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(b.At(7, 8), glm::u8vec4(0, 0, 0, 0));

    // Shaders that cannot draw into a texture leave it alone.
    Material lit("Lit");
    target.Clear({0, 0, 0, 1});
    target.DrawMesh(*Primitives::Shared("quad"), place, lit);
    EXPECT_EQ(CountTexels(target.ReadPixels(), kBlack), 32 * 32);
}

TEST(RenderTextureTest, NullRendererDrawsNoFrames) {
    NullRenderer renderer;
    EXPECT_FALSE(renderer.drawsFrames());
    EXPECT_TRUE(renderer.ReadFrame().empty());
    EXPECT_EQ(Renderer::Current().name(), "Null");
    EXPECT_NEAR(Renderer::Current().aspect(), 540.0f / 960.0f, 1e-6f);
}
