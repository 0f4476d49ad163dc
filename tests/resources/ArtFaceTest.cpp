// A face reference draws nothing until its pixmap is asked for, and then
// gives the same face as the cache.
#include <gtest/gtest.h>

#include "resources/ArtFace.h"
#include "resources/ArtPainter.h"
#include "support/GuiTestHooks.h"

using namespace resources;

namespace {

class ArtFaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
    void SetUp() override { ClearArtCache(); }
    void TearDown() override { ClearArtCache(); }
};

TEST_F(ArtFaceTest, SizeIsKnownWithoutDrawingAndThePixmapComesFromTheCache)
{
    // 825 is a full mix-page background, 874 a channel line with an open size.
    const ArtFace back = ArtFace::Bitmap(825);
    const ArtFace line = ArtFace::Bitmap(874, QSize(300, 20));
    const QSize backSize = back.Size(), lineSize = line.Size();
    EXPECT_EQ(ArtCacheBytes(), 0);

    const QPixmap pm = back.Pixmap();
    EXPECT_GT(ArtCacheBytes(), 0);
    EXPECT_EQ(pm.size(), backSize);
    EXPECT_EQ(pm.cacheKey(), BitmapArt(825).cacheKey());
    EXPECT_EQ(line.Pixmap().size(), lineSize);
    EXPECT_EQ(line.Pixmap().cacheKey(), BitmapArt(874, QSize(300, 20)).cacheKey());
}

TEST_F(ArtFaceTest, UnsetAndUnknownFaces)
{
    const ArtFace unset;
    EXPECT_FALSE(unset.IsSet());
    EXPECT_TRUE(unset.Pixmap().isNull());
    EXPECT_FALSE(unset.Size().isValid());

    // An id without a row draws a plain face of the fallback size, as the cache does.
    const ArtFace unknown = ArtFace::Bitmap(9999, QSize(40, 12));
    EXPECT_EQ(unknown.Size(), QSize(40, 12));
    EXPECT_FALSE(unknown.Pixmap().isNull());
    EXPECT_EQ(ArtFace::Png(9999).Size(), PngArt(9999).size());
}

} // namespace
