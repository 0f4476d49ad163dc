// A batch cut by a drop of the WiFi module's link. Unit A itself answering
// again is a hiccup: the batch goes on to its end and leaves A, the window
// and any file exactly as the same batch without the drop, with no box and
// the same link. Unit B answering at the module's address is a new link:
// nothing of the batch reaches B, the user is told the batch was not done, a
// cut load or recall leaves A's switch off, and the window shows B as it
// holds. Unit A is a used eight-output device, unit B a used six-output one
// (see TwoUnitsFixture).
#include <QFile>

#include <cstddef>

#include "TwoUnitsFixture.h"

namespace e2e {
namespace {

constexpr size_t kMasterOnByte = offsetof(SysLevelBlock, byMasterOn);

// StoreName: a store cut on its last frame, the stored preset's name.
enum class Batch { Store, StoreName, Recall, Delete, PresetFileLoad, LoadAll, SaveAll };
enum class Back { SameUnit, OtherUnit };

struct Case {
    Batch batch;
    Back back;
};

const char* Name(Batch b)
{
    switch (b) {
    case Batch::Store: return "Store";
    case Batch::StoreName: return "StoreName";
    case Batch::Recall: return "Recall";
    case Batch::Delete: return "Delete";
    case Batch::PresetFileLoad: return "PresetFileLoad";
    case Batch::LoadAll: return "LoadAll";
    case Batch::SaveAll: return "SaveAll";
    }
    return "";
}

void PrintTo(const Case& c, std::ostream* os) { *os << Name(c.batch) << (c.back == Back::SameUnit ? "SameUnit" : "OtherUnit"); }

class BatchCutByAWifiDropTest : public TwoUnitsFixture, public ::testing::WithParamInterface<Case> {
protected:
    Batch batch() const { return GetParam().batch; }

    // The frame of the batch on which unit A's module drops the link: the
    // fourth output block wherever the batch moves blocks.
    devsim::FrameFilter Cut() const
    {
        switch (batch()) {
        case Batch::Store: return {.command = 0xA1, .type = kBlockOut, .channel = 3, .slot = 3};
        case Batch::StoreName: return {.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_NAME, .slot = 3};
        case Batch::Recall: return {.command = 0xA2, .type = kBlockOut, .channel = 3, .slot = 2};
        case Batch::Delete: return {.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_NAME, .slot = 5};
        case Batch::PresetFileLoad: return {.command = 0xA1, .type = kBlockOut, .channel = 3, .slot = 0};
        case Batch::LoadAll: return {.command = 0xA1, .type = kBlockOut, .channel = 3, .slot = 2};
        case Batch::SaveAll: return {.command = 0xA2, .type = kBlockOut, .channel = 3, .slot = 3};
        }
        return {};
    }
    bool CutLeavesASilent() const
    {
        return batch() == Batch::Recall || batch() == Batch::PresetFileLoad || batch() == Batch::LoadAll;
    }

    // Connects to unit A and readies what the batch needs: for a load, a
    // file saved from A before A's setting changed (a recall of preset 4).
    void Prepare()
    {
        ConnectAOverWifi();
        ASSERT_TRUE(ConnectSettled());
        if (batch() == Batch::PresetFileLoad || batch() == Batch::LoadAll) {
            const int save = batch() == Batch::LoadAll ? ID_SAVE_ALL_FILE : ID_SAVE_PRESET_FILE;
            m_file = SaveFileThroughMenu(save, "backup");
            ASSERT_FALSE(m_file.isEmpty()) << BoxTexts();
            m_fileBytes = ReadFile(m_file);
            Recall(4);
            ASSERT_TRUE(SettledOn(core)) << BoxTexts();
        }
        ClearDeviceLog(core);
        boxes.Clear();
    }
    void Recall(int slot)
    {
        core.ClearLog();
        RecallDevicePreset(slot, [&] { return core.CountFrames({.command = 0xA2, .slot = slot}) > 0 && Ended(); });
    }
    // The batch's frame on which the module drops has reached unit A, and
    // the batch has ended.
    bool CutAndEnded() const { return core.CountFrames(Cut()) > 0 && Ended(); }
    // The batch has gone to its end, or its link has reached another unit.
    bool Ended() const
    {
        return g_bBusy == 0 && (view->IsRelinkHeld() || view->Command().GetQueueCount() == 0);
    }
    // Runs the batch through the window.
    void RunBatch()
    {
        switch (batch()) {
        case Batch::Store:
        case Batch::StoreName: {
            testing_gui::ModalScript script;
            script.Then([&](platform::Dialog& d) {
                DoubleClickPresetRow(d, 3);
                EXPECT_TRUE(PumpUntil([&] { return CutAndEnded(); }));
                return platform::IDCANCEL;
            });
            script.Then(NameThePreset("Stage A"));
            PresetMenu(ID_MODE_IMPORT);
            EXPECT_EQ(script.Shown(), 2) << BoxTexts();
            return;
        }
        case Batch::Recall: Recall(2); return;
        case Batch::Delete: {
            boxes.Answer(platform::IDYES);
            testing_gui::ModalScript script;
            script.Then([&](platform::Dialog& d) {
                DoubleClickPresetRow(d, 5);
                EXPECT_TRUE(PumpUntil([&] { return CutAndEnded(); }));
                return platform::IDCANCEL;
            });
            PresetMenu(ID_MODE_DELETE);
            EXPECT_EQ(script.Shown(), 1);
            return;
        }
        case Batch::PresetFileLoad: LoadThroughMenu(ID_LOAD_PRESET_FILE, m_file, m_fileBytes); return;
        case Batch::LoadAll: LoadThroughMenu(ID_LOAD_ALL_FILE, m_file, m_fileBytes); return;
        case Batch::SaveAll:
            m_file = dir.filePath("saved." + g_strAllExt);
            QFile::remove(m_file);
            AnswerFileDialogs(dir.filePath("saved"));
            PresetMenu(ID_SAVE_ALL_FILE);
            return;
        }
    }
    QStringList BoxList() const
    {
        QStringList texts;
        for (const auto& box : boxes.Shown())
            texts << box.text;
        return texts;
    }

