/*
 * Builds a dialog's controls from its template, lets the owner swap in its own widgets with
 * BindControl, and runs the dialog either as a child page (Create) or modally (DoModal) in a
 * nested event loop or the test runner. EndDialog records the result and quits that loop. Enter
 * and Escape reach the dialog as WM_COMMAND BN_CLICKED, and the caption's close box calls
 * OnCancel. m_created, m_modal and m_ended carry the state between these calls, and after a modal
 * run the heap is trimmed once the dialog is destroyed.
 */
#include "platform/gui/Dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QTimer>
#include <malloc.h>

#include <algorithm>

#include "platform/ModalGuard.h"
#include "platform/ModalScope.h"
#include "platform/gui/Button.h"
#include "platform/gui/Static.h"

namespace platform {

namespace {
ModalRunner g_modalRunner;
} // namespace

void SetModalRunnerForTesting(ModalRunner runner) { g_modalRunner = std::move(runner); }
bool HasModalRunnerForTesting() { return static_cast<bool>(g_modalRunner); }

Dialog::Dialog(const DialogTemplate* dialogTemplate, QWidget* parentWnd)
    : Wnd(nullptr), m_pParentWnd(parentWnd), m_template(dialogTemplate)
{
    m_background = QColor(227, 228, 238);
    if (m_template) {
        setFont(m_template->Font());
        setWindowTitle(QString::fromUtf8(m_template->caption ? m_template->caption : ""));
        resize(m_template->PixelSize());
        SetDlgCtrlID(m_template->id);
    }
}

Dialog::~Dialog()
{
    if (m_loop)
        m_loop->quit();
    // What a modal dialog and its images held goes back to the system once
    // the dialog is gone: once a large block has been freed, glibc keeps
    // later ones in the heap, and resident memory would stay megabytes above
    // what the program uses.
    if (m_ranModal && qApp)
        QTimer::singleShot(0, qApp, [] { malloc_trim(0); });
}

void Dialog::SetBackgroundColor(const QColor& color)
{
    m_background = color;
    update();
}

QRect Dialog::MapDialogRect(const QRect& du) const
{
    const QSize base = m_template ? m_template->BaseUnits() : DialogBaseUnits(font());
    return DialogUnitsToPixels(du, base);
}

QWidget* Dialog::MakeDefaultControl(const DialogControl& c)
{
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    QWidget* w = nullptr;
    switch (c.kind) {
    case ControlKind::Button: {
        auto* b = new Button(this, c.id, c.style);
        b->SetWindowText(text);
        w = b;
        break;
    }
    case ControlKind::Static: {
        auto* s = new Static(this, c.id, c.style);
        s->SetWindowText(text);
        w = s;
        break;
    }
    case ControlKind::Edit: {
        auto* e = new QLineEdit(this);
        e->setText(text);
        e->setReadOnly(c.style & ES_READONLY);
        if (c.style & ES_PASSWORD)
            e->setEchoMode(QLineEdit::Password);
        if (c.style & ES_RIGHT)
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        else if (c.style & ES_CENTER)
            e->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        // textEdited fires only for user edits, so setText from code sends no EN_CHANGE; the combo
        // box's activated likewise reports only the user's choice.
        connect(e, &QLineEdit::textEdited, e, [e] { SendCommandToParent(e, EN_CHANGE); });
        w = e;
        break;
    }
    case ControlKind::ComboBox: {
        auto* cb = new QComboBox(this);
        connect(cb, &QComboBox::activated, cb, [cb] { SendCommandToParent(cb, CBN_SELCHANGE); });
        w = cb;
        break;
    }
    case ControlKind::ListBox: {
        auto* lb = new QListWidget(this);
        // currentRowChanged, unlike the two above, also fires for changes made in code.
        connect(lb, &QListWidget::currentRowChanged, lb, [lb] { SendCommandToParent(lb, LBN_SELCHANGE); });
        w = lb;
        break;
    }
    default:
        // Other kinds get a plain Wnd placeholder carrying the id, so BindControl can find and
        // replace it.
        w = new Wnd(this, c.id);
        break;
    }
    // Id and style go on every widget, Qt ones included, so ControlId can match any of them.
    SetControlId(w, c.id);
    SetControlStyle(w, c.style);
    w->setGeometry(m_template->PixelRect(c));
    w->setEnabled(!(c.style & WS_DISABLED));
    w->setVisible(c.style & WS_VISIBLE);
    return w;
}

void Dialog::CreateControls()
{
    if (!m_template)
        return;
    for (const DialogControl& c : m_template->controls)
        MakeDefaultControl(c);
}

bool Dialog::BindControl(int id, QWidget& control)
{
    const DialogControl* c = m_template ? m_template->Find(id) : nullptr;
    QWidget* old = nullptr;
    // Finds the default control made for the id among direct children, skipping the control itself
    // in case it is already one of them.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child != &control && ControlId(child) == id) {
            old = child;
            break;
        }
    }
    control.setParent(this);
    SetControlId(&control, id);
    if (c) {
        const QString text = QString::fromUtf8(c->text ? c->text : "");
        control.setGeometry(m_template->PixelRect(*c));
        SetControlStyle(&control, c->style);
        if (auto* wnd = dynamic_cast<Wnd*>(&control))
            wnd->SetWindowTextDefault(text);
        else if (auto* b = dynamic_cast<QAbstractButton*>(&control))
            b->setText(text);
        else if (auto* l = dynamic_cast<QLabel*>(&control))
            l->setText(text);
        else if (auto* e = dynamic_cast<QLineEdit*>(&control))
            e->setText(text);
        control.setEnabled(!(c->style & WS_DISABLED));
    }
    if (old) {
        // The new control takes the old one's place in the stacking order before the old one is
        // deleted.
        control.stackUnder(old);
        delete old;
    }
    if (auto* wnd = dynamic_cast<Wnd*>(&control))
        wnd->PreSubclassWindow();
    control.setVisible(c ? (c->style & WS_VISIBLE) != 0 : true);
    return c != nullptr;
}

