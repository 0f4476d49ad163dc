#include "controls/NumEdit.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>

#include "platform/UserMessages.h"
#include "controls/NumSpin.h"
#include "model/Globals.h"
#include "platform/gui/Wnd.h"

#if __has_include("controls/BitmapSlider.h")
#include "controls/BitmapSlider.h"
#define DSP_HAVE_BITMAP_SLIDER 1
#endif

using namespace platform;

namespace {

// The fader whose thumb follows this edit's focus.
void SetSliderActive(CBitmapSlider* slider, int active)
{
#ifdef DSP_HAVE_BITMAP_SLIDER
    if (slider)
        slider->SetActive(active);
#else
    (void)slider;
    (void)active;
#endif
}

// The virtual key of a key event, including the punctuation typed into numbers.
uint32_t VirtualKey(const QKeyEvent* event)
{
    if (const uint32_t vk = VirtualKeyFromQt(event->key()))
        return vk;
    switch (event->key()) {
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Period: return 0xBE;
    case Qt::Key_Plus: return 0xBB;
    default: return 0;
    }
}

bool IsDelayType(int type)
{
    return type == displaytypes::kDelayMs || type == displaytypes::kDelayMsAlt || type == displaytypes::kDelayCm
        || type == displaytypes::kDelayInch;
}

} // namespace

CNumEdit::CNumEdit(QWidget* parent, int id) : QLineEdit(parent)
{
    SetControlId(this, id);
    setFrame(false);
    setAutoFillBackground(false);
    // The field takes the focus itself on a click (after committing), so the
    // click does not place the caret.
    setFocusPolicy(Qt::TabFocus);
    // No double-byte input: numbers and unit words only.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    m_spinBtn.hide();
    connect(this, &QLineEdit::textEdited, this, [this] { m_bModified = 1; });
    ApplyColors();
}

CNumEdit::~CNumEdit() = default;

displaytypes::Params CNumEdit::Params() const
{
    displaytypes::Params p;
    p.type = m_nType;
    p.min = m_nMin;
    p.max = m_nMax;
    p.step = m_dStep;
    p.offset = m_dOffset;
    p.unit = m_strUnit;
    p.temperature = m_nTemperature;
    p.chinese = g_bChinese != 0;
    return p;
}

void CNumEdit::SetRange(int min, int max)
{
    m_nMin = min;
    m_nMax = max;
    m_nValue = min;
}

void CNumEdit::SetType(int type, const QString& unit)
{
    m_nType = type;
    m_strUnit = unit;
    UpdateText();
}

void CNumEdit::SetValue(int v)
{
    if (v < m_nMin || v > m_nMax)
        return;
    m_nValue = v;
    UpdateText();
}

int CNumEdit::GetValue()
{
    if (m_bModified) {
        m_nValue = displaytypes::SilentParse(Params(), text(), m_nValue);
        m_bModified = 0;
    }
    return m_nValue;
}

int CNumEdit::ParseDelay()
{
    if (IsDelayType(m_nType))
        CommitParse();
    return m_nValue;
}

void CNumEdit::SetTemperature(int temperature)
{
    m_nTemperature = temperature;
    UpdateText();
}

void CNumEdit::AddValue(int delta)
{
    int v = m_nValue + delta;
    if (v > m_nMax)
        v = m_nMax;
    if (v < m_nMin)
        v = m_nMin;
    m_nValue = v;
    UpdateText();
    SendCommit();
}

int CNumEdit::UpdateText()
{
    int v = m_nValue;
    QString t;
    if (displaytypes::Format(Params(), v, &t)) {
        m_nValue = v;
        // Showing the text again would drop a selection: a field refreshed
        // with the value it shows (the master level, told of its own click
        // by a posted message) keeps the whole text selected for typing over.
        if (t != text())
            setText(t);
    }
    if (m_bSpinCreated)
        m_spinBtn.SetWindowText(text());
    InvalidateParentArea();
    return 1;
}

