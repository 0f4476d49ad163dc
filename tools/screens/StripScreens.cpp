// Pictures of the row below the pages (master volume panel, delay-unit
// panel and the output strips, with eight and with six outputs) and of the
// L/R-link, map-reset and channel-pair dialogs, in English and Chinese.
// Called by the screenshot program's main:
//   bool SaveStripScreens(const QString& folder);
#include <memory>
#include <vector>

#include <QDir>
#include <QImage>

#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRoles.h"
#include "pages/input/GainDlg.h"
#include "pages/output/All_Link_Dlg.h"
#include "pages/output/CH_Link_Dlg.h"
#include "pages/output/DelayDlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/ReMap_Dlg.h"
#include "resources/ArtPainter.h"

using namespace platform;

// Dialogs side by side, each with its caption drawn above it (ControlsScreens.cpp).
QImage DialogSheet(const QList<Dialog*>& dialogs);

namespace {

// The bottom row as the main window shows it, 1284 pixels wide.
QImage StripRowPicture(bool chinese, int outputs, bool variant)
{
    g_bChinese = chinese ? 1 : 0;
    InitData();
    g_nOutChannels = outputs;
    g_nCurOutput = variant ? 2 : 1;
    CKTV_Data data;
    // A setting worth looking at: levels, an output switched off, an inverted
    // one, delays, mix switches and one link group.
    for (int i = 0; i < outputs; ++i) {
        CKTV_OutData* rec = data.GetOutData(i);
        rec->SetGain(600 - 45 * i);
        rec->SetDelay(24 * i);
        rec->SetOn(i != 3);
        rec->SetPolarity(i == 2);
        g_nLinkGroup[i] = (i == 1 || i == 4) ? 1 : 0;
    }
    data.GetOutData(0)->SetGain(0);
    Dialog row(nullptr);
    row.resize(1284, 250);
    row.SetBackgroundColor(QColor(0x12, 0x15, 0x1a));
    auto* gain = new CGainDlg(&row);
    gain->Create(&row);
    gain->SetDataRoot(&data);
    gain->SetSliderBitmaps(357);
    gain->SetThumbBitmaps(358, 282);
    gain->SetSliderRange(0, 75);
    gain->MoveWindow(10, 5, 84, 236);
    gain->SetVolume(variant ? 0 : 60);
    gain->SetMuteCheck(variant);
    auto* delay = new CDelayDlg(&row);
    delay->Create(&row);
    delay->MoveWindow(112, 7, 89, 240);
    delay->RefreshButtons(!variant, 0, variant);
    if (variant)
        delay->m_btnMixer.SetCheck(1);
    std::vector<COutRoute_Dlg*> strips;
    for (int i = 0; i < outputs; ++i) {
        auto* s = new COutRoute_Dlg(&row);
        s->m_nChannel = i;
        s->m_pOutData = data.GetOutData(i);
        s->Create(&row);
        s->m_btnSelect.SetBitmaps(400 + i, 420 + i, 410 + i, 410 + i, 420 + i, 400 + i);
        const int x = outputs == 8 ? 205 + 134 * i : 225 + 179 * i;
        s->MoveWindow(x, 5, 129, 240);
        CKTV_OutData* rec = data.GetOutData(i);
        s->SetLevel(rec->GetGain());
        s->SetDelayValue(rec->GetDelay());
        s->SetDelayUnit(variant ? 1 : 0);
        s->SetOnState(rec->GetOn());
        s->SetPolarityState(rec->GetPolarity());
        for (int k = 1; k <= 4; ++k)
            s->SetMixOn(k, (i + k) % 3 == 0);
        s->SetSelected(g_nLinkGroup[i] ? g_nLinkGroup[i] == g_nLinkGroup[g_nCurOutput] : i == g_nCurOutput);
        s->UpdateLinkFaces();
        s->m_btnLink.SetCheck(g_nLinkGroup[i] != 0);
        strips.push_back(s);
    }
    if (variant) {
        // The master panel in output-pair mode, as after a click on its mode button.
        gain->m_btnMode.SetCheck(1);
        gain->m_sliderMaster.hide();
        gain->m_editMaster.Show(SW_HIDE);
        gain->m_sliderPair.show();
        gain->m_editPair.Show(SW_SHOW);
        gain->SetPairValue(std::min(strips[outputs - 1]->LevelPos(), strips[outputs - 2]->LevelPos()));
    }
    row.show();
    QImage img = row.grab().toImage();
    for (int i = 0; i < kMaxOutputs; ++i)
        g_nLinkGroup[i] = 0;
    return img;
}

QImage LinkDialogsPicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    CAll_Link_Dlg link;
    link.Create(nullptr);
    CReMap_Dlg remap;
    remap.Create(nullptr);
    CCH_Link_Dlg pair;
    pair.m_nPair = 1;
    pair.Create(nullptr);
    return DialogSheet({&link, &remap, &pair});
}

} // namespace

bool SaveStripScreens(const QString& folder)
{
    const QDir dir(folder);
    bool ok = true;
    for (bool chinese : {false, true}) {
        const QString lang = chinese ? "cn" : "en";
        ok &= StripRowPicture(chinese, 8, false).save(dir.filePath("strips8_" + lang + ".png"));
        ok &= StripRowPicture(chinese, 6, true).save(dir.filePath("strips6_" + lang + ".png"));
        ok &= LinkDialogsPicture(chinese).save(dir.filePath("link_dialogs_" + lang + ".png"));
    }
    g_bChinese = 0;
    g_nOutChannels = 8;
    return ok;
}
