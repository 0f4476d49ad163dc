/*
 * Up-down arrows keep m_nPos in step with a buddy CNumEdit. Clicks, the repeat timer and Up/Down
 * keys filtered from the buddy go through OnDeltaPos, and the edit's overlay goes through StepBy.
 * While an arrow is held, only the edit is written; the hold timer and the release send WM_COMMAND
 * when m_bChanged is set. m_nKind chooses ratio, frequency-table or delay stepping and is copied
 * from the edit in SetRange32, so the edit's type must be set before that call.
 */
#include "controls/NumSpin.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "platform/UserMessages.h"
#include "controls/DisplayTypes.h"
#include "controls/NumEdit.h"
#include "model/DataDefine.h"

using namespace platform;

namespace {

// The kinds whose steps are snapped to g_dFreqTable entries.
bool IsFrequencyKind(int kind) { return kind == 4 || kind == 8 || kind == 9; }

// Max is tested first, so with min > max the result is min. Example: Clamp(12, 0, 10) gives 10.
int Clamp(int v, int min, int max)
{
    if (v > max)
        v = max;
    if (v < min)
        v = min;
    return v;
}

} // namespace

CNumSpin::CNumSpin(QWidget* parent, int id) : Wnd(parent, id)
{
    // UDS_ARROWKEYS is on from the start, so eventFilter takes Up/Down from any buddy.
    SetStyle(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS);
}

CNumSpin::~CNumSpin()
{
    // m_pBuddy is a QPointer, so a buddy destroyed first reads as null and is skipped.
    if (m_pBuddy)
        m_pBuddy->removeEventFilter(this);
}

void CNumSpin::SetBuddy(CNumEdit* edit)
{
    // The old buddy stops feeding keys here; passing null only detaches.
    if (m_pBuddy)
        m_pBuddy->removeEventFilter(this);
    m_pBuddy = edit;
    if (!edit)
        return;
    // The arrow keys in the edit step this spin.
    edit->installEventFilter(this);
    // Example: an edit at x 10..89 (width 80) and a spin of width 16 put the spin at x 74 and
    // shrink the edit to 64.
    if ((GetStyle() & UDS_ALIGNRIGHT) && edit->parentWidget() == parentWidget()) {
        const QRect r = edit->geometry();
        const int w = width();
        setGeometry(r.right() + 1 - w, r.top(), w, r.height());
        edit->resize(std::max(0, r.width() - w), r.height());
    }
}

void CNumSpin::GetRange32(int& min, int& max) const
{
    min = m_nMin;
    max = m_nMax;
}

void CNumSpin::SetRange32(int min, int max)
{
    m_nMin = min;
    m_nMax = max;
    // The edit's SetRange resets its value to min.
    if (m_pBuddy) {
        m_pBuddy->SetRange(min, max);
        m_nKind = m_pBuddy->GetType();
    }
}

int CNumSpin::GetPos()
{
    // GetValue parses text the user typed, so m_nPos follows it.
    if (m_pBuddy)
        m_nPos = m_pBuddy->GetValue();
    return m_nPos;
}

void CNumSpin::SetPos(int v)
{
    // Example: with range 0..100, SetPos(120) sends WM_SPIN_OUT_OF_RANGE synchronously, then
    // stores 100.
    if (v < m_nMin || v > m_nMax) {
        v = Clamp(v, m_nMin, m_nMax);
        // The page reports a value it loaded out of range (bad file data).
        if (Wnd* parent = ParentWnd(this))
            parent->SendMessage(WM_SPIN_OUT_OF_RANGE, 0, 0);
    }
    m_nPos = v;
    if (m_pBuddy)
        m_pBuddy->SetValue(v);
}

int CNumSpin::IsModified() const { return m_pBuddy ? m_pBuddy->IsModified() : 0; }

int CNumSpin::GetBuddyType() const { return m_pBuddy ? m_pBuddy->GetType() : 0; }

int CNumSpin::ParseDelayPos()
{
    if (m_pBuddy)
        m_nPos = m_pBuddy->ParseDelay();
    return m_nPos;
}

