#include "app/MessageBox.h"
#include "platform/ModalScope.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QThread>

#include "model/DataDefine.h"
#include "model/Globals.h"
#include "platform/ModalGuard.h"
#include "platform/UiThread.h"
#include "resources/DialogTemplates.h"

using namespace platform;

namespace {

constexpr int kUnbounded = 1 << 20; // a rectangle no text fills

MessageBoxAnswerSource& AnswerSource()
{
    static MessageBoxAnswerSource source;
    return source;
}

// The answers of the OK button (or Enter), the Cancel button (or Escape and
// the close box) and the automatic close, by button set. Sets the program
// never passes answer as their buttons say: OK 1, Cancel 2.
struct Answers {
    int ok, cancel, autoClose;
};
Answers AnswersFor(unsigned type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OK: return {IDOK, IDOK, IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO, IDNO};
    case MB_QUIT: return {IDCANCEL, IDCANCEL, IDCANCEL}; // the one button is Quit
    default: return {IDOK, IDCANCEL, IDCANCEL};
    }
}

} // namespace

MessageBoxLook DescribeMessageBox(const QString& text, unsigned type, const QString& caption, int code, bool chinese)
{
    MessageBoxLook look;
    look.text = text;
    look.type = type;
    look.code = code;
    look.caption = caption;
    if (code > 0) {
        if (code == kCaptionPromptAuto)
            look.caption = chinese ? g_strCaptionPromptCn : g_strCaptionPromptEn;
        else if (code == kCaptionWarnAuto)
            look.caption = chinese ? g_strCaptionWarnCn : g_strCaptionWarnEn;
        look.autoCloseMs = code;
    }
    switch (code) {
    case kCaptionPromptCn: look.caption = g_strCaptionPromptCn; break;
    case kCaptionPromptEn: look.caption = g_strCaptionPromptEn; break;
    case kCaptionWarnCn: look.caption = g_strCaptionWarnCn; break;
    case kCaptionWarnEn: look.caption = g_strCaptionWarnEn; break;
    default: break;
    }

    // A type with icon bits keeps the template's two buttons, OK and Cancel,
    // labelled in the current language.
    look.okLabel = chinese ? QStringLiteral("确定") : QStringLiteral("OK");
    look.cancelLabel = chinese ? QStringLiteral("取消") : QStringLiteral("Cancel");
    switch (type) {
    case MB_OK:
        look.okLabel = chinese ? QStringLiteral("确定") : QStringLiteral("OK");
        look.cancelLabel.clear();
        break;
    case MB_OKCANCEL:
        look.okLabel = chinese ? QStringLiteral("确定") : QStringLiteral("OK");
        look.cancelLabel = chinese ? QStringLiteral("取消") : QStringLiteral("Cancel");
        break;
    case MB_YESNO:
        look.okLabel = chinese ? QStringLiteral("是") : QStringLiteral("YES");
        look.cancelLabel = chinese ? QStringLiteral("否") : QStringLiteral("NO");
        break;
    case MB_QUIT:
        look.okLabel.clear();
        look.cancelLabel = chinese ? QStringLiteral("退出") : QStringLiteral("Quit");
        break;
    default:
        break;
    }
    look.autoCloseAnswer = AnswersFor(type).autoClose;
    return look;
}

void SetMessageBoxAnswerSource(MessageBoxAnswerSource source) { AnswerSource() = std::move(source); }

bool HasMessageBoxAnswerSource() { return static_cast<bool>(AnswerSource()); }

CMessageBoxDlg::CMessageBoxDlg(QWidget* parent)
    : Dialog(&resources::DialogTemplateFor(IDD), parent)
{
}

CMessageBoxDlg::CMessageBoxDlg(const QString& text, unsigned type, const QString& caption, int code, QWidget* parent)
    : Dialog(&resources::DialogTemplateFor(IDD), parent), m_strText(text), m_nType(type), m_nCode(code), m_strCaption(caption)
{
}

void CMessageBoxDlg::SetParams(const QString& text, unsigned type, const QString&, int code)
{
    m_strText = text;
    m_nType = type;
    m_nCode = code;
    m_strCaption = g_strProductName;
}

int CMessageBoxDlg::DoModal()
{
    platform::CheckNoGuardedLockForModal("A message box");
    if (AnswerSource()) {
        const platform::ModalScope modal;
        m_nAnswer = AnswerSource()(DescribeMessageBox(m_strText, m_nType, m_strCaption, m_nCode, g_bChinese != 0));
        return m_nAnswer;
    }
    Dialog::DoModal();
    return m_nAnswer;
}