void CNumEdit::SetHighlight(int on)
{
    if (on == m_bHighlighted)
        return;
    m_bHighlighted = on;
    ApplyColors();
    InvalidateParentArea();
}

void CNumEdit::CreateSpinButton(UINT id)
{
    m_spinBtn.setParent(this);
    SetControlId(&m_spinBtn, int(id));
    m_spinBtn.setGeometry(rect());
    m_spinBtn.hide();
    m_spinBtn.setFont(font());
    m_bSpinCreated = 1;
}

void CNumEdit::BindSpin(UINT id, CNumSpin* spin)
{
    if (m_bSpinCreated)
        m_spinBtn.BindSpin(int(id), spin);
}

void CNumEdit::RefreshLanguage()
{
    if (m_nType == displaytypes::kDelayMs || m_nType == displaytypes::kDelayCm || m_nType == displaytypes::kDelayInch) {
        UpdateText();
        return;
    }
    QString t = text();
    if (g_bChinese && t == displaytypes::OffWord(false))
        t = displaytypes::OffWord(true);
    else if (!g_bChinese && t == displaytypes::OffWord(true))
        t = displaytypes::OffWord(false);
    setText(t);
}

int CNumEdit::Show(int nCmdShow)
{
    const bool windowVisible = !isHidden();
    if (m_bVisible && nCmdShow == SW_HIDE) {
        m_bVisible = 0;
        hide();
        return windowVisible;
    }
    if (!m_bVisible && nCmdShow == SW_SHOW) {
        m_bVisible = 1;
        show();
        return windowVisible;
    }
    if (m_bVisible && !windowVisible && nCmdShow == SW_SHOW) {
        show();
        return windowVisible;
    }
    if (!m_bVisible && windowVisible && nCmdShow == SW_HIDE) {
        hide();
        return windowVisible;
    }
    return m_bVisible;
}

void CNumEdit::Enable(int bEnable)
{
    if (m_bEnabled != bEnable) {
        InvalidateParentArea();
        m_bEnabled = bEnable;
        ApplyColors();
    }
    // The window stays enabled: a disabled field still takes focus and clicks.
    setReadOnly(!bEnable);
}

void CNumEdit::SetReadOnly(int bReadOnly)
{
    InvalidateParentArea();
    if (m_bSpinCreated)
        m_spinBtn.setVisible(bReadOnly != 0);
    setReadOnly(bReadOnly != 0);
}

COLORREF CNumEdit::TextColor() const
{
    if (m_bHighlighted)
        return 0;
    return m_bEnabled ? RGB(255, 255, 255) : RGB(200, 200, 200);
}

void CNumEdit::ApplyColors()
{
    QPalette pal = palette();
    const QColor text = ToQColor(TextColor());
    const QColor base = m_bHighlighted ? ToQColor(kHighlightColor) : QColor(Qt::transparent);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Text, text);
        pal.setColor(group, QPalette::Base, base);
        pal.setColor(group, QPalette::Window, base);
    }
    setPalette(pal);
}

void CNumEdit::InvalidateParentArea()
{
    if (QWidget* parent = parentWidget())
        parent->update(geometry());
    update();
}

void CNumEdit::SendCommit() { SendCommandToParent(this, 0); }

bool CNumEdit::CommitParse()
{
    const displaytypes::Commit c = displaytypes::CommitParse(Params(), text(), m_nValue, m_bModified);
    if (c.refused) {
        // Typed text with no number in it: the field shows its value again
        // (also when a page has read the value meanwhile) and the page hears
        // nothing.
        m_bModified = 0;
        UpdateText();
        return false;
    }
    if (c.store)
        m_nValue = c.value;
    if (c.notify) {
        UpdateText();
        SendCommit();
    }
    return c.notify;
}

void CNumEdit::TakeTypedByKey()
{
    TakeTyped();
    // Typing after Enter or Tab replaces the value, as in a field the walk
    // moves to, wherever the walk leaves the focus.
    if (!isReadOnly())
        selectAll();
}

