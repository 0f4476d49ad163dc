// Pictures of the drop-down selectors (one list open), the page frame's tab
// controls, group boxes, skin buttons and the coloured list, in English and
// in Chinese. Called by the screenshot program's main:
//   bool SaveWidgetScreens(const QString& folder);
// writes widgets_<lang>.png into the folder and returns false when a picture
// could not be written.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "model/Globals.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Fonts.h"
#include "resources/ArtPainter.h"
#include "widgets/ColorListCtrl.h"
#include "widgets/ComBoxBtn.h"
#include "widgets/DropListBox.h"
#include "widgets/DropListWnd.h"
#include "widgets/EnTabCtrl.h"
#include "widgets/SxGroupBox.h"
#include "widgets/xSkinButton.h"

using namespace platform;

namespace {

QImage WidgetsPicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    auto tr = [chinese](const char* en, const char* cn) { return QString::fromUtf8(chinese ? cn : en); };
    Dialog panel(nullptr);
    panel.resize(900, 560);
    panel.SetBackgroundColor(resources::ArtColors::Panel());
    panel.move(0, 0);

    // The page frame as the main view sets it up: no tabs, only its band and border.
    CEnTabCtrl::EnableCustomLook(true, 31);
    auto* frame = new CEnTabCtrl(&panel);
    frame->setGeometry(20, 20, 420, 150);
    frame->SetBkgndColor(RGB(227, 228, 238));
    frame->EnableDraw(2);
    frame->SetItemSize(QSize(0, 20));
    // The same control with tabs, to show how tabs are drawn.
    auto* tabs = new CEnTabCtrl(&panel);
    tabs->setGeometry(460, 20, 420, 150);
    tabs->SetBkgndColor(RGB(227, 228, 238));
    tabs->EnableDraw(2);
    tabs->SetItemSize(QSize(96, 28));
    for (const auto& [en, cn] : {std::pair{"Output", "输出"}, {"Input", "输入"}, {"Level", "电平"}})
        tabs->InsertItem(tabs->GetItemCount(), tr(en, cn));
    tabs->SetCurSel(1);