void CMessageBoxDlg::DoDataExchange()
{
    BindControl(IDCANCEL, m_btnCancel);
    BindControl(IDOK, m_btnOK);
    BindControl(IDC_TEXT, m_stText);
}

bool CMessageBoxDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    const MessageBoxLook look = DescribeMessageBox(m_strText, m_nType, m_strCaption, m_nCode, g_bChinese != 0);

    m_stText.ModifyStyle(SS_RIGHT, SS_CENTER);
    m_stText.SetWindowText(look.text);
    FitToText();
    setWindowTitle(look.caption);
    if (look.autoCloseMs > 0)
        SetTimer(kAutoCloseTimer, UINT(look.autoCloseMs));

    if (!look.okLabel.isEmpty())
        m_btnOK.SetWindowText(look.okLabel);
    if (!look.cancelLabel.isEmpty())
        m_btnCancel.SetWindowText(look.cancelLabel);
    if (m_nType == MB_OK) {
        m_btnCancel.hide();
        CenterButton(m_btnOK);
    } else if (m_nType == MB_QUIT) {
        m_btnOK.hide();
        CenterButton(m_btnCancel);
        m_btnCancel.setFocus(Qt::OtherFocusReason);
    }
    return true;
}

void CMessageBoxDlg::FitToText()
{
    // The text field spans the box; its lines are centred in it, so a line
    // with a margin on both sides fits the field's width.
    const QFontMetrics metrics(m_stText.font());
    const QRect natural = metrics.boundingRect(QRect(0, 0, kUnbounded, kUnbounded), Qt::AlignHCenter,
                                               m_stText.GetWindowText());
    const int wider = std::max(0, natural.width() + 2 * kTextMargin - m_stText.width());
    const int taller = std::max(0, natural.height() - m_stText.height());
    if (wider == 0 && taller == 0)
        return;
    resize(width() + wider, height() + taller);
    m_stText.resize(m_stText.width() + wider, m_stText.height() + taller);
    for (QWidget* button : {static_cast<QWidget*>(&m_btnOK), static_cast<QWidget*>(&m_btnCancel)})
        button->move(button->pos() + QPoint(wider / 2, taller));
}

void CMessageBoxDlg::CenterButton(QWidget& button)
{
    button.move((width() - button.width()) / 2, button.y());
}

void CMessageBoxDlg::OnOK()
{
    m_nAnswer = AnswersFor(m_nType).ok;
    KillTimer(kAutoCloseTimer);
    EndDialog(IDOK);
}

void CMessageBoxDlg::OnCancel()
{
    m_nAnswer = AnswersFor(m_nType).cancel;
    KillTimer(kAutoCloseTimer);
    EndDialog(IDCANCEL);
}

void CMessageBoxDlg::OnTimer(UINT id)
{
    if (id == kAutoCloseTimer) {
        KillTimer(kAutoCloseTimer);
        m_nAnswer = AnswersFor(m_nType).autoClose;
        EndDialog(IDOK);
    }
}

namespace {

// The window a box belongs to, so it centres over it and stays on top: the
// active window; without one (no window manager gave the focus back after an
// earlier box) the open modal dialog or else the program's visible window.
QWidget* BoxOwner()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Window)
            return w;
    return nullptr;
}

// caption: the caption a code of its own does not replace; empty: the
// product name.
int ShowBox(const QString& text, unsigned type, int code, const QString& caption)
{
    const QString shown = caption.isEmpty() ? g_strProductName : caption;
    // A box is a window of the user-interface thread. Asked from a worker
    // (a frame builder's "Error"), it is shown there as soon as that thread
    // runs its loop, and the worker goes on with the answer the box gives
    // when it closes by itself.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        const int quiet = DescribeMessageBox(text, type, shown, code, g_bChinese != 0).autoCloseAnswer;
        if (app)
            platform::RunOnUiThread(nullptr, [text, type, code, caption] { ShowBox(text, type, code, caption); });
        return quiet;
    }
    CMessageBoxDlg dlg(text, type, shown, code, BoxOwner());
    return dlg.DoModal();
}

} // namespace

int ShowMessageBox(const QString& text, unsigned type, int code) { return ShowBox(text, type, code, QString()); }

int AppMessageBox(QWidget*, const QString& text, const QString& caption, unsigned type, int, int code)
{
    return ShowBox(text, type, code, caption);
}
