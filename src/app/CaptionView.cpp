/*
 * Builds the start view from its template, creates and binds its two skin buttons, turns their
 * clicks into the frame's start-variant commands and paints its picture over the form.
 */
#include "app/CaptionView.h"

#include <QPainter>

#include "app/MainFrm.h"
#include "resources/DialogTemplates.h"
#include "widgets/xSkinButton.h"

CCaptionView::CCaptionView(CMainFrame* frame, QWidget* parent)
    : Dialog(&resources::DialogTemplateFor(IDD), parent), m_pFrame(frame)
{
}

void CCaptionView::DoDataExchange()
{
    // The buttons are created only on the first exchange, so a later call rebinds nothing.
    if (!m_pStart1) {
        m_pStart1 = new CxSkinButton(this);
        BindControl(IDC_CAPTION_START1, *m_pStart1);
        m_pStart2 = new CxSkinButton(this);
        BindControl(IDC_CAPTION_START2, *m_pStart2);
    }
}

bool CCaptionView::OnCommand(int id, int code, QWidget* control)
{
    if (id == IDC_CAPTION_START1 || id == IDC_CAPTION_START2) {
        if (m_pFrame)
            m_pFrame->OnFrameCommand(id == IDC_CAPTION_START1 ? ID_START_VARIANT1 : ID_START_VARIANT2);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CCaptionView::paintEvent(QPaintEvent* event)
{
    // The form paints first so the picture is drawn on top; a null picture draws nothing.
    Dialog::paintEvent(event);
    if (m_bitmap.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, m_bitmap);
}
