/*
 * Turns a left click into the parent's source-button click, so the parent opens its second-source
 * menu; other buttons keep the combo box's own handling.
 */
#include "pages/input/Adv_ComBox.h"

#include <QMouseEvent>

#include "platform/gui/Wnd.h"

void CAdv_ComBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QComboBox::mousePressEvent(event);
        return;
    }
    if (platform::Wnd* parent = platform::ParentWnd(this))
        parent->SendMessage(platform::WM_COMMAND, platform::MakeWParam(uint16_t(kSourceButtonId), platform::BN_CLICKED),
                            0);
    event->accept();
}
