#pragma once
// The typed numeric entry field of the pages: it holds one integer (normally
// a device code) with a range and shows it in the unit of its display type.
// Typed text is parsed on Enter or Tab or when the field loses the focus,
// clamped, shown again in the canonical format and committed to the page as
// WM_COMMAND; text with no number in it is refused and the value shown again.
// After Enter or Tab the text is selected, so typing replaces it. Every key pressed without Ctrl or Shift is reported to the page
// as WM_FOCUS_NEXT so the page can move the focus. The field draws over the
// page's artwork and paints a background only while it is highlighted.
#include <QLineEdit>
#include <QString>

#include "controls/DisplayTypes.h"
#include "platform/gui/WinDefs.h"
#include "widgets/SpinBtn.h"

class CBitmapSlider;
class CNumSpin;

class CNumEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr platform::COLORREF kHighlightColor = 0xD1AC89; // RGB(137, 172, 209)

    explicit CNumEdit(QWidget* parent = nullptr, int id = 0);
    ~CNumEdit() override;

    void SetRange(int min, int max);
    void SetStep(double step) { m_dStep = step; }
    void SetOffset(double offset) { m_dOffset = offset; }
    void SetType(int type, const QString& unit);
    int GetType() const { return m_nType; }
    void SetValue(int v);
    // The value, after a silent parse of text the user changed.
    int GetValue();
    int ParseDelay();
    int IsModified() const { return m_bModified; }
    void SetModified(int modified) { m_bModified = modified; }
    void SetTemperature(int temperature);
    // Adds delta within the range and commits.
    void AddValue(int delta);
    // Enter or Tab: commits the typed text now, whether or not the page then
    // moves the focus; the focus loss that follows sends nothing again. A
    // close of the link calls it too.
    void TakeTyped();
    // Enter or Tab as the field handles them: TakeTyped, then the text is
    // selected, so typing replaces it wherever the page's walk leaves the
    // focus. Pages whose key filter takes these keys before the field sees
    // them call it themselves.
    void TakeTypedByKey();
    void SetHighlight(int on);
    int IsHighlighted() const { return m_bHighlighted; }
    void SetBuddySlider(CBitmapSlider* slider) { m_pBuddySlider = slider; }
    void CreateSpinButton(platform::UINT id);
    void BindSpin(platform::UINT id, CNumSpin* spin);
    void RefreshLanguage();
    // The most characters the user may type (program texts may be longer).
    void SetLimitText(int chars) { m_nLimitText = chars; }

    virtual int UpdateText();
    virtual int Show(int nCmdShow);
    virtual void Enable(int bEnable);
    virtual void SetReadOnly(int bReadOnly);

    int GetEnabled() const { return m_bEnabled; }
    int GetMin() const { return m_nMin; }
    int GetMax() const { return m_nMax; }
    bool HasSpinButton() const { return m_bSpinCreated != 0; }
    CSpinBtn& SpinButton() { return m_spinBtn; }
    // The colours the field shows now: text and (when highlighted) background.
    platform::COLORREF TextColor() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    displaytypes::Params Params() const;
    void OnSetFocus();
    void OnKillFocus();
    // True when the typed text was taken and sent to the page.
    bool CommitParse();
    void SendCommit();
    void InvalidateParentArea();
    void ApplyColors();
    void HideCaret();

    CBitmapSlider* m_pBuddySlider = nullptr;
    CSpinBtn m_spinBtn;
    int m_bSpinCreated = 0;
    int m_nValue = 0;
    int m_nType = 0;
    int m_nMax = 0;
    int m_nMin = 0;
    int m_bModified = 0;
    double m_dStep = 0.0;
    double m_dOffset = 0.0;
    int m_nTemperature = 75;
    QString m_strUnit;
    int m_bHighlighted = 0;
    int m_bVisible = 1;
    int m_bEnabled = 1;
    int m_nLimitText = 0; // 0: no limit
};
