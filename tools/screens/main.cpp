// Renders the artwork and the skinned controls to PNG files, in English and
// in Chinese, offscreen: screens <output folder>.
#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QPainter>

#include "model/Globals.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/GuiSetup.h"
#include "resources/ArtPainter.h"
#include "widgets/BitButton.h"
#include "widgets/BtnPng.h"
#include "widgets/ButtonRadio.h"
#include "widgets/SpinBtn.h"
#include "widgets/TransparentStatic.h"
#include "widgets/XPButton.h"

using namespace resources;

// The value controls, message box and progress window (ControlsScreens.cpp).
bool SaveControlsScreens(const QString& folder);
// The report, the system page and the advanced settings dialog (ReportScreens.cpp).
bool SaveReportScreens(const QString& folder);
// The shell's small dialogs and the data-lock dialog and cover page (ShellScreens.cpp).
bool SaveShellScreens(const QString& folder);
// Faders, level lamps, connection indicator and limiter graphs (FaderLampScreens.cpp).
bool SaveFaderLampScreens(const QString& folder);
// The machine presets dialog and the preset name dialog (PresetScreens.cpp).
bool SavePresetScreens(const QString& folder);

// The grid control (GridScreens.cpp).
bool SaveGridScreens(const QString& folder);
// Drop lists, tab controls, group boxes, skin buttons, coloured list (WidgetScreens.cpp).
bool SaveWidgetScreens(const QString& folder);
// The equaliser response graph (GraphScreens.cpp).
bool SaveGraphScreens(const QString& folder);
// The firmware update dialog, trace window and link-choice dialog (FirmwareScreens.cpp).
bool SaveFirmwareScreens(const QString& folder);
// The level and delay page and the mix page (LevelMixScreens.cpp).
bool SaveLevelMixScreens(const QString& folder);
// Output strips, master volume and delay-unit panels, link and map dialogs (StripScreens.cpp).
bool SaveStripScreens(const QString& folder);
// The input page and its connector panel (InputPageScreens.cpp).
bool SaveInputPageScreens(const QString& folder);
// The output page (OutputPageScreens.cpp).
bool SaveOutputPageScreens(const QString& folder);
// The whole main window connected to the simulator, in each state (MainWindowScreens.cpp).
bool SaveMainWindowScreens(const QString& folder);

namespace {

// The faces of one language, on sheets small enough to look at: the
// backgrounds scaled down on one sheet, the other faces at their own size.
std::vector<QImage> ArtSheets(bool chinese)
{
    // Faces both languages share appear on both sheets, in each language.
    g_bChinese = chinese ? 1 : 0;
    std::vector<const ArtEntry*> backgrounds, faces;
    for (const ArtEntry& e : AllArt()) {
        if (e.chinese != chinese && !e.shared)
            continue;
        (e.kind == ArtKind::Background ? backgrounds : faces).push_back(&e);
    }
    const QString lang = chinese ? QStringLiteral("Chinese and shared") : QStringLiteral("English and shared");
    auto sheet = [&](const std::vector<const ArtEntry*>& rows, size_t first, size_t count, int cols, int cellW, int cellH,
                     const QString& title) {
        const int lines = int(count + cols - 1) / cols;
        QImage img(cols * cellW, lines * cellH + 30, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(0x10, 0x13, 0x17));
        QPainter p(&img);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setPen(ArtColors::Text());
        p.setFont(platform::MakeFont("Arial", -14, 700));
        p.drawText(10, 20, title);
        p.setFont(platform::MakeFont("Arial", -10));
        for (size_t k = 0; k < count; ++k) {
            const ArtEntry& e = *rows[first + k];
            const QRect cell(int(k % cols) * cellW, 30 + int(k / cols) * cellH, cellW, cellH);
            const QPixmap pm = ArtPixmap(e.type, e.id);
            const QSize room(cellW - 10, cellH - 20);
            const QSize shown = pm.width() <= room.width() && pm.height() <= room.height()
                                    ? pm.size() : pm.size().scaled(room, Qt::KeepAspectRatio);
            p.drawPixmap(QRect(cell.x() + (cellW - shown.width()) / 2, cell.y() + 16, shown.width(), shown.height()), pm);
            p.setPen(ArtColors::DimText());
            p.drawText(cell.adjusted(2, 1, -2, 0), Qt::AlignTop | Qt::AlignHCenter,
                       QString("%1 %2  %3x%4").arg(e.type == ArtType::Png ? "png" : "bmp").arg(e.id).arg(pm.width()).arg(pm.height()));
        }
        return img;
    };
    std::vector<QImage> out;
    out.push_back(sheet(backgrounds, 0, backgrounds.size(), 4, 330, 200, "Backgrounds (" + lang + ")"));
    const size_t perSheet = 10 * 18;
    for (size_t first = 0, n = 1; first < faces.size(); first += perSheet, ++n) {
        const size_t count = std::min(perSheet, faces.size() - first);
        out.push_back(sheet(faces, first, count, 10, 130, 70, QString("Faces %1 (%2)").arg(n).arg(lang)));
    }
    return out;
}

// A panel with one of each skinned control in several states.
QImage ControlsPicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    platform::Dialog panel(nullptr);
    panel.resize(720, 330);
    panel.SetBackgroundColor(ArtColors::Panel());
    const int off = chinese ? 10 : 0; // Chinese faces sit 10 ids up

