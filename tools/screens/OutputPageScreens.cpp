// Pictures of the output page, in English and in Chinese: with 8 and 6
// outputs, in GEQ mode, with the data lock on, before any connection and
// with the delays linked.
// Called by the screenshot program's main:
//   bool SaveOutputPageScreens(const QString& folder);
// writes output_page_<state>_<lang>.png into the folder.
#include <QDir>
#include <QImage>

#include "link/LinkSession.h"
#include "model/FilterEdit.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRoles.h"
#include "pages/PageHost.h"
#include "pages/output/OutputDlg.h"

namespace {

// This page host has no window and owns its own link session and group table. EverConnected
// returns the value passed in, so a page can be shown as connected (1) or as never connected (0).
class ScreenHost : public CPageHost {
public:
    explicit ScreenHost(int connected) : m_connected(connected) {}
    platform::MessageTarget* HostWindow() override { return nullptr; }
    CLinkSession& Link() override { return m_session; }
    CLinkGroupTable& Groups() override { return m_groups; }
    int EverConnected() const override { return m_connected; }

private:
    int m_connected;
    CLinkSession m_session;
    CLinkGroupTable m_groups;
};

// Band b of output o takes gains[(b + o) % 10]; for example, output 2, band 9 takes gains[1] =
// 140. The band width code is 60 + (b*37 + o*11) % 120, which stays between 60 and 179. The role
// table has 8 entries, which covers the 8 or 6 outputs used here.
void LoadData(CKTV_Data& data, int geq)
{
    static const int gains[10] = {260, 140, 230, 180, 250, 200, 170, 240, 210, 150};
    static const int roles[8] = {kRoleFLTweeter, 2, kRoleFLWoofer, kRoleFRTweeter, 8, kRoleFRWoofer, kRoleLSub, kRoleRSub};
    for (int o = 0; o < g_nOutChannels; ++o) {
        CKTV_OutData& out = *data.GetOutData(o);
        for (int b = 0; b < 10; ++b) {
            FilterEdit band = out.EditFilter(b);
            band->SetGainCode(gains[(b + o) % 10]);
            band->SetBwCode(60 + (b * 37 + o * 11) % 120);
        }
        SetOutputRole(o, roles[o]);
        // The delays rise in steps of 24, from 12 for output 0 to 180 for output 7.
        out.SetDelay(24 * o + 12);
    }
    data.GetOutData(0)->SetPolarity(1);
    if (geq) {
        // GEQ with a low shelf on band 1, so the shelf's slope list shows too.
        data.GetOutData(0)->SetEqMode(1);
        data.GetOutData(0)->EditFilter(0)->SetFilterType(CFilter::LowShelf);
    }
    // This turns on the overlay flag at index 2. PagePicture clears all eight flags after
    // rendering.
    g_bCurveOverlay[2] = 1;
}

QImage PagePicture(bool chinese, int outputs, int locked, int connected, int geq = 0, bool delayLinks = false)
{
    g_bChinese = chinese ? 1 : 0;
    g_bOnline = 0;
    g_nOutChannels = outputs;
    g_nCurOutput = 0;
    g_nCurInput = 1;
    // The output count and the current channels are set before InitData. The lock flag is set
    // after it and cleared again at the end of the function.
    InitData();
    g_bDataLocked = locked;
    CKTV_Data data;
    LoadData(data, geq);
    ScreenHost host(connected);
    COutputDlg page(&host);
    page.Create(nullptr);
    page.AttachGraph(&data);
    page.m_pData = &data;
    // The page is given the data and its graph before the role map is laid out and the page is
    // refreshed from the current channel.
    page.RelayoutRoleMap();
    page.RefreshFromChannel();
    if (delayLinks) {
        // Every delay-link switch shown is switched on: the linked fields show their arrows.
        for (int k = 0; k < COutputDlg::kLinkSwitches; ++k)
            if (page.m_btnLink[k].isVisibleTo(&page))
                page.SendMessage(platform::WM_COMMAND,
                                 platform::MakeWParam(uint16_t(COutputDlg::IDC_DELAY_LINK + k), platform::BN_CLICKED), 0);
    }
    // The page is sized to its fixed dimensions before the redraw and the render, so the image
    // takes those dimensions.
    page.resize(COutputDlg::kPageWidth, COutputDlg::kPageHeight);
    page.m_graph.Redraw(2);
    QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
    page.render(&image);
    // The overlays, the lock and the output count are reset so the next picture starts from 8
    // unlocked outputs with no overlay.
    for (int o = 0; o < 8; ++o)
        g_bCurveOverlay[o] = 0;
    g_bDataLocked = 0;
    g_nOutChannels = 8;
    return image;
}

} // namespace

// Each language writes six pictures. The arguments are, in order: language, outputs, locked,
// connected, GEQ, delay links.
bool SaveOutputPageScreens(const QString& folder)
{
    const QDir dir(folder);
    bool ok = true;
    for (bool chinese : {false, true}) {
        const QString lang = chinese ? QStringLiteral("cn") : QStringLiteral("en");
        ok &= PagePicture(chinese, 8, 0, 1).save(dir.filePath("output_page_8out_" + lang + ".png"));
        ok &= PagePicture(chinese, 6, 0, 1).save(dir.filePath("output_page_6out_" + lang + ".png"));
        ok &= PagePicture(chinese, 8, 1, 1).save(dir.filePath("output_page_locked_" + lang + ".png"));
        ok &= PagePicture(chinese, 8, 0, 0).save(dir.filePath("output_page_offline_" + lang + ".png"));
        ok &= PagePicture(chinese, 8, 0, 1, 1).save(dir.filePath("output_page_geq_" + lang + ".png"));
        ok &= PagePicture(chinese, 8, 0, 1, 0, true).save(dir.filePath("output_page_delaylink_" + lang + ".png"));
    }
    g_bChinese = 0;
    return ok;
}
