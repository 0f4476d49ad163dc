// Pictures of the value controls, the message box and the progress window,
// in English and in Chinese. Called by the screenshot program's main:
//   bool SaveControlsScreens(const QString& folder);
// writes value_controls_<lang>.png, message_box_<lang>.png and
// progress_<lang>.png into the folder and returns false when one could not
// be written.
#include <QDir>
#include <QImage>
#include <QPainter>

#include "app/DisplayDlg.h"
#include "app/HMX270Doc.h"
#include "app/HMX270View.h"
#include "app/MessageBox.h"
#include "controls/DisplayTypes.h"
#include "controls/FontStatic.h"
#include "controls/GradientProgressCtrl.h"
#include "controls/MuteStatic.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/Globals.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Wnd.h"

using namespace platform;

// Dialogs side by side, each with its caption drawn above it, as the window
// frame would show it.
QImage DialogSheet(const QList<Dialog*>& dialogs)
{
    const int captionH = 22, gap = 12;
    int width = gap, height = 0;
    for (Dialog* d : dialogs) {
        width += d->width() + gap;
        height = std::max(height, d->height());
    }
    QImage img(width, height + captionH + 2 * gap, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0x30, 0x34, 0x3A));
    QPainter p(&img);
    int x = gap;
    for (Dialog* d : dialogs) {
        const QRect cap(x, gap, d->width(), captionH);
        p.fillRect(cap, QColor(0x3A, 0x5F, 0x8F));
        p.setPen(Qt::white);
        p.drawText(cap.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, d->windowTitle());
        p.drawImage(x, gap + captionH, d->grab().toImage());
        x += d->width() + gap;
    }
    return img;
}

namespace {

// A dark page with one numeric field of each unit the pages use.
QImage ValueControlsPicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    Dialog page(nullptr);
    page.resize(640, 300);
    page.SetBackgroundColor(QColor(0x1E, 0x23, 0x2A));

