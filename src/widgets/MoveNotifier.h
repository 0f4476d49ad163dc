#pragma once
// A skinned button's mouse-move notice: while switched on, each new pointer
// position over the button is reported to its parent window as
// WM_CONTROL_HOVER (mouse-key flags, the button's control id). A repeated
// position is not reported again.
#include <cstddef>

#include <QPoint>

class QMouseEvent;

namespace platform {
class Wnd;
}

class CMoveNotifier {
public:
    void SetEnabled(bool on) { m_bEnabled = on; }
    void OnMove(platform::Wnd& button, const QMouseEvent* event, QPoint pt);

private:
    bool m_bEnabled = false;
    bool m_bHasLastPoint = false;
    QPoint m_ptLast;
};

// Shows or clears the hover face on a button's partners (the buttons that
// light up with it); a checked button leaves its partners as they are.
template <typename Btn, size_t N>
void SetHoverOnPartners(Btn* const (&partners)[N], bool checked, bool hover)
{
    if (checked)
        return;
    for (Btn* partner : partners) {
        if (partner)
            partner->SetHover(hover);
    }
}
