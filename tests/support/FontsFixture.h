#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/FontAtlas.h"
#include "platform/ui/SpriteAtlas.h"

// A sprite atlas and the game's fonts, opened once per test suite (opening them is slow).
class FontsFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        atlas_ = std::make_unique<SpriteAtlas>();
        fonts_ = std::make_unique<FontAtlas>(*atlas_);
    }
    static void TearDownTestSuite() {
        fonts_.reset();
        atlas_.reset();
    }

    static inline std::unique_ptr<SpriteAtlas> atlas_;
    static inline std::unique_ptr<FontAtlas> fonts_;
};
