// Pictures of the faders, the level lamps, the connection indicator and the
// limiter curve graphs, in English and in Chinese. Called by the screenshot
// program's main:
//   bool SaveFaderLampScreens(const QString& folder);
// writes faders_lamps_<lang>.png into the folder and returns false when a
// picture could not be written.
#include <QDir>
#include <QImage>

#include "controls/BitmapSlider.h"
#include "controls/COM_EXT_LIMStatic.h"
#include "controls/FontStatic.h"
#include "controls/SLamp.h"
#include "controls/Show_Link.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Fonts.h"

using namespace platform;

namespace {

// Makes an 18 px high caption with id 0 and a 14-point font style; callers here don't use the
// returned pointer.
CFontStatic* Label(QWidget* parent, int x, int y, int w, const QString& text)
{
    auto* label = new CFontStatic(parent, 0);
    label->setGeometry(x, y, w, 18);
    label->SetFontStyle(QString(), 14, RGB(200, 206, 214), 0x01 | 0x40);
    label->SetCaption(text);
    return label;
}

// Passes the same channel bitmap for both channel slots and the thumb bitmap with its active form;
// an overlay is set only when nonzero, and the position is set last, after range, margins and
// mode.
CBitmapSlider* Fader(QWidget* parent, int id, QPoint at, int channel, int thumb, int active, int overlay, QMargins m,
                     int max, int mode, int value)
{
    auto* f = new CBitmapSlider(parent, id);
    f->move(at);
    f->SetChannelBitmaps(channel, channel, false, CBitmapSlider::kColorFromPixel, 0, 0);
    f->SetThumbBitmaps(thumb, active, true, CBitmapSlider::kColorFromPixel, 0, 0);
    if (overlay)
        f->SetThumbOverlayBitmap(overlay);
    f->SetRange(0, max, false);
    f->SetMargins(m.left(), m.top(), m.right(), m.bottom());
    f->SetMode(mode);
    f->SetPos(value);
    return f;
}

QImage FaderLampPicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    Dialog page(nullptr);
    page.resize(1010, 520);
    page.SetBackgroundColor(QColor(0x1E, 0x23, 0x2A));
    // This lambda just picks the English or Chinese UTF-8 literal by language; it is local and not
    // Qt's translation function.
    auto tr = [chinese](const char* en, const char* cn) { return chinese ? QString::fromUtf8(cn) : QString::fromUtf8(en); };

    // Faders: master volume, a level-page fader, band-gain faders in their states.
    Label(&page, 12, 8, 300, tr("Faders: master, level, band gains", "推子：总音量、电平、频段增益"));
    Label(&page, 130, 280, 180, tr("middle, top, bottom, active, off", "中间、最高、最低、激活、禁用"));
    // The master fader has range 0..75 at 60; the level fader has range 0..600 at 400 and is made
    // active.
    Fader(&page, 1, QPoint(12, 34), 357, 358, 282, 0, QMargins(1, 3, 1, 3), 75, 0, 60);
    auto* level = Fader(&page, 2, QPoint(56, 34), 539, 538, 282, 0, QMargins(16, 4, 1, 4), 600, 0, 400);
    level->SetActive(1);
    // Five band faders sit 34 px apart, each with range 0..240 and its position from gains[k];
    // index 3 is made active and index 4 disabled, following the order of the label at 285.
    const int gains[] = {200, 320, 80, 260, 150};
    for (int k = 0; k < 5; ++k) {
        auto* band = Fader(&page, 10 + k, QPoint(130 + 34 * k, 34), 610, 611, 613, 628, QMargins(0, 4, 0, 4), 240,
                           CBitmapSlider::kModeEqGain, gains[k]);
        if (k == 3)
            band->SetActive(1);
        if (k == 4)
            band->Enable(0);
    }

