// Pictures of the equaliser response graph, in English and in Chinese.
// Called by the screenshot program's main:
//   bool SaveGraphScreens(const QString& folder);
// writes graph_output_<lang>.png (an output with its crossovers, a selected
// band and the other outputs' curves overlaid), graph_bypass_<lang>.png
// (every band off) and graph_music_<lang>.png (a music input with the
// pointer on a band) into the folder.
#include <QDir>
#include <QImage>

#include "controls/FStatic.h"
#include "model/FilterEdit.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/SpeakerRoles.h"

namespace {

// Both the output and music pictures render the graph at this size.
constexpr int kGraphWidth = 953;
constexpr int kGraphHeight = 320;

// Gives output n fixed band values that depend only on n; the gain is a row chosen by n % 2 plus
// (n*7) % 30 − 15, so n = 3 adds 21 − 15 = 6. The width code is 60 + (b*37 + n*11) % 120, which
// stays within 60..179.
void ShapeOutput(CKTV_OutData& out, int n)
{
    static const int gains[][10] = {
        {260, 140, 230, 180, 250, 200, 170, 240, 210, 150},
        {150, 230, 260, 190, 200, 210, 240, 180, 170, 250},
    };
    for (int b = 0; b < 10; ++b) {
        FilterEdit band = out.EditFilter(b);
        band->SetGainCode(gains[n % 2][b] + (n * 7) % 30 - 15);
        band->SetBwCode(60 + (b * 37 + n * 11) % 120);
    }
    // The crossover record's first field is 40 + 25n and its fourth is 6000 + 1700n, so n = 7
    // gives 215 and 17900; the other fields cycle with n mod 3 and n mod 7.
    out.SetXoverFromRecord({uint16_t(40 + n * 25), uint8_t(n % 3), uint8_t(1 + n % 7),
                            uint16_t(6000 + n * 1700), uint8_t((n + 1) % 3), uint8_t(1 + (n + 3) % 7)});
}

QImage OutputPicture(bool chinese, bool bypass)
{
    // The globals are set before InitData and before the data is built, so both see an offline
    // state and eight outputs.
    g_bChinese = chinese ? 1 : 0;
    g_bOnline = 0;
    g_nOutChannels = 8;
    InitData();
    CKTV_Data data;
    // In bypass the data keeps what InitData and the constructor give it, and no overlay or link
    // group is set.
    if (!bypass) {
        for (int o = 0; o < 8; ++o)
            ShapeOutput(*data.GetOutData(o), o);
        for (int o = 0; o < 8; ++o)
            g_bCurveOverlay[o] = 1;
        g_nLinkGroup[0] = g_nLinkGroup[2] = 1;
    }
    CFStatic graph;
    graph.resize(kGraphWidth, kGraphHeight);
    graph.SetLinkBitmap(709, 3990);
    graph.Attach(&data, CFStatic::kOutput);
    graph.ShowOutput(0);
    graph.SetMode(CFStatic::kOutput);
    graph.Redraw(bypass ? -1 : 2);
    const QImage image = graph.RenderImage();
    // The overlay flags and link groups of all eight outputs are cleared after rendering, so
    // pictures made later don't carry them over.
    for (int o = 0; o < 8; ++o) {
        g_bCurveOverlay[o] = 0;
        g_nLinkGroup[o] = 0;
    }
    return image;
}

QImage MusicPicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    g_bOnline = 0;
    InitData();
    CKTV_Data data;
    CMusic_InData* music = data.GetMusicData(1);
    // Only the gain is set on music input 1's 15 bands.
    const int gains[] = {250, 230, 180, 160, 200, 220, 260, 240, 190, 170, 210, 230, 250, 200, 180};
    for (int b = 0; b < 15; ++b)
        music->EditFilter(b)->SetGainCode(gains[b]);
    CFStatic graph;
    graph.resize(kGraphWidth, kGraphHeight);
    graph.Attach(&data, CFStatic::kMusic);
    graph.ShowMusicInput(1);
    graph.SetMode(CFStatic::kMusic);
    graph.Redraw(6);
    return graph.RenderImage();
}

} // namespace

// Saves three pictures for each language, English first; any failed save makes the result false.
bool SaveGraphScreens(const QString& folder)
{
    const QDir dir(folder);
    bool ok = true;
    for (bool chinese : {false, true}) {
        const QString lang = chinese ? QStringLiteral("cn") : QStringLiteral("en");
        ok &= OutputPicture(chinese, false).save(dir.filePath("graph_output_" + lang + ".png"));
        ok &= OutputPicture(chinese, true).save(dir.filePath("graph_bypass_" + lang + ".png"));
        ok &= MusicPicture(chinese).save(dir.filePath("graph_music_" + lang + ".png"));
    }
    g_bChinese = 0;
    return ok;
}
