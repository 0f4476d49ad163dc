#include "widgets/TransparentStatic.h"

#include <QThread>

#include "platform/UiThread.h"

CTransparentStatic::CTransparentStatic(QWidget* parent, int id) : Static(parent, id) {}

void CTransparentStatic::SetTextColor(platform::COLORREF color)
{
    m_textColor = color;
    update();
}

void CTransparentStatic::SetWindowText(const QString& text)
{
    if (QThread::currentThread() != thread()) {
        // A worker reports progress text: hand it to the UI thread without
        // waiting, so a UI thread that waits for the worker cannot deadlock.
        platform::RunOnUiThread(this, [this, text] { SetWindowText(text); });
        return;
    }
    if (text == m_strLast)
        return;
    m_strLast = text;
    SetWindowTextDefault(text);
}
