#pragma once
// A progress bar painted as a red-to-blue gradient. The transfer thread moves
// it: SetPos stores the position and posts a repaint request to the bar's own
// window, so the worker never waits for the user-interface thread.
#include <atomic>

#include "platform/gui/Wnd.h"

class CGradientProgressCtrl : public platform::Wnd {
    Q_OBJECT
public:
    static constexpr uint32_t PBM_SETPOS = platform::WM_USER + 2;
    static constexpr platform::DWORD PBS_VERTICAL = 0x04;

    explicit CGradientProgressCtrl(QWidget* parent = nullptr, int id = 0);

    void SetRange(int lower, int upper);
    // Any thread. Positions above the upper bound are clamped to it.
    void SetPos(int position);
    int GetPos() const { return m_nPos.load(); }
    int GetLower() const { return m_nLower.load(); }
    int GetUpper() const { return m_nUpper.load(); } // any thread
    void SetBkColor(platform::COLORREF color) { m_clrBkGround = color; }
    void SetStartColor(platform::COLORREF color) { m_clrStart = color; }
    void SetEndColor(platform::COLORREF color) { m_clrEnd = color; }
    void SetTextColor(platform::COLORREF color) { m_clrText = color; }
    void SetShowPercent(int show) { m_bShowPercent = show; }
    void SetStep(int step) { m_nStep = step; }
    void StepIt();

    // The percentage text of the current position ("%3.2f %%", "%3.0f %%" when full).
    QString PercentText() const;

protected:
    platform::LRESULT OnMessage(const platform::Message& message) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::atomic<int> m_nLower{0};
    std::atomic<int> m_nUpper{100};
    int m_nStep = 10;
    std::atomic<int> m_nPos{0};
    platform::COLORREF m_clrStart;
    platform::COLORREF m_clrEnd;
    platform::COLORREF m_clrBkGround;
    platform::COLORREF m_clrText = 0;
    int m_bShowPercent = 0;
};
