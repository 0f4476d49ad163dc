// Pictures of the machine presets dialog and the preset name dialog, in
// English and in Chinese. Called by the screenshot program's main:
//   bool SavePresetScreens(const QString& folder);
// writes presets_<lang>.png: the presets dialog connected (the device's
// names listed) and offline (the start-up names, all blank), and the name
// dialog; returns false when a picture could not be written.
#include <cstring>
#include <vector>

#include <QDir>
#include <QImage>
#include <QPainter>

#include "model/Globals.h"
#include "model/InitData.h"
#include "model/PresetImage.h"
#include "widgets/grid/ComboGridCtrl.h"
#include "presets/ProgramDlg.h"
#include "presets/SaveDlg.h"
#include "widgets/ChEnEdit.h"

namespace {

void SetNames(const std::vector<const char*>& names)
{
    for (int n = 1; n <= kPresetSlots; ++n) {
        std::memset(g_PresetImages[n - 1].name, 0, kImageNameSize);
        const char* name = names[size_t(n - 1)];
        std::memcpy(g_PresetImages[n - 1].name, name, std::strlen(name));
    }
}

// Each window with its caption drawn above it, as the window frame would.
QImage Sheet(const std::vector<QWidget*>& windows)
{
    const int captionH = 22, gap = 12;
    int width = gap, height = 0;
    for (QWidget* w : windows) {
        width += w->width() + gap;
        height = std::max(height, w->height());
    }
    QImage img(width, height + captionH + 2 * gap, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0x30, 0x34, 0x3A));
    QPainter p(&img);
    int x = gap;
    for (QWidget* w : windows) {
        const QRect cap(x, gap, w->width(), captionH);
        p.fillRect(cap, QColor(0x3A, 0x5F, 0x8F));
        p.setPen(Qt::white);
        p.drawText(cap.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
        p.drawImage(x, gap + captionH, w->grab().toImage());
        x += w->width() + gap;
    }
    return img;
}

QImage PresetsPicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    InitData();

    g_bOnline = 1;
    SetNames({"Home", "Party", "Cinema", "Night club", "Studio", "Car"});
    CProgramDlg connected;
    connected.m_nMode = CProgramDlg::kModeLoad;
    connected.Create(nullptr);
    // Preset 3 picked by the user.
    connected.Grid()->SetFocusCellRC(3, 1);
    connected.Grid()->SetSelectedRange(3, 0, 3, 1, false);

    CSaveDlg name;
    name.m_nPreset = 4;
    name.Create(nullptr);
    name.Edit()->setText("Night club 2");

    InitData(); // offline: the names the program starts with
    g_bOnline = 0;
    CProgramDlg offline;
    offline.m_nMode = CProgramDlg::kModeDelete;
    offline.Create(nullptr);

    CProgramDlg saveAs;
    saveAs.m_nMode = CProgramDlg::kModeSaveAs;
    saveAs.Create(nullptr);

    const QImage img = Sheet({&connected, &name, &offline, &saveAs});
    g_bChinese = 0;
    InitData();
    return img;
}

} // namespace

bool SavePresetScreens(const QString& folder)
{
    const QDir dir(folder);
    bool ok = true;
    for (bool chinese : {false, true}) {
        const QString lang = chinese ? QStringLiteral("cn") : QStringLiteral("en");
        ok &= PresetsPicture(chinese).save(dir.filePath("presets_" + lang + ".png"));
    }
    return ok;
}
