#pragma once
// A self-contained drop button: a framed rectangle with its caption on the
// left and a down arrow on the right, opening the same drop list under
// itself. A chosen row becomes the caption (while the caption flag is on)
// and is posted to the parent as WM_COMBO_ITEM_CHOSEN (notification id, row).
#include <QColor>
#include <QFont>

#include "platform/gui/Button.h"

class CDropListWnd;
class CDropListBox;

class CDropBtn : public platform::Button {
    Q_OBJECT
public:
    using UINT = platform::UINT;
    using COLORREF = platform::COLORREF;
    static constexpr COLORREF kDefaultColor = 0xFFFFFFFF; // -1: the default colours
    static constexpr int kMaxListHeight = 100;

    explicit CDropBtn(QWidget* parent = nullptr);
    ~CDropBtn() override;

    // Null font: "Arial" 15 pixels.
    bool Initialize(const QString& caption, platform::Wnd* owner, UINT notifyId, COLORREF normalBack = kDefaultColor,
                    COLORREF hoverBack = kDefaultColor, COLORREF textColor = platform::RGB(0, 255, 0),
                    const QFont* font = nullptr);
    void SetCaptionFollowsChoice(bool on) { m_bCaptionFollows = on; }
    int AddString(const QString& text);
    void ResetContent();
    CDropListWnd* GetDropList() const { return m_pDropList; }
    CDropListBox* GetListBox() const;
    bool IsHovered() const { return m_bHovered; }

protected:
    void DrawItem(QPainter& painter) override;
    platform::LRESULT OnMessage(const platform::Message& message) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool m_bCaptionFollows = true;
    bool m_bHovered = false;
    QColor m_normalBack{255, 217, 205};
    QColor m_hoverBack{233, 229, 255};
    QColor m_text{0, 255, 0};
    QFont m_font;
    CDropListWnd* m_pDropList = nullptr;
    UINT m_nNotifyId = 0;
};
