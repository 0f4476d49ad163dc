#include "widgets/ButtonRadio.h"

CButtonRadio::CButtonRadio(QWidget* parent) : Button(parent, 0, platform::BS_AUTORADIOBUTTON | platform::WS_VISIBLE)
{
    // Black until the owner says otherwise; no background of its own.
    m_hasTextColor = true;
    m_textColor = 0;
    setAutoFillBackground(false);
}
