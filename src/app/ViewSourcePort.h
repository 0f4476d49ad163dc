#pragma once
#include "pages/input/InputSourcePort.h"

class CHMX270View;

// The input page's source choices reach the level page and the shared
// controller through the view.
class CViewSourcePort : public CInputSourcePort {
public:
    explicit CViewSourcePort(CHMX270View& view) : m_view(view) {}
    void SyncLevelPage(int modeFlag, int oldSource) override;
    void SourceChosenByUser() override;

private:
    CHMX270View& m_view;
};
