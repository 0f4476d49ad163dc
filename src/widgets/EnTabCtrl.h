#pragma once
// The flat or gradient tab control of the main view's page frame. Its look
// comes from process-wide flags (flat, colour, selection highlight,
// gradient, back tabs) that every control reads at its next paint.
#include <QFont>

#include "widgets/BaseTabCtrl.h"

class CEnTabCtrl : public CBaseTabCtrl {
    Q_OBJECT
public:
    static constexpr uint32_t ETC_FLAT = 0x01;
    static constexpr uint32_t ETC_COLOR = 0x02;
    static constexpr uint32_t ETC_SELECTION = 0x04;
    static constexpr uint32_t ETC_GRADIENT = 0x08;
    static constexpr uint32_t ETC_BACKTABS = 0x10;

    explicit CEnTabCtrl(QWidget* parent = nullptr);

    // Existing controls are not repainted.
    static void EnableCustomLook(bool enable, uint32_t flags);
    static uint32_t CustomLook() { return s_dwCustomLook; }

    // Channels times the factor, truncated; 0 < factor < 1 (clamped).
    static COLORREF DarkenColor(COLORREF color, float factor);
    // Channels times the factor, capped at 255; factor > 1 (below counts as 1).
    static COLORREF LightenColor(COLORREF color, float factor);

    // Colour depth used for the gradient rule; 0 reads the screen. For tests.
    static void SetScreenDepthForTesting(int bitsPerPixel) { s_nDepthForTesting = bitsPerPixel; }

    COLORREF GetTabColor(bool selected) const override;
    COLORREF GetTabTextColor(bool selected) const override;

protected:
    void PreSubclassWindow() override;
    void DrawItem(TabDrawRecord& record) override;
    void DrawMainBorder(TabDrawRecord& record) override;
    void DrawItemBorder(TabDrawRecord& record) override;

private:
    int ScreenDepth() const;

    static uint32_t s_dwCustomLook;
    static int s_nDepthForTesting;
    int m_nCurItem = 3; // the tab being drawn
    QFont m_tabFont;
};