    // Crossover selectors of the output page: type, slope, a disabled type
    // showing "NULL", and a shelf slope with its list open.
    const QStringList types = chinese ? QStringList{"宁克", "贝塞尔", "巴特沃斯"} : QStringList{"Link_Ril", "Bessel", "Butter_W"};
    const QStringList slopes{"6dB/Oct", "12dB/Oct", "18dB/Oct", "24dB/Oct"};
    auto combo = [&](int x, int y, int id, UINT notify, const QStringList& rows, int sel, UINT normal, UINT hover) {
        auto* b = new CComBoxBtn(&panel);
        b->Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, QRect(x, y, 10, 10), &panel, id);
        b->SetBitmaps(normal, hover);
        b->SetDisabledBitmap(699);
        b->SetShowNullWhenDisabled(true);
        b->CreateDropList(&panel, notify);
        for (const QString& r : rows)
            b->AddString(r);
        b->SetCurSel(sel);
        return b;
    };
    combo(20, 200, 1010, 1014, types, 0, 697, 698);
    combo(130, 200, 1012, 1015, slopes, 3, 697, 698);
    auto* off = combo(240, 200, 1011, 1016, types, 2, 697, 698);
    off->EnableCombo(false);
    auto* open = combo(350, 200, 1013, 1017, slopes, 1, 697, 698);
    auto* shelf = combo(20, 240, 2823, 2825, {"6dB", "12dB"}, 1, 2827, 2828);
    shelf->SetTextLayout({2, 10, DT_CENTER});

    // Group boxes of the firmware dialog: enabled and disabled.
    auto* group1 = new CSxGroupBox(&panel);
    group1->Create(QString(), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, QRect(20, 330, 260, 90), &panel, 1100);
    group1->SetTextColor(RGB(230, 234, 240));
    group1->SetText(tr("Firmware file", "固件文件"));
    auto* group2 = new CSxGroupBox(&panel);
    group2->Create(QString(), WS_CHILD | WS_VISIBLE | BS_GROUPBOX | BS_CENTER, QRect(20, 440, 260, 90), &panel, 1101);
    group2->SetTextColor(RGB(230, 234, 240));
    group2->SetText(tr("Update status", "升级状态"));
    group2->EnableWindow(false);

    // Skin buttons: shaped skins (push, checked radio) and the unskinned start buttons.
    auto skin = [&](int x, int y, int id, DWORD style, const char* en, const char* cn) {
        auto* b = new CxSkinButton(&panel);
        b->Create(tr(en, cn), WS_CHILD | WS_VISIBLE | style, QRect(x, y, 120, 40), &panel, id);
        return b;
    };
    auto* s1 = skin(320, 330, 1781, BS_AUTORADIOBUTTON | WS_GROUP, "Variant 1", "方案一");
    s1->SetSkin(9700, 9701, 9702, 9703, 9704, 9705, 0, 0, 3);
    s1->SetTextColor(RGB(230, 234, 240));
    auto* s2 = skin(450, 330, 1837, BS_AUTORADIOBUTTON, "Variant 2", "方案二");
    s2->SetSkin(9700, 9701, 9702, 9703, 9704, 9705, 0, 0, 3);
    s2->SetTextColor(RGB(230, 234, 240));
    s2->SetCheck(1);
    skin(320, 390, 1790, BS_PUSHBUTTON, "Start", "开始")->SetSkin(0, 0, 0, 0, 0, 0, 1, 1, 0);
    auto* s4 = skin(450, 390, 1791, BS_PUSHBUTTON, "Disabled", "已禁用");
    s4->SetSkin(9700, 9701, 9702, 9703, 9704, 9705, 0);
    s4->EnableWindow(false);

    // The coloured list.
    auto* list = new CColorListCtrl(&panel);
    list->setGeometry(600, 200, 280, 330);
    list->InsertColumn(0, tr("Channel", "通道"), 90);
    list->InsertColumn(1, tr("Gain", "增益"), 90);
    list->InsertColumn(2, tr("Delay", "延时"), 90);
    for (int r = 0; r < 8; ++r) {
        list->InsertItem(r, tr("Output ", "输出 ") + QString::number(r + 1));
        list->SetItemText(r, 1, QString("%1 dB").arg(-1.5 * r, 0, 'f', 1));
        list->SetItemText(r, 2, QString("%1 ms").arg(0.25 * r, 0, 'f', 2));
    }
    list->SetRowColor(1, RGB(255, 255, 255), RGB(31, 155, 232));
    list->SetCellColor(4, 1, RGB(200, 0, 0), RGB(255, 235, 200));
    list->SetCellColor(6, 2, RGB(0, 120, 0), RGB(220, 255, 220));

    panel.show();
    QApplication::processEvents();
    // Open one list; it is a window of its own, so put its picture where it
    // lies over the panel.
    open->GetDropList()->GetListBox()->SetCurSel(2); // the row under the mouse
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), open->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(open, &press);
    QApplication::processEvents();
    QImage img = panel.grab().toImage();
    CDropListWnd* dropped = open->GetDropList();
    {
        QPainter p(&img);
        p.drawPixmap(panel.mapFromGlobal(dropped->GetScreenRect().topLeft()), dropped->grab());
    }
    dropped->hide();
    CEnTabCtrl::EnableCustomLook(false, 0);
    return img;
}

} // namespace

bool SaveWidgetScreens(const QString& folder)
{
    const QDir dir(folder);
    bool ok = true;
    for (bool chinese : {false, true})
        ok &= WidgetsPicture(chinese).save(dir.filePath(QString("widgets_%1.png").arg(chinese ? "cn" : "en")));
    g_bChinese = 0;
    return ok;
}
