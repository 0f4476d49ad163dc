/*
 * Tests for the CKTV_Data root. It builds mic, music, output and effect records, loads them from a
 * PresetImage, and writes them back into the global g_CurrentImage. It also handles dirty flags,
 * link groups and crossover export. Each test starts from globals reset by
 * testing_model::ResetModelGlobals and a fresh root. TearDown restores g_bOnline and
 * g_nOutChannels because several tests change them. Round-trip checks compare whole images byte
 * for byte, so WriteAllToImage must fill g_CurrentImage before it is copied or compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "model/FreshModel.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/SendScheduler.h"
#include "model/SpeakerRoles.h"
#include "platform/ByteOrder.h"

namespace {

class DataRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Globals are reset before construction so the new output records register in a clean
        // g_pLinkedOut, which ListsBuildTheirRecords and DestroyedRecordsLeaveNoLinkPointers
        // inspect.
        testing_model::ResetModelGlobals();
        data = std::make_unique<CKTV_Data>();
    }
    void TearDown() override
    {
        // Restores offline mode and an eight-output device, since tests here switch to online or
        // to six outputs.
        g_bOnline = 0;
        g_nOutChannels = 8;
    }

    // An image as the device would send it: every record written out, then
    // varied in rows of every kind with values the records can hold.
    static PresetImage DeviceImage(CKTV_Data& d)
    {
        // Writing all records first makes every row not varied below hold exactly what the records
        // write, so loading and rewriting this image can reproduce it byte for byte.
        d.WriteAllToImage();
        PresetImage img = g_CurrentImage;
        std::memcpy(img.name, "Live Set", 8);
        // Input k edits its own band row k and output o its band row 10 + o, so no two records
        // share a varied band row.
        for (int k = 0; k < kMusicInputs; ++k) {
            uint8_t* basic = img.music[k].Row(31);
            platform::WriteLE16(basic + 6, uint16_t(300 + k));    // gain
            platform::WriteLE16(basic + 4, uint16_t(10 * k));     // delay
            img.music[k].Row(33)[0] = uint8_t(20 + k);              // noise gate
            uint8_t* band = img.music[k].Row(k);
            platform::WriteLE16(band, uint16_t(250 + k));
            platform::WriteLE16(band + 2, 650);                    // +5 dB
            platform::WriteLE16(band + 4, 40);
        }
        for (int o = 0; o < kMaxOutputs; ++o) {
            OutBlock& out = img.out[o];
            platform::WriteLE16(out.Row(31) + 2, uint16_t(400 + o));
            platform::WriteLE16(out.Row(31) + 4, uint16_t(5 * o));
            // Alternates 0 and 1 across outputs, so both values are read and written back.
            out.Row(31)[1] = uint8_t(o & 1);
            platform::WriteLE16(out.Row(32), uint16_t(80 + o));     // HPF
            out.Row(32)[3] = 3;
            platform::WriteLE16(out.Row(32) + 4, uint16_t(9000 + o));
            out.Row(33)[2] = uint8_t(o * 10);
            platform::WriteLE16(out.Row(34) + 6, uint16_t(o));       // compressor sources
            platform::WriteLE16(out.Row(35), uint16_t(350 + o));
            std::memcpy(out.Row(36), "Spk\0\0\0\0", 8);
            uint8_t* band = out.Row(10 + o);
            platform::WriteLE16(band, uint16_t(3000 + o));
            platform::WriteLE16(band + 2, 520);                    // -8 dB
            band[7] = 0;
        }
        platform::WriteLE16(img.mic.Row(9) + 6, 250);
        img.mic.Row(11)[0] = 77;
        img.effect.Row(16)[0] = 150;
        img.effect.Row(17)[4] = 33;
        return img;
    }

    std::unique_ptr<CKTV_Data> data;
};

TEST_F(DataRootTest, ListsBuildTheirRecords)
{
    EXPECT_EQ(data->GetMicData(0)->GetName(), "Mic 1");
    EXPECT_EQ(data->GetMicData(0)->GetBandCount(), 11);
    EXPECT_EQ(data->GetMicData(1), nullptr);
    EXPECT_EQ(data->GetMusicData(0)->GetGain(), 450);
    EXPECT_EQ(data->GetMusicData(0)->GetVisible(), 1);
    EXPECT_EQ(data->GetMusicData(5)->GetName(), "Music 6");
    EXPECT_EQ(data->GetMusicData(5)->GetVisible(), 0);
    EXPECT_EQ(data->GetMusicData(5)->GetColor(), MakeColorRef(153, 0, 153));
    EXPECT_EQ(data->GetMusicData(6), nullptr);
    EXPECT_EQ(data->GetOutData(4)->GetName(), "Center");
    EXPECT_EQ(data->GetOutData(7)->GetName(), "");
    EXPECT_EQ(data->GetOutData(2)->GetRole(), 4);
    EXPECT_EQ(data->GetOutData(2)->GetHPF()->GetXoverType(), CFilter::Bessel);
    EXPECT_EQ(data->GetOutData(6)->GetHPF()->GetXoverType(), CFilter::LinkRil);
    EXPECT_EQ(data->GetOutData(1)->GetIndex(), 1);
    EXPECT_EQ(data->GetOutData(8), nullptr);
    EXPECT_EQ(data->GetOutData(-1), nullptr);
    EXPECT_EQ(g_pLinkedOut[5], data->GetOutData(5));
    EXPECT_EQ(data->GetEffectData()->GetName(), "Effect");
}

TEST_F(DataRootTest, ImageRoundTripsAndAnEditChangesOnlyItsRows)
{
    // The image starts from the records' own output and is then varied. Loading it with slot 0
    // also loads the effect record, as EffectLoadsOnlyForSlotsZeroAndSix shows.
    const PresetImage device = DeviceImage(*data);
    g_CurrentImage = device;
    data->SetFromImage(g_CurrentImage, 0);
    // 403 is 400 + 3 from output 3's row 31, and 22 is 20 + 2 from music input 2's noise gate
    // byte.
    EXPECT_EQ(data->GetOutData(3)->GetGain(), 403);
    EXPECT_EQ(data->GetMusicData(2)->GetNoiseGate(), 22);
    EXPECT_EQ(data->GetMicData(0)->GetVolume(), 250);
    EXPECT_EQ(data->GetEffectData()->GetBalance(), 150);

    data->WriteAllToImage();
    // Reading then writing must give back the device image exactly, so every varied field is both
    // loaded and saved unchanged.
    EXPECT_EQ(0, std::memcmp(&device, &g_CurrentImage, sizeof device));

    g_bOnline = 1;
    data->GetOutData(5)->SetDelay(200);
    data->GetMusicData(4)->GetFilter(9)->SetGainCode(150);
    data->WriteAllToImage();
    std::vector<long> changedRows;
    // Each differing byte maps to its 8-byte row index. Bytes are scanned in order, so repeats are
    // adjacent and std::unique collapses them.
    for (size_t b = 0; b < sizeof device; ++b)
        if (device.Bytes()[b] != g_CurrentImage.Bytes()[b])
            changedRows.push_back(long(b / 8));
    changedRows.erase(std::unique(changedRows.begin(), changedRows.end()), changedRows.end());
    // A row number is the block's byte offset over 8 plus the row inside the block. The music row
    // is expected first, so music blocks lie before output blocks in the image.
    const long outRow31 = long(kOutBlockOffset + 5 * kOutBlockSize) / 8 + 31;
    const long musicBand9 = long(kMusicBlockOffset + 4 * kMusicBlockSize) / 8 + 9;
    EXPECT_EQ(changedRows, (std::vector<long>{musicBand9, outRow31}));
}

TEST_F(DataRootTest, EffectLoadsOnlyForSlotsZeroAndSix)
{
    PresetImage img = g_CurrentImage;
    img.effect.Row(16)[1] = 99; // delay
    // For these slots the effect delay keeps its default 84, so the 99 in its row is not read.
    for (int slot : {-1, 1, 3, 5}) {
        data->SetFromImage(img, slot);
        EXPECT_EQ(data->GetEffectData()->GetDelay(), 84) << slot;
    }
    data->SetFromImage(img, 6);
    EXPECT_EQ(data->GetEffectData()->GetDelay(), 99);
}

TEST_F(DataRootTest, OutputsBeyondTheDeviceAreNeitherLoadedNorWritten)
{
    // With six outputs, out[7] is beyond the device: it keeps its default gain 600, while out[5]
    // takes 222 from the image.
    g_nOutChannels = 6;
    PresetImage img = g_CurrentImage;
    platform::WriteLE16(img.out[7].Row(31) + 2, 111);
    platform::WriteLE16(img.out[5].Row(31) + 2, 222);
    data->SetFromImage(img, -1);
    EXPECT_EQ(data->GetOutData(7)->GetGain(), 600);
    EXPECT_EQ(data->GetOutData(5)->GetGain(), 222);

    // Fills both trailing output blocks with a marker that WriteAllToImage must leave in every
    // byte.
    std::memset(&g_CurrentImage.out[6], 0xAB, 2 * sizeof(OutBlock));
    data->WriteAllToImage();
    for (size_t b = 0; b < 2 * sizeof(OutBlock); ++b)
        ASSERT_EQ(reinterpret_cast<uint8_t*>(&g_CurrentImage.out[6])[b], 0xAB);

    // List-wide operations still cover every record.
    data->GetOutData(7)->SetBasicDirty(1);
    data->SetAllDirty(0);
    EXPECT_EQ(data->GetOutData(7)->GetBasicDirty(), 0);
}

TEST_F(DataRootTest, SetAllDirtyForgetsRowsAndSetsOnlyTheLevelItem)
{
    g_bOnline = 1;
    data->GetOutData(0)->SetGain(10);
    data->GetMusicData(0)->SetOn(0);
    data->GetOutData(0)->GetFilter(0)->SetGainCode(100);
    g_bSendSysInput = 1;
    // Three online edits leave basic and filter rows pending. SetAllDirty(1) drops them, clears
    // g_bSendSysInput and raises g_bSendSysLevel, and SetAllDirty(0) lowers that flag again.
    data->SetAllDirty(1);
    EXPECT_EQ(data->GetOutData(0)->GetBasicDirty(), 0);
    EXPECT_EQ(data->GetMusicData(0)->GetBasicDirty(), 0);
    EXPECT_EQ(data->GetOutData(0)->GetFilter(0)->IsDirty(), 0);
    EXPECT_EQ(g_bSendSysLevel, 1);
    EXPECT_EQ(g_bSendSysInput, 0);
    data->SetAllDirty(0);
    EXPECT_EQ(g_bSendSysLevel, 0);
}

TEST_F(DataRootTest, InitLinksReadsGroupsAndAdjacency)
{
    struct Case {
        std::vector<int> groups;
        int linkOn;
    };
    // Each case supplies the group byte of every output. Group 2 sits on neighbouring outputs 1
    // and 2 and turns linking on. Group 1 on outputs 0 and 2 leaves g_bLinkOn at 0, though the
    // groups are still copied.
    for (const Case& c : {Case{{0, 2, 2, 0, 0, 0, 0, 0}, 1}, Case{{1, 0, 1, 0, 0, 0, 0, 0}, 0}}) {
        for (int i = 0; i < kMaxOutputs; ++i)
            g_CurrentImage.out[i].bytes[kOutLinkGroupByte] = uint8_t(c.groups[size_t(i)]);
        data->InitLinks();
        EXPECT_EQ(g_bLinkOn, c.linkOn);
        EXPECT_EQ(std::vector<int>(g_nLinkGroup, g_nLinkGroup + 8), c.groups);
    }
    // A device with six outputs: groups of outputs 6 and 7 are not read.
    g_nLinkGroup[7] = 0;
    g_CurrentImage.out[7].bytes[kOutLinkGroupByte] = 4;
    g_nOutChannels = 6;
    data->InitLinks();
    EXPECT_EQ(g_nLinkGroup[7], 0);
}

// Receives the output count passed to the hook; -1 means the hook was never called.
int g_clearedOutputs = -1;
void RecordClearedOutputs(int outputs) { g_clearedOutputs = outputs; }

TEST_F(DataRootTest, InitLinksClearsTheApplicationsLinkEditsOfPresentOutputs)
{
    SetClearLinkEditsFn(&RecordClearedOutputs);
    data->InitLinks();
    EXPECT_EQ(g_clearedOutputs, 8);
    g_nOutChannels = 6;
    data->InitLinks();
    EXPECT_EQ(g_clearedOutputs, 6);
    // Removes the hook so later InitLinks calls do not write into g_clearedOutputs.
    SetClearLinkEditsFn(nullptr);
}

TEST_F(DataRootTest, ExportCrossoversTakesTheSentFrequencies)
{
    data->GetOutData(1)->SetXoverFromRecord(XoverRecord{500, 1, 3, 8000, 2, 4});
    // Export copies output 1's crossover into g_XoverRecords[1]; only four of the record's fields
    // are checked.
    data->ExportCrossovers();
    EXPECT_EQ(g_XoverRecords[1].wHpfFreq, 500);
    EXPECT_EQ(g_XoverRecords[1].byHpfSlope, 3);
    EXPECT_EQ(g_XoverRecords[1].wLpfFreq, 8000);
    EXPECT_EQ(g_XoverRecords[1].byLpfType, 2);
}

TEST_F(DataRootTest, DestroyedRecordsLeaveNoLinkPointers)
{
    // Destroying the root must null every g_pLinkedOut entry its output records registered.
    data.reset();
    for (CKTV_OutData* p : g_pLinkedOut)
        EXPECT_EQ(p, nullptr);
}

} // namespace