bool Dialog::Create(QWidget* parent)
{
    // A second call does nothing and returns false; the parent is also kept as the owner for a
    // later DoModal.
    if (m_created)
        return false;
    m_created = true;
    m_pParentWnd = parent;
    setParent(parent, Qt::Widget);
    CreateControls();
    OnInitDialog();
    return true;
}

int Dialog::DoModal()
{
    if (m_modal)
        return -1;
    // Customised hints: a title and a close button, nothing to maximise.
    setParent(m_pParentWnd, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                | Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);
    // Controls are built once, so a second DoModal or one after Create reuses them, but
    // OnInitDialog runs on every run.
    if (!m_created) {
        m_created = true;
        CreateControls();
    }
    m_modal = true;
    m_ranModal = true;
    m_ended = false;
    // IDCANCEL is the result if the loop ends without EndDialog; an OnInitDialog that calls
    // EndDialog skips showing and returns its code.
    m_result = IDCANCEL;
    OnInitDialog();
    if (!m_ended) {
        if (m_pParentWnd && m_pParentWnd->window()) {
            const QRect owner = m_pParentWnd->window()->geometry();
            // rect() is local, so the owner's centre minus its centre is the top-left that puts
            // both centres together: owner centre (500, 400) and a 200×100 dialog (centre (99,
            // 49)) give (401, 351).
            move(owner.center() - rect().center());
        }
        CheckNoGuardedLockForModal("A modal dialog");
        const ModalScope modal;
        show();
        if (g_modalRunner) {
            const int runnerResult = g_modalRunner(*this);
            if (!m_ended) {
                m_result = runnerResult;
                m_ended = true;
            }
        } else {
            QEventLoop loop;
            m_loop = &loop;
            // Returns when EndDialog or the destructor quits it through m_loop.
            loop.exec(QEventLoop::DialogExec);
            m_loop = nullptr;
        }
    }
    hide();
    m_modal = false;
    return m_result;
}