    auto bit = [&](int x, int y, int id, std::array<int, 6> faces, int check, bool enabled, QString text = {}) {
        auto* b = new CBitButton(&panel);
        b->Create(text, platform::WS_CHILD | platform::WS_VISIBLE, QRect(x, y, 10, 10), &panel, id);
        b->SetBitmaps(faces[0], faces[1], faces[2], faces[3], faces[4], faces[5]);
        b->SetDisabledBitmaps(4376, 4377);
        b->SetCheck(check);
        b->EnableWindow(enabled);
        return b;
    };
    for (int k = 0; k < 3; ++k)
        bit(20 + 120 * k, 20, 2561 + k, {4300 + off + 3 * k, 4301 + off + 3 * k, 4302 + off + 3 * k, 4302 + off + 3 * k, 0, 0}, k == 0, true);
    bit(400, 20, 3060, {529, 530, 531, 526, 527, 528}, 0, true);
    bit(460, 20, 3061, {529, 530, 531, 526, 527, 528}, 1, true);
    bit(520, 20, 3062, {529, 530, 531, 526, 527, 528}, 1, false);
    for (int i = 0; i < 4; ++i)
        bit(20 + 100 * i, 70, 2815, {400 + i, 420 + i, 410 + i, 410 + i, 420 + i, 400 + i}, i == 1, true);
    for (int s = 0; s < 4; ++s) {
        const int base = chinese ? 4850 : 4810;
        bit(420 + 90 * (s % 3), 70 + 40 * (s / 3), 4460 + s, {base + s, base + 10 + s, base + 20 + s, base + 30 + s, 0, 0}, s == 0, true);
    }
    auto* xp1 = new CXPButton(&panel);
    xp1->move(20, 120);
    xp1->SetBitmaps(8832, 8833, 8833, 8830, 8831, 8831);
    auto* xp2 = new CXPButton(&panel);
    xp2->move(40, 120);
    xp2->SetBitmaps(8832, 8833, 8833, 8830, 8831, 8831);
    xp2->SetCheck(0);
    for (int r = 0; r < 4; ++r) {
        auto* spin = new CSpinBtn(&panel);
        spin->move(80 + 70 * r, 118);
        spin->SetBitmaps(800, 801, 802, 803);
        spin->SetWindowText(QStringLiteral("%1ms").arg(1.25 * r, 0, 'f', 2));
        if (r > 0) {
            spin->SetActive(true);
            if (r != 2)
                spin->SetWindowText({});
        }
    }
    const int connectors[][2] = {{673, 4448}, {676, 4451}, {688, 4454}, {655, 4430}};
    for (int k = 0; k < 4; ++k) {
        auto* png = new CBtnPng(&panel);
        png->move(20 + 80 * k, 160);
        png->LoadImages(connectors[k][0], connectors[k][0] + 1, connectors[k][0] + 2);
        png->LoadCheckedImages(connectors[k][0] + 2, connectors[k][0] + 2, connectors[k][0] + 2);
        png->LoadChineseImages(connectors[k][1], connectors[k][1] + 1, connectors[k][1] + 2, connectors[k][1] + 2,
                               connectors[k][1] + 2, connectors[k][1] + 2);
        png->SetCheck(k == 1);
    }
    auto* r1 = new CButtonRadio(&panel);
    r1->Create(chinese ? QStringLiteral("左 → 右") : QStringLiteral("Left to right"),
               platform::BS_AUTORADIOBUTTON | platform::WS_VISIBLE | platform::WS_GROUP, QRect(360, 170, 150, 20), &panel, 2251);
    r1->SetTextColor(platform::RGB(230, 234, 240));
    r1->SetCheck(1);
    auto* r2 = new CButtonRadio(&panel);
    r2->Create(chinese ? QStringLiteral("右 → 左") : QStringLiteral("Right to left"),
               platform::BS_AUTORADIOBUTTON | platform::WS_VISIBLE, QRect(360, 195, 150, 20), &panel, 2252);
    r2->SetTextColor(platform::RGB(230, 234, 240));
    auto* label = new CTransparentStatic(&panel, 1887);
    label->setGeometry(20, 290, 680, 24);
    label->SetStyle(platform::SS_LEFT | platform::SS_CENTERIMAGE);
    label->setFont(platform::MakeFont(chinese ? "宋体" : "Arial", -14));
    label->SetTextColor(platform::RGB(255, 90, 90));
    label->SetWindowText(chinese ? QStringLiteral("透明标签：皮肤从文字周围透出") : QStringLiteral("Transparent label: the skin shows around the letters"));
    // Page commands of the output page in the language's faces.
    const int L = chinese ? 1 : 0;
    const int cmdFaces[][2][6] = {
        {{359, 360, 360, 359, 360, 360}, {7004, 7003, 7003, 7004, 7003, 7003}},
        {{8820, 8821, 8821, 8822, 8823, 8823}, {7000, 7005, 7005, 7002, 7001, 7001}},
        {{740, 743, 743, 742, 741, 741}, {744, 747, 747, 746, 745, 745}},
        {{4350, 4351, 4352, 4353, 4354, 4355}, {4360, 4361, 4362, 4363, 4364, 4365}},
        {{600, 599, 597, 4412, 607, 607}, {4394, 4392, 4390, 4411, 4393, 4393}},
        {{4940, 4941, 4942, 0, 0, 0}, {4930, 4931, 4932, 0, 0, 0}},
        {{691, 692, 693, 0, 0, 0}, {694, 695, 696, 0, 0, 0}},
    };
    int x = 20;
    for (int k = 0; k < int(std::size(cmdFaces)); ++k) {
        const int* f = cmdFaces[k][L];
        auto* b = bit(x, 240, 5680 + k, {f[0], f[1], f[2], f[3], f[4], f[5]}, k == 1 || k == 3, true);
        x += b->width() + 10;
    }
    auto* plate = bit(540, 160, 2696, {0, 0, 0, 0, 0, 0}, 0, false);
    plate->SetDisabledBitmaps(chinese ? 4231 : 4201, chinese ? 4231 : 4201);
    return panel.grab().toImage();
}

} // namespace

