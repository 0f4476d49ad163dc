#pragma once
// The up-down arrows paired with a numeric edit. The spin keeps a position
// that mirrors the edit's value, steps it by rules that depend on the kind of
// quantity (the frequency grid, whole centimetres or inches of a delay, the
// compressor ratio grid, or one), writes each new position into the edit and
// tells the page about committed changes with WM_COMMAND. While an arrow is
// held only the edit changes; the page hears one WM_COMMAND per 400 ms tick
// and one at release. Delay spins report keyboard and overlay steps with
// WM_SPIN_DELTA so the page can repeat them on linked outputs.
#include <QPointer>

#include "controls/NumEdit.h"
#include "platform/gui/Wnd.h"

class CNumSpin : public platform::Wnd {
    Q_OBJECT
public:
    static constexpr platform::UINT kHoldTimer = 550;    // commits while held
    static constexpr platform::UINT kRepeatTimer = 551;  // the arrows' own auto-repeat
    static constexpr platform::UINT kRepeatDelayMs = 400;
    static constexpr platform::UINT kRepeatPeriodMs = 100;
    static constexpr platform::DWORD UDS_ALIGNRIGHT = 0x04;
    static constexpr platform::DWORD UDS_ARROWKEYS = 0x20;
    static constexpr platform::DWORD UDS_HORZ = 0x40;
    static constexpr int kKindDelay = 2;

    explicit CNumSpin(QWidget* parent = nullptr, int id = 0);
    ~CNumSpin() override;

    virtual void SetBuddy(CNumEdit* edit);
    virtual CNumEdit* GetBuddy() const { return m_pBuddy.data(); }
    virtual void GetRange32(int& min, int& max) const;
    // Also sets the edit's range (its value becomes min) and takes the edit's
    // display type of this moment as the step kind.
    virtual void SetRange32(int min, int max);
    virtual int GetPos();
    // Out-of-range values are clamped after WM_SPIN_OUT_OF_RANGE to the parent.
    virtual void SetPos(int v);
    virtual int IsModified() const;

    void SetType(int kind) { m_nKind = kind; }
    int GetKind() const { return m_nKind; }
    int GetBuddyType() const;
    void SetChannel(int channel) { m_nChannel = channel; }
    int GetChannel() const { return m_nChannel; }
    // One step from the edit's arrow overlay.
    void StepBy(int delta);
    // The arrow step of the control itself (a click, auto-repeat or an arrow
    // key in the edit); while held only the edit changes.
    void OnDeltaPos(int delta);
    int ParseDelayPos();
    bool IsHeld() const { return m_bHeld != 0; }

protected:
    void OnTimer(platform::UINT id) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SnapToFreqTable();
    void SendCommit();
    // The delay value of a keyboard or overlay step, by the edit's unit.
    void ApplyDelayStep(int from, int delta);
    // Shows a step taken from `from` and commits it; a delay step also tells
    // the parent the delta (WM_SPIN_DELTA).
    void PublishStep(int from, int delta);
    int ArrowDelta(const QPoint& pos) const;

    QPointer<CNumEdit> m_pBuddy; // not owned; may go first when the page ends
    int m_nPos = 0;
    int m_nMin = 0;
    int m_nMax = 0;
    platform::UINT m_nRepeatMs = 400;
    int m_bHeld = 0;
    int m_bChanged = 0;
    int m_nKind = 0;
    int m_nChannel = -1;
    int m_nHeldDelta = 0; // the arrow held down: +1 up, -1 down
};