    // Level lamps of eight outputs, as the level page shows status bytes.
    Label(&page, 340, 8, 300, tr("Level lamps", "电平指示灯"));
    // states[i] goes raw to SetState for rows 1 to 7; row 0 is cleared instead, so states[0] is
    // never read.
    const int states[8] = {0x00, 0x01, 0x03, 0x05, 0x07, 0x19, 0x79, 0x49};
    for (int i = 0; i < 8; ++i) {
        Label(&page, 340, 34 + 26 * i, 70, tr("Output ", "输出 ") + QString::number(i + 1));
        auto* lamp = new CSLamp(&page, 4800 + i);
        lamp->setGeometry(412, 38 + 26 * i, 130, 10);
        lamp->InitLayout();
        if (i == 0)
            lamp->Clear();
        else
            lamp->SetState(states[i]);
    }

    // The connection indicator: blinking (both phases) and steady.
    Label(&page, 340, 250, 300, tr("Connection indicator", "连接指示"));
    // One font is made here and shared by all three indicators, with the typeface name picked by
    // language.
    const QFont font = MakeFont(chinese ? QStringLiteral("宋体") : QStringLiteral("Arial"), -12);
    // Indicators 0 and 1 both blink; indicator 1 is given one blink timer tick by hand, so the two
    // are caught in opposite phases, and indicator 2 shows the steady connected text.
    for (int k = 0; k < 3; ++k) {
        auto* link = new CShow_Link(&page);
        link->Create(k < 2 ? tr("Not connected devices", "未连接设备") : tr("Connected device", "已连接设备"),
                     BS_PUSHBUTTON | WS_VISIBLE, QRect(340, 276 + 28 * k, 200, 20), &page, 2776);
        link->SetTextFont(font);
        if (k < 2) {
            link->StartBlink();
            if (k == 1)
                link->DeliverTimer(CShow_Link::kBlinkTimer); // the red phase
        }
    }

    // Limiter graphs: the advanced dialog's size and the system page's.
    static CKTV_Data* data = [] {
        InitData();
        return new CKTV_Data;
    }();
    // Outputs 0 to 4 get different thresholds with the same two other arguments, 10 and 100, so
    // each graph's curve differs.
    const int thresholds[5] = {300, 200, 380, 100, 420};
    for (int i = 0; i < 5; ++i)
        data->GetOutData(i)->SetLimiter(thresholds[i], 10, 100);
    Label(&page, 560, 8, 440, tr("Limiter curves (advanced settings, system page)", "限幅曲线（高级设置、系统页）"));
    // Every graph made by this lambda uses id 2764, is given the shared data and then has its
    // channel selected.
    auto graph = [&](QRect r, int channel) {
        auto* g = new CCOM_EXT_LIMStatic(&page, 2764);
        g->setGeometry(r);
        g->InitLayout();
        g->SetMode(CCOM_EXT_LIMStatic::kModeLimiter);
        g->SetData(data);
        g->SelectChannel(channel);
    };
    // Two large graphs show channels 0 and 1, and four small ones 110 px apart show channels 1 to
    // 4.
    graph(QRect(560, 34, 192, 156), 0);
    graph(QRect(770, 34, 192, 156), 1);
    for (int k = 0; k < 4; ++k)
        graph(QRect(560 + 110 * k, 210, 100, 146), k + 1);
    // This graph gets no SetData, unlike those made by the lambda.
    auto* bare = new CCOM_EXT_LIMStatic(&page, 2765);
    bare->setGeometry(560, 370, 192, 140);
    bare->InitLayout();
    bare->SetMode(CCOM_EXT_LIMStatic::kModeLimiter);
    bare->SelectChannel(0); // no output: frame and grid only

    QImage img = page.grab().toImage();
    g_bChinese = 0;
    return img;
}

} // namespace

bool SaveFaderLampScreens(const QString& folder)
{
    const QDir dir(folder);
    bool ok = true;
    for (bool chinese : {false, true})
        ok &= FaderLampPicture(chinese).save(dir.filePath(chinese ? "faders_lamps_cn.png" : "faders_lamps_en.png"));
    return ok;
}
