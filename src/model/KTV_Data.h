#pragma once
// The whole device as the program edits it: the effect record, the
// microphone, the six music inputs, the outputs and the current preset's
// name. Loads from and writes back into the parameter image, reads the output
// link groups, and (GetNextCommand) turns pending edits into frames.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "model/SendData.h"
#include "model/Effect_Data.h"
#include "model/KTV_MicRoute.h"
#include "model/KTV_MusicRoute.h"
#include "model/KTV_OutRoute.h"

// Each output's crossover row, gathered for the channel-map file.
extern XoverRecord g_XoverRecords[kMaxOutputs];

// InitLinks ends by clearing the application's link-editing state of the
// present outputs (edited marks, groups in use, group masks). The model knows
// no application object: the application installs the function that clears
// its entries 0 .. outputs - 1; without one there is nothing to clear.
using ClearLinkEditsFn = void (*)(int outputs);
ClearLinkEditsFn SetClearLinkEditsFn(ClearLinkEditsFn fn);

class CKTV_Data {
public:
    // Build after InitData: the outputs take their roles from g_byRoleState.
    CKTV_Data();
    CKTV_Data(const CKTV_Data&) = delete;
    CKTV_Data& operator=(const CKTV_Data&) = delete;
    virtual ~CKTV_Data();

    // Element i of a list, or nullptr outside it.
    CMIC_InData* GetMicData(int i) const { return m_MicRoute.GetAt(i); }
    CMusic_InData* GetMusicData(int i) const { return m_MusicRoute.GetAt(i); }
    CKTV_OutData* GetOutData(int i) const { return m_OutRoute.GetAt(i); }
    CEffect_Data* GetEffectData() { return &m_Effect; }
    QString GetName() const;

    // Loads every record from an image; the effect record only for slot 0 or
    // 6 (file loads pass -1). Outputs stop at g_nOutChannels.
    void SetFromImage(const PresetImage& image, int slot);
    // Loads the records from a PC file's image, the effect record included:
    // only the music-input and output blocks the file filled; the records of
    // the others keep their values.
    void SetFromFileImage(const PresetImage& image);
    // Writes every record into g_CurrentImage (output name rows stay).
    void WriteAllToImage();
    // The music inputs and the outputs in `outputs` (a bit per output) go out
    // whole from the image: their ramps end at the targets.
    void TakeTargetsAsSent(uint8_t outputs);
    // Forgets pending row sends; g_bSendSysLevel := flag, g_bSendSysInput := 0.
    void SetAllDirty(int flag);
    // Whether an edit waits to be sent: a system item, a row of a music input
    // or an output, or a crossover ramp still under way.
    bool HasEditsToSend() const;
    // Edits that could not be sent: every music input and present output
    // with a row waiting (a ramp included) or whose block in `unit` differs
    // from g_CurrentImage (a row sent that the unit did not take) loads again
    // from `unit`, which holds what the unit holds; g_CurrentImage takes
    // those blocks, and their sends are forgotten. Pending system items are
    // forgotten too; their values stay. True when a record was loaded again.
    bool DropUnsentEdits(const PresetImage& unit);
    // Link groups of the present outputs from byte 287 of their blocks; then
    // the application's link-editing state of those outputs is cleared.
    void InitLinks();
    void ExportCrossovers();
    void LayoutMusicCurves(const FilterRect& rect);
    void LayoutOutputCurves(const FilterRect& rect);
    void LayoutCurves(const FilterRect& rect);

    // The effect record's, the microphone list's, the music list's and the
    // output list's archive forms in turn; the name is not stored. A load
    // that runs short returns false and leaves every record as it was.
    bool Serialize(QDataStream& ar, bool storing);

    // The next frame to send: the first pending system item, name, music-input
    // row or output row in a fixed order, else the status poll. One frame per
    // call; the caller owns it. nullptr only when a whole-channel send of a
    // record has nothing to send.
    std::unique_ptr<CSendData> GetNextCommand();
    // How many times GetNextCommand ran, and how many of those found nothing
    // to send (the status poll): a turn that finds nothing after an edit
    // means the edit and everything queued before it has gone out.
    uint64_t SchedulerTurns() const { return m_nTurns.load(); }
    uint64_t IdleSchedulerTurns() const { return m_nIdleTurns.load(); }
    // How many turns did not build the same bytes as the turn before. A
    // repeat (marked CSendData::IsRepeat) changes nothing: the rename to
    // "Custom" repeats its name write until the view has taken the notice.
    // One count of its own, so that a reader never sees a turn begun and
    // not yet judged as a fresh one.
    uint64_t FreshSchedulerTurns() const { return m_nFreshTurns.load(); }
    // The scheduler still renames the current setting "Custom" (and tells
    // the device) after a row has gone out since the last load.
    bool RenamePending() const;
    // The rows the scheduler still sends for filters whose frequency ramps
    // toward its target (a crossover row steps both of its filters): 0 when
    // no ramp is under way.
    int RampRowsLeft() const;
    // Ends every ramp at once: each ramping filter's row, carrying the
    // target, in the scheduler's order; the filters are then clean. For a
    // close that cannot wait for the steps: the device never keeps one.
    std::vector<std::unique_ptr<CSendData>> FinishRampsAtTargets();

private:
    int PresentOutputs() const;
    std::unique_ptr<CSendData> BuildNextCommand();

    CEffect_Data m_Effect;
    CKTV_MicRoute m_MicRoute;
    CKTV_MusicRoute m_MusicRoute;
    CKTV_OutRoute m_OutRoute;
    QString m_strName;
    std::atomic<uint64_t> m_nTurns{0};
    std::atomic<uint64_t> m_nIdleTurns{0};
    std::atomic<uint64_t> m_nFreshTurns{0};
    std::vector<uint8_t> m_lastFrame; // the bytes the last turn built
};
