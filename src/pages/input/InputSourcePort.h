#pragma once
// What the input page tells the rest of the program about a source or layout
// the user chose on it. The main view connects this to the input-source
// controller it shares with the level page; without one nothing is told.
class CInputSourcePort {
public:
    virtual ~CInputSourcePort() = default;
    // The level page keeps its source buttons in step: the source-mode flag
    // and the main source as they were before the page changed anything.
    virtual void SyncLevelPage(int modeFlag, int oldSource) {}
    // A source or layout was chosen on the page: device status reports that
    // predate this choice still name the old source and must be dropped.
    virtual void SourceChosenByUser() {}
};
