#pragma once
// A group box that draws its own frame: two-coloured lines (etched, double
// or single) with a gap for the caption, the caption in its own bold font
// and colour centred on the top line, and an optional filled background. A
// disabled box draws its frame in the disabled colours and no caption.
#include <QFont>
#include <QRect>

#include "platform/gui/Button.h"
#include "widgets/SxLogFont.h"

class CSxGroupBox : public platform::Button {
    Q_OBJECT
public:
    using COLORREF = platform::COLORREF;
    static constexpr COLORREF kShadow = platform::RGB(160, 160, 160);    // COLOR_BTNSHADOW
    static constexpr COLORREF kHighlight = platform::RGB(255, 255, 255); // COLOR_BTNHIGHLIGHT
    static constexpr int kAlignLeft = 0x100;
    static constexpr int kAlignRight = 0x200;
    static constexpr int kAlignCenter = 0x300;
    static constexpr int kEtched = 11;
    static constexpr int kDouble = 12;
    static constexpr int kSingle = 0x8000;

    explicit CSxGroupBox(QWidget* parent = nullptr);

    void SetText(const QString& text, bool redraw = true);
    // A colour of 0 takes the matching disabled colour.
    void SetColors(COLORREF first, COLORREF second, bool redraw = true);
    void GetColors(COLORREF& first, COLORREF& second) const;
    void SetTextColor(COLORREF color, bool redraw = true);
    // Null: 8-point regular "MS Sans Serif".
    void SetFont(const CSxLogFont* font);
    void SetAlignment(int alignment);
    void SetTextOffset(int margin, int offset);
    void SetBoxStyle(int style);
    void Refresh();

    int GetAlignment() const { return m_nAlignment; }
    int GetBoxStyle() const { return m_nBoxStyle; }
    QString GetCaption() const { return m_strCaption; }
    QRect GetFrameRect() const { return m_rcFrame; }
    // Where the caption gap runs on the top line (x1, x2) for the current caption.
    std::pair<int, int> CaptionSpan() const;
    int CaptionLineY() const;

protected:
    void PreSubclassWindow() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override { platform::Wnd::mousePressEvent(event); }

private:
    COLORREF m_crFirst = kShadow;
    COLORREF m_crSecond = kHighlight;
    COLORREF m_crDisabledFirst = kShadow;
    COLORREF m_crDisabledSecond = kHighlight;
    bool m_bNoCaption = false;
    int m_nLineWidth = 1;
    COLORREF m_crCaption = 0;
    QFont m_captionFont;
    QString m_strCaption;
    int m_nAlignment = kAlignLeft;
    int m_nMargin = 8;
    int m_nOffset = 0;
    int m_nBoxStyle = kEtched;
    QRect m_rcFrame;
    QColor m_background{167, 198, 239};
    bool m_bFillBackground = false;
};
