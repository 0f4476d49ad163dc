// Renders the artwork and the skinned controls to PNG files, in English and
// in Chinese, offscreen: screens <output folder>.
#include <cstdio>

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

namespace {

// Every face of the table, small ones in a grid, backgrounds scaled down.
QImage ArtSheet(bool chinese)
{
    const int cols = 10, cellW = 130, cellH = 84;
    std::vector<const ArtEntry*> rows;
    for (const ArtEntry& e : AllArt()) {
        if (e.chinese == chinese || (e.type == ArtType::Png) || e.kind != ArtKind::Background)
            rows.push_back(&e);
    }
    const int lines = int(rows.size() + cols - 1) / cols;
    QImage sheet(cols * cellW, lines * cellH + 30, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x10, 0x13, 0x17));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(ArtColors::Text());
    p.setFont(platform::MakeFont("Arial", -14, 700));
    p.drawText(10, 20, chinese ? QStringLiteral("Artwork (Chinese set)") : QStringLiteral("Artwork (English set)"));
    p.setFont(platform::MakeFont("Arial", -10));
    for (size_t i = 0; i < rows.size(); ++i) {
        const ArtEntry& e = *rows[i];
        const QRect cell(int(i % cols) * cellW, 30 + int(i / cols) * cellH, cellW, cellH);
        const QPixmap pm = ArtPixmap(e.type, e.id);
        const QSize fit = pm.size().scaled(cellW - 10, cellH - 22, Qt::KeepAspectRatio);
        const QSize shown = pm.width() <= cellW - 10 && pm.height() <= cellH - 22 ? pm.size() : fit;
        p.drawPixmap(QRect(cell.x() + (cellW - shown.width()) / 2, cell.y() + 4, shown.width(), shown.height()), pm);
        p.setPen(ArtColors::DimText());
        p.drawText(cell.adjusted(2, 0, -2, -3), Qt::AlignBottom | Qt::AlignHCenter,
                   QString("%1 %2 %3x%4").arg(e.type == ArtType::Png ? "png" : "bmp").arg(e.id).arg(pm.width()).arg(pm.height()));
    }
    return sheet;
}

// A panel with one of each skinned control in several states.
QImage ControlsPicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    platform::Dialog panel(nullptr);
    panel.resize(720, 300);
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
    label->setGeometry(20, 250, 680, 24);
    label->SetStyle(platform::SS_LEFT | platform::SS_CENTERIMAGE);
    label->setFont(platform::MakeFont(chinese ? "宋体" : "Arial", -14));
    label->SetTextColor(platform::RGB(255, 90, 90));
    label->SetWindowText(chinese ? QStringLiteral("透明标签：皮肤从文字周围透出") : QStringLiteral("Transparent label: the skin shows around the letters"));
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
        ok &= ArtSheet(chinese).save(dir.filePath("artwork_" + lang + ".png"));
        ok &= ControlsPicture(chinese).save(dir.filePath("controls_" + lang + ".png"));
    }
    if (!ok) {
        std::fprintf(stderr, "screens: could not write the pictures\n");
        return 1;
    }
    return 0;
}
