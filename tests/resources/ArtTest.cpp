// The artwork table covers the ids the windows use and every face renders at
// its size.
#include <set>

#include <gtest/gtest.h>

#include "model/Globals.h"
#include "resources/ArtPainter.h"
#include "resources/DialogTemplates.h"
#include "resources/ResourceIds.h"
#include "support/GuiTestHooks.h"

using namespace resources;

namespace {

class ArtTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
};

TEST_F(ArtTest, EveryRowRendersAtItsSizeAndIdsAreUnique)
{
    std::set<std::pair<int, int>> seen;
    for (const ArtEntry& e : AllArt()) {
        EXPECT_TRUE(seen.insert({int(e.type), e.id}).second) << "duplicate id " << e.id;
        const QPixmap pm = ArtPixmap(e.type, e.id);
        ASSERT_FALSE(pm.isNull()) << e.id;
        EXPECT_EQ(pm.size(), ArtSize(e)) << e.id;
        if (e.width > 0) {
            EXPECT_EQ(pm.size(), QSize(e.width, e.height)) << e.id;
        }
        // Something is drawn: not one flat colour.
        const QImage img = pm.toImage();
        const QRgb first = img.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < img.height() && !varied; ++y)
            for (int x = 0; x < img.width() && !varied; ++x)
                varied = img.pixel(x, y) != first;
        EXPECT_TRUE(varied) << "face " << e.id << " is blank";
    }
}

TEST_F(ArtTest, CacheStaysWithinItsBudgetAndKeepsRecentFaces)
{
    ClearArtCache();
    for (const ArtEntry& e : AllArt())
        ArtPixmap(e.type, e.id);
    EXPECT_LE(ArtCacheBytes(), kArtCacheBudgetBytes);
    EXPECT_GT(ArtCacheBytes(), kArtCacheBudgetBytes / 2);
    // A face in use comes from the cache on every paint, not drawn again.
    const ArtEntry& last = AllArt().back();
    EXPECT_EQ(ArtPixmap(last.type, last.id).cacheKey(), ArtPixmap(last.type, last.id).cacheKey());
    // An evicted face is drawn again and looks the same.
    const ArtEntry& first = AllArt().front();
    const QImage before = ArtPixmap(first.type, first.id).toImage();
    for (const ArtEntry& e : AllArt())
        ArtPixmap(e.type, e.id);
    EXPECT_EQ(ArtPixmap(first.type, first.id).toImage(), before);
    ClearArtCache();
    EXPECT_EQ(ArtCacheBytes(), 0);
}

// Ids the pages, strips and panels pass to their buttons and backgrounds.
TEST_F(ArtTest, IdsInUseHaveRows)
{
    const int bitmaps[] = {285, 869, 913, 756, 757, 275, 903, 916, 287, 286, 901, 902, 758, 759, 784, 785, 914, 915,
        383, 389, 523, 7030, 788, 789, 818, 854, 809, 810, 825, 826, 870, 871, 855, 856, 874, 772, 778, 716, 718,
        4946, 4947, 4948, 4949, 773, 774, 775, 776, 779, 780, 781, 782, 8701, 8702, 8710, 8711, 8720, 8721, 8730, 8731,
        8740, 8741, 8742, 8743, 8750, 8751, 8752, 8753, 526, 527, 528, 529, 530, 531, 4376, 4377, 594, 595, 596, 641,
        822, 853, 819, 820, 821, 904, 905, 906, 907, 908, 909, 910, 911, 798, 799, 808, 811, 812, 813, 800, 801, 802,
        803, 600, 599, 597, 604, 603, 601, 697, 698, 699, 2827, 2828, 2830, 2831, 2832, 2833, 2834, 2835, 2836, 2837,
        2838, 796, 797, 8830, 8831, 8832, 8833, 708, 709, 3990, 710, 712, 713, 357, 358, 282, 281, 610, 611, 612, 613,
        614, 616, 620, 621, 622, 626, 627, 628, 832, 388, 387, 539, 538, 912, 4410, 828, 829, 830, 831, 833, 834, 835,
        836};
    for (int id : bitmaps)
        EXPECT_TRUE(HasArt(ArtType::Bitmap, id)) << "bitmap " << id;
    auto range = [](int from, int to, ArtType type = ArtType::Bitmap) {
        for (int id = from; id <= to; ++id)
            EXPECT_TRUE(HasArt(type, id)) << (type == ArtType::Png ? "png " : "bitmap ") << id;
    };
    range(400, 407); range(410, 417); range(420, 427); range(452, 465); range(837, 852); range(857, 868);
    range(875, 898); range(4200, 4224); range(4230, 4254); range(4300, 4308); range(4310, 4318);
    range(4320, 4328); range(4330, 4338); range(4370, 4385); range(4388, 4389); range(4810, 4816);
    range(4820, 4826); range(4830, 4836); range(4840, 4846); range(4850, 4856); range(4860, 4866);
    range(4870, 4876); range(4880, 4886); range(4890, 4895); range(4900, 4905); range(8100, 8106);
    range(8110, 8116); range(8120, 8126); range(8130, 8136); range(8140, 8146); range(8150, 8156);
    range(8200, 8206); range(8210, 8216);
    range(654, 654, ArtType::Png); range(655, 663, ArtType::Png); range(667, 678, ArtType::Png);
    range(688, 690, ArtType::Png); range(700, 705, ArtType::Png); range(710, 712, ArtType::Png);
    range(4430, 4456, ArtType::Png); range(7100, 7108, ArtType::Png); range(7110, 7118, ArtType::Png);
    range(7120, 7125, ArtType::Png); range(582, 590, ArtType::Png); 
    for (int base = 7330; base <= 7440; base += 10)
        range(base, base + 5, ArtType::Png); // delay-link switches
}