int Dialog::TitleBarWidth(const QString& title)
{
    // Window managers draw titles bold in the desktop's font, which may be
    // wider than the program's own: the wider of the two, and about 120
    // pixels for the icon, three buttons (openbox draws minimise and maximise
    // beside close even where maximising is not allowed) and the padding.
    int text = 0;
    for (QFont font : {QApplication::font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont)}) {
        font.setBold(true);
        text = std::max(text, QFontMetrics(font).horizontalAdvance(title));
    }
    return text + 120;
}

void Dialog::setVisible(bool visible)
{
    // Only dialog windows: DoModal sets Qt::Dialog, while Create makes a plain child, so pages
    // keep whatever size they have.
    if (visible && windowType() == Qt::Dialog)
        FixSizeForTitle();
    Wnd::setVisible(visible);
}

void Dialog::FixSizeForTitle()
{
    if (m_sizeFixedHere) {
        // Fixed by an earlier run: the title may have changed language.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // Equal minimum and maximum mean the dialog fixed its own size, which is left alone; the reset
    // above keeps this method's own earlier fix from counting as that.
    const bool fixedByDialog = minimumSize() == maximumSize();
    const int needed = TitleBarWidth(windowTitle());
    if (!fixedByDialog && width() < needed) {
        // Half the extra width moves each child right so the contents stay centred: width 300 and
        // needed 420 give a shift of 60 and a width of 420.
        const int shift = (needed - width()) / 2;
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                child->move(child->pos() + QPoint(shift, 0));
        }
        // Placed by the caller (centred over its owner): it stays centred.
        if (testAttribute(Qt::WA_Moved))
            move(pos() - QPoint(shift, 0));
        resize(needed, height());
    }
    if (!fixedByDialog) {
        setFixedSize(size());
        m_sizeFixedHere = true;
    }
}

// A modeless dialog hides here; a modal one only quits its loop, and DoModal hides it.
void Dialog::EndDialog(int result)
{
    m_result = result;
    m_ended = true;
    if (m_loop)
        m_loop->quit();
    if (!m_modal)
        hide();
}

bool Dialog::OnInitDialog()
{
    DoDataExchange();
    return true;
}

void Dialog::OnOK() { EndDialog(IDOK); }

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

bool Dialog::OnCommand(int id, int code, QWidget*)
{
    if (code != BN_CLICKED)
        return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

int Dialog::DefaultButtonId() const
{
    // The first BS_DEFPUSHBUTTON in template order, else IDOK even when no such control exists.
    if (m_template) {
        for (const DialogControl& c : m_template->controls) {
            if (c.kind == ControlKind::Button && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                return c.id;
        }
    }
    return IDOK;
}

void Dialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool escape = key == Qt::Key_Escape;
    if (!enter && !escape) {
        Wnd::keyPressEvent(event);
        return;
    }
    // Accepted in every mode so Enter and Escape never reach the parent widget.
    event->accept();
    switch (m_keyMode) {
    case kSwallowKeys:
        return;
    case kFocusDialogKeys:
        setFocus(Qt::OtherFocusReason);
        return;
    case kDialogKeys:
        if (enter) {
            const int id = DefaultButtonId();
            QWidget* button = GetDlgItem(id);
            // A disabled default button swallows Enter; a missing one still sends the command,
            // with a null control.
            if (!button || button->isEnabled())
                SendMessage(WM_COMMAND, MakeWParam(uint16_t(id), BN_CLICKED),
                            LPARAM(reinterpret_cast<intptr_t>(button)));
        } else {
            SendMessage(WM_COMMAND, MakeWParam(uint16_t(IDCANCEL), BN_CLICKED), 0);
        }
        return;
    }
}

void Dialog::closeEvent(QCloseEvent* event)
{
    // Ignored so the window stays open: it closes only if OnCancel ends the dialog, which an
    // override may not do.
    if (m_modal && !m_ended) {
        // The caption's close box cancels, as Escape does; the dialog decides.
        event->ignore();
        OnCancel();
        return;
    }
    Wnd::closeEvent(event);
}

} // namespace platform