    struct Field {
        const char* en;
        const char* cn;
        int type, min, max;
        double step, offset;
        const char* unit;
        int value;
    } fields[] = {
        {"Output gain", "输出增益", displaytypes::kDbLevel, 0, 600, 0.1, 60, "", 567},
        {"Output off", "输出关闭", displaytypes::kDbLevel, 0, 600, 0.1, 60, "", 0},
        {"Volume", "音量", displaytypes::kDbVolume, 0, 75, 1, 60, "", 60},
        {"Band gain", "频段增益", displaytypes::kDbPlain, 80, 320, 0.1, 20, "", 235},
        {"Frequency", "频率", displaytypes::kFreqBare, 20, 20000, 0, 0, "", 1000},
        {"Crossover", "分频点", displaytypes::kFreqHz, 20, 20000, 0, 0, "", 80},
        {"Q", "Q值", displaytypes::kQ, 0, 295, 0, 0, "", 95},
        {"Delay ms", "延时 毫秒", displaytypes::kDelayMs, 0, 384, 0, 0, "ms", 100},
        {"Delay cm", "延时 厘米", displaytypes::kDelayCm, 0, 384, 0, 0, "cm", 100},
        {"Delay inch", "延时 英寸", displaytypes::kDelayInch, 0, 384, 0, 0, "in", 100},
        {"Threshold", "阈值", displaytypes::kDbThreshold, 0, 420, 0.1, 30, "", 300},
        {"Limit Vpp", "限幅 Vpp", displaytypes::kVpp, 0, 420, 0.1, 30, "", 300},
        {"Attack", "启动时间", displaytypes::kAttack, 0, 206, 0, 0, "", 12},
        {"Release", "释放时间", displaytypes::kIntUnit, 50, 5000, 0, 0, "ms", 500},
        {"Ratio", "压缩比", displaytypes::kRatio, 1, 191, 0, 0, "", 16},
        {"Mix", "混音", displaytypes::kPercent, 0, 100, 1, 0, "", 75},
    };
    // `i` counts the fields and places them on a grid four wide, with columns 156 px apart and
    // rows 52 px apart; for example i = 5 gives x = 12 + 1*156 = 168 and y = 12 + 1*52 = 64, and
    // the sixteenth field's edit ends at y = 208, above the bars at 232.
    int i = 0;
    for (const Field& f : fields) {
        const int x = 12 + (i % 4) * 156, y = 12 + (i / 4) * 52;
        // Labels get ids 5000+i, edits 6000+i and the one spin 6100+i, so no two controls on the
        // page share an id.
        auto* label = new CFontStatic(&page, 5000 + i);
        label->setGeometry(x, y, 140, 18);
        label->SetFontStyle(QString(), 15, RGB(200, 206, 214), 0x01 | 0x40);
        label->SetCaption(QString::fromUtf8(chinese ? f.cn : f.en));
        auto* edit = new CNumEdit(&page, 6000 + i);
        edit->setGeometry(x, y + 20, 100, 20);
        edit->SetRange(f.min, f.max);
        edit->SetStep(f.step);
        edit->SetOffset(f.offset);
        edit->SetType(f.type, QString::fromUtf8(f.unit));
        edit->SetValue(f.value);
        // Only the first field is highlighted and only the second is disabled, so one picture
        // shows both of those states beside the normal ones.
        if (i == 0)
            edit->SetHighlight(1);
        if (i == 1)
            edit->Enable(0);
        // Only the ratio field (index 14) gets a spin button, 14 px wide, placed 2 px right of its
        // 100 px edit and joined to it with SetBuddy.
        if (f.type == displaytypes::kRatio) {
            auto* spin = new CNumSpin(&page, 6100 + i);
            spin->setGeometry(x + 102, y + 20, 14, 20);
            spin->SetBuddy(edit);
        }
        ++i;
    }
    // One bar is drawn part way, at 60 in 0..100; the second has percent text turned on and sits
    // at 110 of 0..110, its end.
    auto* bar = new CGradientProgressCtrl(&page, 2777);
    bar->setGeometry(12, 232, 300, 16);
    bar->SetRange(0, 100);
    bar->SetPos(60);
    auto* full = new CGradientProgressCtrl(&page, 2778);
    full->setGeometry(12, 256, 300, 16);
    full->SetShowPercent(1);
    full->SetRange(0, 110);
    full->SetPos(110);
    // The first mute control keeps the state it is built with, and the second is set to state 0,
    // so both appear.
    auto* on = new CMuteStatic(&page, 2790);
    on->setGeometry(340, 232, 60, 22);
    auto* off = new CMuteStatic(&page, 2791);
    off->setGeometry(410, 232, 60, 22);
    off->SetState(0);
    // The grab happens while g_bChinese still holds this picture's language; the reset after it
    // makes the next picture start from 0.
    QImage img = page.grab().toImage();
    g_bChinese = 0;
    return img;
}

QImage MessageBoxPicture(bool chinese)
{
    // Each box is created with no parent before DialogSheet grabs it, and the sheet lays them out
    // left to right in list order.
    g_bChinese = chinese ? 1 : 0;
    const QString text = chinese ? QStringLiteral("是否把参量均衡模式转换为图示均衡模式?")
                                 : QStringLiteral("Whether the PEQ Mode convert to GEQ Mode?");
    CMessageBoxDlg yesNo(text, MB_YESNO, QString(), chinese ? kCaptionPromptCn : kCaptionPromptEn);
    yesNo.Create(nullptr);
    CMessageBoxDlg ok(chinese ? QStringLiteral("字符长度错误!") : QStringLiteral("Char len error!"), MB_OK,
                      QString(), chinese ? kCaptionWarnCn : kCaptionWarnEn);
    ok.Create(nullptr);
    CMessageBoxDlg quit(chinese ? QStringLiteral("未找到帮助文件!") : QStringLiteral("Not find help file!"), MB_QUIT,
                        chinese ? QStringLiteral("帮助") : QStringLiteral("Help"), 0);
    quit.Create(nullptr);
    // The longest text the link shows, on two lines in Chinese.
    CMessageBoxDlg link(chinese ? QStringLiteral("连接失败  请检查USB线缆是否插好或\n该设备已经连接上了另一软件!")
                                : QStringLiteral("Connection failure!"),
                        MB_OK, QString(), kCaptionPromptAuto);
    link.Create(nullptr);
    // The longest file-load text: a backup that left stored presets out.
    CMessageBoxDlg leftOut(CHMX270Doc::LeftOutStoredText(0x05), MB_OK, QString(),
                           chinese ? kCaptionPromptCn : kCaptionPromptEn);
    leftOut.Create(nullptr);

    // The widest text: the question about corrupt device data.
    CMessageBoxDlg dataError(CHMX270View::FileDataErrorText(), MB_YESNO, QString(), 0);
    dataError.Create(nullptr);

    // What a close tells when the edits it started could not be sent.
    CMessageBoxDlg notSent(CHMX270View::EditsNotSentText(), MB_OK, QString(),
                           chinese ? kCaptionPromptCn : kCaptionPromptEn);
    notSent.Create(nullptr);

    // The boxes are locals, so the image has to be made here, while they still exist.
    QImage img = DialogSheet({&yesNo, &ok, &quit, &link, &leftOut, &dataError, &notSent});
    g_bChinese = 0;
    return img;
}