void CNumEdit::TakeTyped()
{
    // Once taken, the shown text is the value: a later focus loss neither
    // sends it again nor parses the canonical text a second time. Text that
    // was not taken (no commit rule, an unreadable level) stays modified.
    if (m_bModified && CommitParse())
        m_bModified = 0;
}

void CNumEdit::OnSetFocus()
{
    m_bHighlighted = 1;
    ApplyColors();
    InvalidateParentArea();
    SetSliderActive(m_pBuddySlider, 1);
    if (isReadOnly()) {
        if (m_bSpinCreated)
            m_spinBtn.SetActive(true);
    } else {
        selectAll();
    }
}

void CNumEdit::OnKillFocus()
{
    CommitParse();
    if (m_bSpinCreated)
        m_spinBtn.SetActive(false);
    m_bHighlighted = 0;
    ApplyColors();
    InvalidateParentArea();
    SetSliderActive(m_pBuddySlider, 0);
}

bool CNumEdit::event(QEvent* event)
{
    // Tab is the page's to handle (through WM_FOCUS_NEXT), not Qt's focus chain.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            key->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CNumEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // The arrow overlay covers the whole field, whatever size a page gives it.
    if (m_bSpinCreated)
        m_spinBtn.setGeometry(rect());
}

void CNumEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The field never lost the focus to a popup (its context menu): typing
    // goes on where it was.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    OnSetFocus();
}

void CNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A popup over the field does not end the entry: no commit, highlight stays.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    OnKillFocus();
}

void CNumEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    if (!m_bEnabled) {
        // The field takes the click and the focus, then runs its focus-loss
        // sequence: a disabled field commits nothing new and shows no highlight.
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        QLineEdit::mousePressEvent(event);
        QTimer::singleShot(0, this, [this] { OnKillFocus(); });
        return;
    }
    // A click selects the field on its page even without a change.
    if (ParentWnd(this))
        SendCommit();
    if (!hasFocus()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void CNumEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt hands a widget the second press of a double click as this event
    // alone. Where the field lacks the focus by then (it went elsewhere
    // after the first press, or that press reached no control), that press
    // is the click that takes it: it goes to the field, and the filters of
    // its page and strip, as a press.
    if (event->button() == Qt::LeftButton && !hasFocus()) {
        QMouseEvent press(QEvent::MouseButtonPress, event->position(), event->scenePosition(), event->globalPosition(),
                          event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
        QCoreApplication::sendEvent(this, &press);
        event->setAccepted(press.isAccepted());
        return;
    }
    QLineEdit::mouseDoubleClickEvent(event);
    QTimer::singleShot(0, this, [this] { OnSetFocus(); });
}

void CNumEdit::mouseMoveEvent(QMouseEvent* event)
{
    // A read-only field shows its arrows, not a selection.
    if (isReadOnly()) {
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void CNumEdit::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    if (isReadOnly() && shift) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
    if (printable) {
        for (QChar ch : typed) {
            if (ch.unicode() > 0x7F) { // no double-byte input
                event->accept();
                return;
            }
        }
        if (m_nLimitText > 0 && !isReadOnly()
            && text().size() - selectedText().size() + typed.size() > m_nLimitText) {
            event->accept();
            return;
        }
        InvalidateParentArea();
    }
    // The typed value is taken before the page hears of the key, so a walk
    // that keeps the focus here still leaves the value taken.
    const bool takes = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab;
    if (takes)
        TakeTyped();
    QLineEdit::keyPressEvent(event);
    if (takes && !isReadOnly())
        selectAll(); // see TakeTypedByKey
    if (!ctrl && !shift) {
        if (Wnd* parent = ParentWnd(this))
            parent->PostMessage(WM_FOCUS_NEXT, WPARAM(ControlId(this)), LPARAM(VirtualKey(event)));
    }
}
