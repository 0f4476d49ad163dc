#include "presets/LockedPageDlg.h"

#include <QPainter>

#include "model/Globals.h"
#include "resources/DialogTemplates.h"

CLockedPageDlg::CLockedPageDlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent)
{
    SetKeyMode(kSwallowKeys);
}

bool CLockedPageDlg::OnInitDialog()
{
    m_bmpChinese = resources::ArtFace::Bitmap(kPictureCn);
    m_bmpEnglish = resources::ArtFace::Bitmap(kPictureEn);
    return true;
}

void CLockedPageDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, (g_bChinese ? m_bmpChinese : m_bmpEnglish).Pixmap());
}