int main(int argc, char** argv)
{
    platform::PrepareGuiEnvironment();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    platform::InstallGuiDefaults();
    if (argc < 2) {
        std::fprintf(stderr, "usage: screens <output folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "screens: cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    for (bool chinese : {false, true}) {
        const QString lang = chinese ? "cn" : "en";
        const std::vector<QImage> sheets = ArtSheets(chinese);
        for (size_t k = 0; k < sheets.size(); ++k)
            ok &= sheets[k].save(dir.filePath(QString("artwork_%1_%2.png").arg(lang).arg(k)));
        ok &= ControlsPicture(chinese).save(dir.filePath("controls_" + lang + ".png"));
    }
    g_bChinese = 0;
    ok &= SaveControlsScreens(dir.path());
    ok &= SaveReportScreens(dir.path());
    ok &= SaveShellScreens(dir.path());
    ok &= SaveFaderLampScreens(dir.path());
    ok &= SavePresetScreens(dir.path());
    ok &= SaveGridScreens(dir.path());
    ok &= SaveWidgetScreens(dir.path());
    ok &= SaveGraphScreens(dir.path());
    ok &= SaveFirmwareScreens(dir.path());
    ok &= SaveLevelMixScreens(dir.path());
    ok &= SaveStripScreens(dir.path());
    ok &= SaveInputPageScreens(dir.path());
    ok &= SaveOutputPageScreens(dir.path());
    ok &= SaveMainWindowScreens(dir.path());
    if (!ok) {
        std::fprintf(stderr, "screens: could not write the pictures\n");
        return 1;
    }
    return 0;
}