TEST_F(ArtTest, BilingualFacesCarryTheirLanguage)
{
    const ArtEntry* en = FindArt(ArtType::Bitmap, 4300);
    const ArtEntry* cn = FindArt(ArtType::Bitmap, 4310);
    ASSERT_TRUE(en && cn);
    EXPECT_STREQ(en->Label(), "Output");
    EXPECT_STREQ(cn->Label(), "输出");
    EXPECT_NE(BitmapArt(4300).toImage(), BitmapArt(4310).toImage());
}

TEST_F(ArtTest, SharedFacesAreDrawnInTheWindowsLanguage)
{
    // One id for both languages (output names, on/off, mix, mute, the device
    // pictures): each language gets its own face, and switching back gives
    // the first one again, never the other language's from the cache.
    for (int id : {400, 417, 427, 526, 531, 4377, 857, 868, 819, 814, 817, 275, 903, 916})
        EXPECT_TRUE(FindArt(ArtType::Bitmap, id)->shared) << id;
    for (const ArtEntry& e : AllArt()) {
        if (!e.shared)
            continue;
        g_bChinese = 0;
        const QImage english = ArtPixmap(e.type, e.id).toImage();
        g_bChinese = 1;
        EXPECT_STREQ(e.Label(), e.cn) << e.id;
        EXPECT_NE(ArtPixmap(e.type, e.id).toImage(), english) << e.id;
        g_bChinese = 0;
        EXPECT_EQ(ArtPixmap(e.type, e.id).toImage(), english) << e.id;
    }
}

TEST_F(ArtTest, UnknownIdsAndOpenSizesFallBackToTheControlRectangle)
{
    EXPECT_FALSE(HasArt(ArtType::Bitmap, 9999));
    EXPECT_EQ(BitmapArt(9999, QSize(40, 12)).size(), QSize(40, 12));
    EXPECT_FALSE(BitmapArt(9999).isNull());
    // The same id and size come from the cache.
    EXPECT_EQ(BitmapArt(529).cacheKey(), BitmapArt(529).cacheKey());
}

TEST_F(ArtTest, BackgroundsThatLookAlikeShareOneDrawing)
{
    ClearArtCache();
    // The output page's English backgrounds 286, 902 and 759 carry the same
    // label at the same size; the Chinese 287 and the offline 915 do not.
    const QPixmap a = BitmapArt(286), b = BitmapArt(902), c = BitmapArt(759);
    EXPECT_EQ(a.cacheKey(), b.cacheKey());
    EXPECT_EQ(a.cacheKey(), c.cacheKey());
    EXPECT_NE(a.cacheKey(), BitmapArt(287).cacheKey());
    EXPECT_NE(a.toImage(), BitmapArt(287).toImage());
    EXPECT_NE(a.toImage(), BitmapArt(915).toImage());
    ClearArtCache();
}

} // namespace


TEST(DialogTemplatesTest, EveryTemplateIsFoundByIdAndFitsItsControls)
{
    testing_gui::EnsureApp();
    for (int idd : {IDD_DISPLAY, IDD_MESSAGE_BOX, IDD_PASSWORD}) {
        const platform::DialogTemplate* t = resources::FindDialogTemplate(idd);
        ASSERT_NE(t, nullptr) << idd;
        const QSize size = t->PixelSize();
        for (const platform::DialogControl& c : t->controls) {
            const QRect r = t->PixelRect(c);
            // Controls may touch the edge by a unit (the message text starts at -1).
            EXPECT_LE(r.right(), size.width() + 2) << idd << " control " << c.id;
            EXPECT_LE(r.bottom(), size.height() + 2) << idd << " control " << c.id;
        }
    }
    EXPECT_EQ(resources::FindDialogTemplate(-7), nullptr);
}
