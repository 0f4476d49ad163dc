#pragma once
// A hidden helper window of the message-box module: the main view creates it
// once at start-up. It can also show a box that presses its own Enter key
// after a second.
#include <QString>

#include "platform/gui/Wnd.h"

class CMsgBox : public platform::Wnd {
    Q_OBJECT
public:
    static constexpr int kId = 1000;
    static constexpr platform::UINT kEnterTimer = 100;

    CMsgBox() = default;
    // Creates the invisible child window once; false when it already exists.
    bool Create(QWidget* parent);
    bool IsCreated() const { return m_bCreated; }

    // Shows a code-0 OK box with the text that closes itself after a second.
    void ShowAutoClose(const QString& text);
    // Presses and releases Enter on the active modal window.
    static void PressEnter();

protected:
    void OnTimer(platform::UINT id) override;

private:
    QString m_strText;
    bool m_bCreated = false;
};