void CNumSpin::SendCommit()
{
    // Cleared so the hold timer and the release do not send the same change again.
    m_bChanged = 0;
    SendCommandToParent(this, 0);
}

void CNumSpin::ApplyDelayStep(int from, int delta)
{
    if (!m_pBuddy)
        return;
    // For ms, the edit shows m_nPos as already stepped. For cm and inch, the value is recomputed
    // from `from` and replaces the clamped position. Other types leave the edit as it is.
    switch (m_pBuddy->GetType()) {
    case displaytypes::kDelayMs:
        m_pBuddy->SetValue(m_nPos);
        break;
    case displaytypes::kDelayCm:
        m_nPos = DelayStepToCm(from, delta);
        m_pBuddy->SetValue(m_nPos);
        break;
    case displaytypes::kDelayInch:
        m_nPos = DelayStepToInch(from, delta);
        m_pBuddy->SetValue(m_nPos);
        break;
    default:
        break;
    }
}

void CNumSpin::OnDeltaPos(int delta)
{
    if (!m_pBuddy || !m_pBuddy->GetEnabled())
        return;
    // Unparsed typed text is parsed first, so the step starts from what the user typed.
    const int a = m_pBuddy->IsModified() ? GetPos() : m_nPos;
    int n = a + delta;
    // Traced: up from 10 gives 11, up from 11 gives 16, down from 10 gives 9, down from 11 gives
    // 6. A delta of 0 keeps a.
    if (m_nKind == displaytypes::kRatio) {
        // 1:1 .. 2.0:1 in tenths, then in halves.
        if (delta >= 1)
            n = a <= 10 ? a + 1 : a + 5;
        else if (delta < 0)
            n = (a >= 1 && a <= 10) ? a - 1 : a - 5;
        else
            n = a;
    }
    n = Clamp(n, m_nMin, m_nMax);
    // At a limit the position does not move, so m_bChanged stays clear and the release sends
    // nothing.
    if (n != m_nPos) {
        m_nPos = n;
        m_bChanged = 1;
    }
    if (IsFrequencyKind(m_nKind))
        SnapToFreqTable();
    // While held, commits come only from the hold timer and the release.
    if (m_bHeld) {
        m_pBuddy->SetValue(m_nPos);
        return;
    }
    PublishStep(a, delta);
}

void CNumSpin::PublishStep(int from, int delta)
{
    // WM_SPIN_DELTA is posted, so the page handles it after the commit, with this control's id and
    // the delta.
    if (m_nKind == kKindDelay) {
        ApplyDelayStep(from, delta);
        SendCommit();
        if (Wnd* parent = ParentWnd(this))
            parent->PostMessage(WM_SPIN_DELTA, WPARAM(GetDlgCtrlID()), LPARAM(delta));
        return;
    }
    m_pBuddy->SetValue(m_nPos);
    SendCommit();
}

void CNumSpin::SnapToFreqTable()
{
    if (!m_pBuddy)
        return;
    const int shown = m_pBuddy->GetValue();
    // Equal to the edit's value means the step did not move (for example, clamped at a limit).
    if (m_nPos == shown)
        return;
    // Moves one table entry from m_nPos's index in the step's direction. The index is capped at
    // kFreqPoints-1 going up and at 1 going down, then the value is bounded by the range. SetPos
    // writes the edit.
    const int i = FreqToIndex(m_nPos);
    int next;
    if (m_nPos > shown) {
        next = int(g_dFreqTable[i >= kFreqPoints - 1 ? kFreqPoints - 1 : i + 1]);
        if (next > m_nMax)
            next = m_nMax;
    } else {
        next = int(g_dFreqTable[i <= 1 ? 1 : i - 1]);
        if (next < m_nMin)
            next = m_nMin;
    }
    SetPos(next);
}

void CNumSpin::StepBy(int delta)
{
    // Reading through GetPos parses typed text first; no ratio or frequency rule applies here.
    const int a = GetPos();
    m_nPos = a;
    const int n = Clamp(a + delta, m_nMin, m_nMax);
    if (n != a) {
        m_nPos = n;
        m_bChanged = 1;
    }
    // When held or without a buddy, only m_nPos changes.
    if (m_bHeld || !m_pBuddy)
        return;
    PublishStep(a, delta);
}