    QString m_file;
    QByteArray m_fileBytes;
};

TEST_P(BatchCutByAWifiDropTest, TheSameUnitCompletesTheBatchAndAnotherUnitGetsNothingOfIt)
{
    const devsim::DeviceState aStart = core.Snapshot();
    const devsim::DeviceState bBefore = other.Snapshot();

    if (GetParam().back == Back::SameUnit) {
        // The batch without a drop, for reference.
        Prepare();
        ASSERT_FALSE(HasFatalFailure());
        RunBatch();
        ASSERT_TRUE(SettledOn(core)) << BoxTexts();
        const devsim::DeviceState reference = core.Snapshot();
        const QStringList referenceBoxes = BoxList();
        const std::vector<int> referenceLevels = testing_program::StripLevels(*view);
        const QByteArray referenceFile = batch() == Batch::SaveAll ? ReadFile(m_file) : QByteArray();

        // The same batch on the same unit in a fresh program, cut by a drop.
        core.Modify([&](devsim::DeviceState& s) { s = aStart; });
        StartProgram();
        Prepare();
        ASSERT_FALSE(HasFatalFailure());
        const uint32_t link = view->LinkSerial();
        const size_t ended = server.ConnectionsEnded();
        core.AddFault({devsim::FailureMode::DropConnection, 1, Cut()});
        RunBatch();
        ASSERT_TRUE(SettledOn(core)) << BoxTexts();
        EXPECT_GT(server.ConnectionsEnded(), ended) << "the module did not drop the link";
        EXPECT_EQ(view->LinkSerial(), link) << "the hiccup was taken for a new link";
        EXPECT_EQ(BoxList().join(" | ").toStdString(), referenceBoxes.join(" | ").toStdString());
        ExpectDeviceHolds(core.Snapshot(), reference, "unit A", 0, 0);
        EXPECT_EQ(core.Snapshot().m_curPreset, reference.m_curPreset);
        EXPECT_EQ(testing_program::StripLevels(*view), referenceLevels);
        if (batch() == Batch::SaveAll) {
            EXPECT_TRUE(ReadFile(m_file) == referenceFile) << "the backup differs from one made without the drop";
        }
        ExpectKept(other.Snapshot(), bBefore, "unit B");
        return;
    }

    Prepare();
    ASSERT_FALSE(HasFatalFailure());
    // Unit B answers at the module's address from the drop on.
    AnswerInsteadOfA(other);
    ASSERT_FALSE(HasFatalFailure());
    core.AddFault({devsim::FailureMode::DropConnection, 1, Cut()});
    other.ClearLog();
    RunBatch();
    ASSERT_TRUE(SettledOn(other)) << BoxTexts();

    // Told as not done.
    EXPECT_TRUE(BoxList().contains("Connection failure!")) << BoxTexts();
    // Nothing of the batch reached B; B was read as at a connect.
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    EXPECT_EQ(other.CountFrames({.command = 0xA1, .type = kBlockOut}), 0u);
    EXPECT_EQ(other.CountFrames({.command = 0xA1, .type = kBlockMusic}), 0u);
    EXPECT_EQ(g_nConnectType, 2);
    ExpectWindowShows(other);
    if (CutLeavesASilent()) {
        EXPECT_EQ(core.Snapshot().m_sysLevel[kMasterOnByte], 0) << "unit A plays a half-loaded setting";
    }
    if (batch() == Batch::SaveAll) {
        EXPECT_FALSE(QFile::exists(m_file)) << "a backup was written from a cut download";
    }
    EXPECT_TRUE(view->isEnabled());
    EXPECT_FALSE(g_pDisplayDlg->isVisible());
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (Batch b : {Batch::Store, Batch::StoreName, Batch::Recall, Batch::Delete, Batch::PresetFileLoad, Batch::LoadAll, Batch::SaveAll})
        for (Back back : {Back::SameUnit, Back::OtherUnit})
            cases.push_back({b, back});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Batches, BatchCutByAWifiDropTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(Name(info.param.batch))
                                 + (info.param.back == Back::SameUnit ? "SameUnit" : "OtherUnit");
                         });

} // namespace
} // namespace e2e
