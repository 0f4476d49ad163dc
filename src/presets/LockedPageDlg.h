#pragma once
// The cover page shown in place of the output and mix pages while the
// outputs of the current setting are locked: one picture in the current
// language, no controls, no input.

#include "platform/gui/Dialog.h"
#include "resources/ArtFace.h"
#include "resources/ResourceIds.h"

class CLockedPageDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_LOCKED_PAGE;
    static constexpr int kPictureCn = 772;
    static constexpr int kPictureEn = 778;

    explicit CLockedPageDlg(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    resources::ArtFace m_bmpChinese;
    resources::ArtFace m_bmpEnglish;
};
