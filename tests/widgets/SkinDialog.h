#pragma once
// A parent window whose skin is one flat colour, so what a transparent
// control lets show through is plain to see in a grab.
#include <QColor>
#include <QPainter>

#include "support/GuiWidgetProbe.h"

namespace testing_widgets {

inline const QColor kSkin(255, 0, 255);

class SkinDialog : public testing_gui::RecordingParent {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kSkin); }
};

} // namespace testing_widgets
