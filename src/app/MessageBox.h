#pragma once
// The program's own message box: button labels follow the user-interface
// language, and a caption code picks a fixed caption and an automatic close.
#include <functional>

#include <QString>

#include "platform/gui/Button.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Static.h"
#include "platform/MessageBoxTypes.h"
#include "resources/ResourceIds.h"

// What a box shows, worked out from its parameters and the language.
struct MessageBoxLook {
    QString text;
    QString caption;
    unsigned type = 0;
    int code = 0;
    QString okLabel;     // empty: the IDOK button is hidden
    QString cancelLabel; // empty: the IDCANCEL button is hidden
    int autoCloseMs = 0; // 0: waits for the user
    int autoCloseAnswer = 0;
};
MessageBoxLook DescribeMessageBox(const QString& text, unsigned type, const QString& caption, int code, bool chinese);

// Tests answer boxes without a person: while a source is installed every box
// asks it instead of showing itself, and returns what it returns.
using MessageBoxAnswerSource = std::function<int(const MessageBoxLook&)>;
void SetMessageBoxAnswerSource(MessageBoxAnswerSource source); // empty: the user answers
bool HasMessageBoxAnswerSource();

class CMessageBoxDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_MESSAGE_BOX;
    static constexpr int IDC_TEXT = IDC_MESSAGE_TEXT;
    static constexpr unsigned kAutoCloseTimer = 300;
    // Room kept between the widest line of the text and the box's edges.
    static constexpr int kTextMargin = 12;

    // The two-step form: construct, then SetParams.
    explicit CMessageBoxDlg(QWidget* parent = nullptr);
    CMessageBoxDlg(const QString& text, unsigned type, const QString& caption, int code, QWidget* parent = nullptr);

    // The caption given is replaced by the product name.
    void SetParams(const QString& text, unsigned type, const QString& caption, int code);

    // Runs the box; the answer is also left in m_nAnswer for the direct users.
    int DoModal();

    int m_nAnswer = 0; // 1 OK, 2 Cancel, 6 Yes, 7 No; 0 until answered

protected:
    bool OnInitDialog() override;
    void DoDataExchange() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(platform::UINT id) override;

private:
    void CenterButton(QWidget& button);
    // Widens and lengthens the box so every line of its text shows whole.
    void FitToText();

    platform::Button m_btnCancel;
    platform::Button m_btnOK;
    platform::Static m_stText;
    QString m_strText;
    unsigned m_nType = 0;
    int m_nCode = 0;
    QString m_strCaption;
};

// Shows text in the program's message box with the given button type and
// caption code and returns the answer. The caption is the one given (the
// product name when empty) unless the code picks its own; the owner and the
// reserved value are not used.
int AppMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type, int reserved, int code);
// The framework's road (text, type, caption code), also the model's message hook.
int ShowMessageBox(const QString& text, unsigned type, int code);
