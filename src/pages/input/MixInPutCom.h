#pragma once
// The mix page: one mix strip per output showing how much of each of four
// music inputs goes into that output and whether each is switched on. It
// forwards the strips' level changes to the view (WM_MIX_TOGGLE_FWD) so the
// output strip's mix switch of that row follows the level.
#include <array>
#include <memory>

#include "model/PresetImage.h"
#include "pages/input/RouteMixCom.h"
#include "platform/gui/Dialog.h"
#include "resources/ArtFace.h"

class CKTV_Data;
class CPageHost;

// WM_MIX_TOGGLE and WM_MIX_TOGGLE_FWD carry the values themselves: wParam
// low word the output index, high word the row 1..4; lParam the level 0..100.
inline platform::WPARAM MixToggleWParam(int output, int row)
{
    return platform::WPARAM(uint32_t(output & 0xFFFF) | (uint32_t(row & 0xFFFF) << 16));
}
inline int MixToggleOutput(platform::WPARAM w) { return int(w & 0xFFFF); }
inline int MixToggleRow(platform::WPARAM w) { return int((w >> 16) & 0xFFFF); }

class CMixInPutCom : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int kStripY = 25;

    explicit CMixInPutCom(QWidget* parent = nullptr);
    ~CMixInPutCom() override;

    void SetView(CPageHost* host) { m_pView = host; }
    void SetDataRoot(CKTV_Data* data) { m_pData = data; }
    // Creates the page inside `parent` with a strip for each of the eight
    // outputs, lays out the first g_nOutChannels and shows the records.
    bool InitPage(QWidget* parent);
    void RefreshStrips();
    void UpdateLanguage();
    // Shows the first g_nOutChannels strips at the places of that many
    // outputs and hides the others (the view calls it once the count is known).
    void LayoutStrips();
    // Output i's on/off word changed on its strip: the view shows it everywhere.
    void OnSwitchChanged(int output);

    // The strip's place for output i with `outputs` outputs (6 or 8).
    static QPoint StripPos(int i, int outputs);
    CRouteMixCom* Strip(int i) { return (i >= 0 && i < kMaxOutputs) ? m_strips[size_t(i)].get() : nullptr; }

protected:
    platform::LRESULT OnMessage(const platform::Message& message) override;
    void OnOK() override {}
    void OnCancel() override {}
    void paintEvent(QPaintEvent* event) override;

private:
    void OnMixToggle(const platform::Message& message);

    CPageHost* m_pView = nullptr;
    CKTV_Data* m_pData = nullptr;
    std::array<std::unique_ptr<CRouteMixCom>, kMaxOutputs> m_strips;
    resources::ArtFace m_bmpCnEight, m_bmpEnEight, m_bmpCnSix, m_bmpEnSix;
};