QImage ProgressPicture(bool chinese)
{
    g_bChinese = chinese ? 1 : 0;
    // g_bBusy is 1 only while the two progress dialogs are built and grabbed, and it is reset to 0
    // before returning.
    g_bBusy = 1;
    Wnd view;
    view.resize(300, 200);
    // Both dialogs take the 300x200 Wnd as parent.
    CDisplayDlg normal(&view);
    normal.Create();
    // The normal dialog gets range 0..12 and position 5, so its bar shows 5 of 12 steps.
    normal.m_progress.SetRange(0, 12);
    normal.ShowProgress(0);
    normal.m_progress.SetPos(5);
    CDisplayDlg reset(&view);
    reset.Create();
    // The reset dialog is switched to factory-reset mode before ShowProgress; it gets no SetRange
    // call here, so position 80 is measured against the range it already has.
    reset.SetFactoryResetMode();
    reset.ShowProgress(0);
    reset.m_progress.SetPos(80);

    // Each dialog is grabbed once, and that picture is used both for the sheet size and for the
    // painting; DialogSheet instead grabs inside its drawing loop.
    const QImage a = normal.grab().toImage();
    const QImage b = reset.grab().toImage();
    const int captionH = 22, gap = 12;
    // The sheet is as wide as both pictures plus three gaps (left, middle, right), and as tall as
    // the taller picture plus the caption strip and two gaps.
    QImage img(a.width() + b.width() + 3 * gap, std::max(a.height(), b.height()) + captionH + 2 * gap,
               QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0x30, 0x34, 0x3A));
    QPainter p(&img);
    int x = gap;
    // Each picture is paired with its dialog so the caption can be taken from the dialog's title
    // while the size comes from the picture.
    for (auto [dlg, pic] : {std::pair<CDisplayDlg*, const QImage*>{&normal, &a}, {&reset, &b}}) {
        const QRect cap(x, gap, pic->width(), captionH);
        p.fillRect(cap, QColor(0x3A, 0x5F, 0x8F));
        p.setPen(Qt::white);
        p.drawText(cap.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, dlg->windowTitle());
        p.drawImage(x, gap + captionH, *pic);
        x += pic->width() + gap;
    }
    // The painter is ended by hand so that all drawing on img is finished before the progress is
    // hidden and the image is returned.
    p.end();
    normal.HideProgress();
    reset.HideProgress();
    g_bBusy = 0;
    g_bChinese = 0;
    return img;
}

} // namespace

// English pictures are made before Chinese ones; `&=` makes one failed save turn the result false,
// while every later file is still tried.
bool SaveControlsScreens(const QString& folder)
{
    const QDir dir(folder);
    bool ok = true;
    for (bool chinese : {false, true}) {
        const QString lang = chinese ? QStringLiteral("cn") : QStringLiteral("en");
        // dir.filePath joins the folder and the name, for example value_controls_en.png inside the
        // folder.
        ok &= ValueControlsPicture(chinese).save(dir.filePath("value_controls_" + lang + ".png"));
        ok &= MessageBoxPicture(chinese).save(dir.filePath("message_box_" + lang + ".png"));
        ok &= ProgressPicture(chinese).save(dir.filePath("progress_" + lang + ".png"));
    }
    return ok;
}
