// Pictures of the input page with its connector panel, in English and in
// Chinese, with data loaded. Called by the screenshot program's main:
//   bool SaveInputPageScreens(const QString& folder);
// writes input_page_<lang>.png (PEQ layout, AUX3 in the three-jack layout,
// some bands shaped and one bypassed), input_page_geq_<lang>.png (GEQ layout,
// six-channel AUX and the source-mode flag set) and input_panel_<lang>.png.
#include <QDir>
#include <QImage>

#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/Music_InData.h"
#include "model/PresetImage.h"
#include "pages/input/InPutDlg.h"

namespace {

void ShapeBands(CMusic_InData& rec)
{
    const int gains[] = {240, 225, 210, 200, 185, 170, 190, 205, 215, 230, 250, 200, 180, 160, 200};
    for (int i = 0; i < 15; ++i)
        if (FilterEdit f = rec.EditFilter(i))
            f->SetGainCode(gains[i]);
    if (FilterEdit f = rec.EditFilter(9))
        f->SetBandOff(1);
}

QImage PagePicture(bool chinese, bool geq)
{
    g_bChinese = chinese ? 1 : 0;
    InitData();
    g_bOnline = 0;
    g_nAuxLayout = geq ? 2 : 0;
    g_nCurInput = geq ? 3 : 5;
    g_SysInput.auxLayout = uint8_t(g_nAuxLayout);
    g_SysInput.source = uint8_t(g_nCurInput);
    g_SysLevel.modeFlag = geq ? 1 : 0;
    CKTV_Data data;
    CMusic_InData& rec = *data.GetMusicData(g_nCurInput);
    rec.SetEqMode(geq ? 1 : 0);
    ShapeBands(rec);
    CInPutDlg page;
    page.Create(nullptr);
    page.SetSourceRecords(&data);
    page.RefreshFromRecord();
    const QImage img = page.RenderImage();
    g_SysLevel.modeFlag = 0;
    g_bChinese = 0;
    InitData();
    g_nCurInput = 1;
    g_nAuxLayout = 0;
    return img;
}

} // namespace

bool SaveInputPageScreens(const QString& folder)
{
    const QDir dir(folder);
    bool ok = true;
    for (bool chinese : {false, true}) {
        const QString lang = chinese ? QStringLiteral("cn") : QStringLiteral("en");
        const QImage peq = PagePicture(chinese, false);
        ok &= peq.save(dir.filePath("input_page_" + lang + ".png"));
        ok &= PagePicture(chinese, true).save(dir.filePath("input_page_geq_" + lang + ".png"));
        ok &= peq.copy(CInPutDlg::kPanelX, CInPutDlg::kPanelY, 860, 175).save(dir.filePath("input_panel_" + lang + ".png"));
    }
    return ok;
}