int CNumSpin::ArrowDelta(const QPoint& pos) const
{
    // Horizontal: the right half steps up. Vertical: the top half steps up; with height 20, y 0..9
    // is +1.
    if (GetStyle() & UDS_HORZ)
        return pos.x() >= width() / 2 ? +1 : -1;
    return pos.y() < height() / 2 ? +1 : -1;
}

void CNumSpin::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        Wnd::mousePressEvent(event);
        return;
    }
    // The hold timer commits every m_nRepeatMs (400 ms) while held. The repeat timer waits 400 ms,
    // then OnTimer re-arms it at 100 ms.
    SetTimer(kHoldTimer, m_nRepeatMs);
    m_bHeld = 1;
    m_nHeldDelta = ArrowDelta(event->position().toPoint());
    // The first step comes at once; holding repeats it.
    OnDeltaPos(m_nHeldDelta);
    SetTimer(kRepeatTimer, kRepeatDelayMs);
    event->accept();
}

void CNumSpin::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        Wnd::mouseReleaseEvent(event);
        return;
    }
    m_bHeld = 0;
    KillTimer(kHoldTimer);
    KillTimer(kRepeatTimer);
    // One commit for whatever the hold changed since the last tick.
    if (m_bChanged)
        SendCommit();
    event->accept();
}

void CNumSpin::OnTimer(UINT id)
{
    if (id == kHoldTimer) {
        if (m_bChanged && ParentWnd(this))
            SendCommit();
    } else if (id == kRepeatTimer) {
        // A repeat tick arriving after the release stops the timer.
        if (m_bHeld) {
            OnDeltaPos(m_nHeldDelta);
            SetTimer(kRepeatTimer, kRepeatPeriodMs);
        } else {
            KillTimer(kRepeatTimer);
        }
    }
}

bool CNumSpin::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses matter; the type is tested first because the buddy may
    // be half destroyed when its last events arrive.
    if (event->type() == QEvent::KeyPress && watched == m_pBuddy && (GetStyle() & UDS_ARROWKEYS)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // Up/Down are consumed, so the edit never moves its caret. Not being held, the step is
            // published at once.
            OnDeltaPos(key == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return Wnd::eventFilter(watched, event);
}

void CNumSpin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, QColor(212, 208, 200));
    p.setPen(QColor(128, 128, 128));
    p.setBrush(QColor(32, 32, 32));
    const bool horz = GetStyle() & UDS_HORZ;
    // The second half takes the remainder: height 21 gives halves of 10 and 11.
    const QRect first = horz ? QRect(r.left(), r.top(), r.width() / 2, r.height())
                             : QRect(r.left(), r.top(), r.width(), r.height() / 2);
    const QRect second = horz ? QRect(first.right() + 1, r.top(), r.width() - first.width(), r.height())
                              : QRect(r.left(), first.bottom() + 1, r.width(), r.height() - first.height());
    p.drawLine(horz ? QLine(second.topLeft(), second.bottomLeft()) : QLine(second.topLeft(), second.topRight()));
    auto arrow = [&](const QRect& box, bool up) {
        const QPoint c = box.center();
        // Triangle half-size is a quarter of the smaller side, at least 2: a 40x20 box gives 5, a
        // 16x6 box gives 2.
        const int s = std::max(2, std::min(box.width(), box.height()) / 4);
        QPolygon tri;
        if (horz)
            tri << QPoint(c.x() + (up ? s : -s), c.y()) << QPoint(c.x() - (up ? s : -s), c.y() - s)
                << QPoint(c.x() - (up ? s : -s), c.y() + s);
        else
            tri << QPoint(c.x(), c.y() + (up ? -s : s)) << QPoint(c.x() - s, c.y() + (up ? s : -s))
                << QPoint(c.x() + s, c.y() + (up ? s : -s));
        p.drawPolygon(tri);
    };
    // The up arrow goes in the top half (vertical) or the right half (horizontal).
    arrow(horz ? second : first, true);
    arrow(horz ? first : second, false);
}
