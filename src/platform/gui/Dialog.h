#pragma once
// Dialogs made from templates: modeless child dialogs (the pages) and modal
// dialogs whose DoModal returns IDOK, IDCANCEL or the code given to
// EndDialog. Enter clicks the default button (IDOK) and Escape IDCANCEL
// unless the dialog swallows them; controls id 1 and 2 end a modal dialog
// through OnOK and OnCancel.
#include <functional>

#include <QColor>

#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Wnd.h"

class QEventLoop;

namespace platform {

class Dialog;

// Runs modal dialogs in tests instead of an event loop: called after the
// dialog is initialised and shown; its return value is the result unless the
// dialog ended itself meanwhile.
using ModalRunner = std::function<int(Dialog&)>;
void SetModalRunnerForTesting(ModalRunner runner); // empty restores the event loop
bool HasModalRunnerForTesting();

class Dialog : public Wnd {
    Q_OBJECT
public:
    enum KeyMode {
        kDialogKeys,      // Enter -> default button, Escape -> IDCANCEL
        kSwallowKeys,     // both keys do nothing
        kFocusDialogKeys, // both keys give the focus to the dialog window
    };

    // The template may be null for a dialog that lays itself out in code.
    explicit Dialog(const DialogTemplate* dialogTemplate, QWidget* parentWnd = nullptr);
    ~Dialog() override;

    // Modeless child dialog inside parent; creates the controls and runs
    // OnInitDialog. Returns false when it already exists.
    bool Create(QWidget* parent);
    bool IsCreated() const { return m_created; }
    // Modal dialog: runs until EndDialog; returns its code.
    int DoModal();
    void EndDialog(int result);
    bool IsModal() const { return m_modal; }

    // The width a window manager's title bar needs to show a title whole,
    // with its icon and buttons.
    static int TitleBarWidth(const QString& title);

    // A dialog shown as a dialog window of its own (modal or not) keeps its
    // size: see FixSizeForTitle.
    void setVisible(bool visible) override;

    void SetKeyMode(KeyMode mode) { m_keyMode = mode; }
    KeyMode GetKeyMode() const { return m_keyMode; }
    void SetBackgroundColor(const QColor& color);
    const DialogTemplate* GetTemplate() const { return m_template; }
    QRect MapDialogRect(const QRect& dialogUnits) const;

    // Takes over the template control with that id: the control moves into
    // the dialog with the template's rectangle, text, style and id, the
    // default control made for it goes away, and a window's
    // PreSubclassWindow runs. Returns false when the template has no such id
    // (the control is still adopted with the id).
    bool BindControl(int id, QWidget& control);

protected:
    // Default: DoDataExchange, then true.
    virtual bool OnInitDialog();
    virtual void DoDataExchange() {}
    virtual void OnOK();
    virtual void OnCancel();
    // Routes IDOK and IDCANCEL clicks to OnOK and OnCancel; derived dialogs
    // call this for ids they do not handle.
    bool OnCommand(int id, int code, QWidget* control) override;

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    QWidget* m_pParentWnd = nullptr;

private:
    void CreateControls();
    // Widened about its centre (contents centred) when its title would be
    // cut, then fixed, so no window manager offers to maximise or resize it.
    void FixSizeForTitle();
    bool m_sizeFixedHere = false;
    QWidget* MakeDefaultControl(const DialogControl& control);
    int DefaultButtonId() const;

    const DialogTemplate* m_template = nullptr;
    bool m_created = false;
    bool m_modal = false;
    bool m_ranModal = false;
    bool m_ended = false;
    int m_result = IDCANCEL;
    QEventLoop* m_loop = nullptr;
    KeyMode m_keyMode = kDialogKeys;
    QColor m_background;
};

} // namespace platform
