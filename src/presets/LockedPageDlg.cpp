#include "presets/LockedPageDlg.h"

#include <QPainter>

#include "model/Globals.h"
#include "resources/ArtPainter.h"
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
    // The page area around the picture belongs to the cover too: nothing of
    // the page frame beneath shows beside or below it.
    p.fillRect(rect(), resources::ArtColors::Panel());
    p.drawPixmap(0, 0, (g_bChinese ? m_bmpChinese : m_bmpEnglish).Pixmap());
}
