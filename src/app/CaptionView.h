#pragma once
// The start view: a borderless form with two start buttons that send the
// main frame its start-variant commands. Its picture member is drawn at the
// top-left corner; nothing loads one, so the form shows only its buttons.
#include <QPixmap>

#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"

class CMainFrame;
class CxSkinButton;

class CCaptionView : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_CAPTION_VIEW;
    // `frame` receives the start commands; null sends them nowhere.
    explicit CCaptionView(CMainFrame* frame = nullptr, QWidget* parent = nullptr);

    CxSkinButton* StartButton(int variant) const { return variant == 2 ? m_pStart2 : m_pStart1; }
    QPixmap m_bitmap;

protected:
    void DoDataExchange() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CMainFrame* m_pFrame = nullptr;
    CxSkinButton* m_pStart1 = nullptr;
    CxSkinButton* m_pStart2 = nullptr;
};
