// Pictures of the parameter report, the system page and the advanced
// settings dialog, in English and in Chinese. Called by the screenshot
// program's main:
//   bool SaveReportScreens(const QString& folder);
// writes report_<lang>.png, report_effect_<lang>.png (the effect column
// beside the labels), system_page_<lang>.png and advanced_<lang>.png.
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRoles.h"
#include "pages/input/Adv_Seting.h"
#include "pages/input/CurSYSDlg.h"
#include "platform/gui/Fonts.h"
#include "report/DataViewDlg.h"
#include "report/ListCtrlCl.h"

namespace {

// The window frame's caption drawn above a dialog's client area.
QImage Framed(QWidget& dlg)
{
    const int captionH = 24;
    QImage img(dlg.width() + 2, dlg.height() + captionH + 1, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0x3A, 0x5F, 0x8F));
    QPainter p(&img);
    p.setPen(Qt::white);
    p.setFont(platform::MakeFont(g_bChinese ? "宋体" : "Arial", -13, 700));
    p.drawText(QRect(8, 0, dlg.width(), captionH), Qt::AlignVCenter | Qt::AlignLeft, dlg.windowTitle());
    p.drawImage(1, captionH, dlg.grab().toImage());
    return img;
}

// A device with a few settings that show in every dialog.
std::unique_ptr<CKTV_Data> SampleData()
{
    InitData();
    g_nOutChannels = 8;
    auto data = std::make_unique<CKTV_Data>();
    for (int i = 0; i < 8; ++i)
        g_byRoleState[kRoleCodeEntry + i] = uint8_t(i < 6 ? 1 + i * 3 : 22 + (i - 6));
    g_bLinkOn = 1;
    g_nLinkGroup[0] = g_nLinkGroup[1] = 1;
    data->GetOutData(0)->SetLimitThreshold(300);
    data->GetOutData(1)->SetLimitThreshold(300);
    data->GetOutData(2)->SetCompThreshold(250);
    return data;
}

} // namespace

bool SaveReportScreens(const QString& folder)
{
    // The fonts the shell makes at start-up.
    if (!g_fontArial14)
        g_fontArial14 = new QFont(platform::MakeFont("Arial", 14));
    if (!g_fontArial14c)
        g_fontArial14c = new QFont(platform::MakeFont("Arial", 14));
    if (!g_fontSong12)
        g_fontSong12 = new QFont(platform::MakeFont("宋体", 12));
    const QDir dir(folder);
    bool ok = true;
    for (bool chinese : {false, true}) {
        g_bChinese = chinese ? 1 : 0;
        const QString lang = chinese ? QStringLiteral("cn") : QStringLiteral("en");
        auto data = SampleData();
        {
            CDataViewDlg report;
            report.SetData(data.get());
            report.Create(nullptr);
            ok &= Framed(report).save(dir.filePath("report_" + lang + ".png"));
            // The labels beside the effect column, from its last band down.
            CListCtrlCl* list = report.List();
            for (int c = 1; c < 7; ++c)
                list->setColumnHidden(c, true);
            report.show();
            QCoreApplication::processEvents();
            list->scrollToItem(list->topLevelItem(10), QAbstractItemView::PositionAtTop);
            ok &= Framed(report).save(dir.filePath("report_effect_" + lang + ".png"));
        }
        {
            CCurSYSDlg system;
            system.SetData(data.get());
            system.Create(nullptr);
            ok &= Framed(system).save(dir.filePath("system_page_" + lang + ".png"));
        }
        {
            CAdv_Seting advanced;
            advanced.SetData(data.get());
            advanced.Create(nullptr);
            ok &= Framed(advanced).save(dir.filePath("advanced_" + lang + ".png"));
        }
        g_bLinkOn = 0;
        for (int& group : g_nLinkGroup)
            group = 0;
    }
    g_bChinese = 0;
    return ok;
}
