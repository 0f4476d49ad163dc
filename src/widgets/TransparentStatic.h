#pragma once
// A label that paints only its text, so the dialog's skin shows around the
// letters, and repaints the parent under itself whenever its text changes.
#include "platform/gui/Static.h"

class CTransparentStatic : public platform::Static {
    Q_OBJECT
public:
    explicit CTransparentStatic(QWidget* parent = nullptr, int id = 0);
    const char* GetRuntimeClassName() const { return "CTransparentStatic"; }
    void SetTextColor(platform::COLORREF color);
    // Sets the text only when it differs from the last text set this way.
    // Callable from any thread: from a worker the change is queued to the
    // window's thread.
    void SetWindowText(const QString& text) override;

protected:
    void OnTextChanged() override { InvalidateParentArea(); }

private:
    QString m_strLast;
};
