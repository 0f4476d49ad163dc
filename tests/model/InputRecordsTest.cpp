/*
 * Checks the music, microphone and effect input records against the shared preset image
 * g_CurrentImage. Each test builds a record's equaliser, then either edits the record through
 * setters or loads a raw block. It then reads back dirty flags, display texts and the bytes the
 * record writes into its image slot. Setters copy g_bOnline into their row's flag at the moment
 * they run, so tests set the global before editing. SetUp resets the image and the globals so that
 * no test sees another's writes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "model/DataDefine.h"
#include "model/Effect_Data.h"
#include "model/Globals.h"
#include "model/MIC_InData.h"
#include "model/Music_InData.h"
#include "platform/ByteOrder.h"

namespace {

class InputRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // g_CurrentImage is global and shared by every test; zeroing it keeps one test's writes
        // out of the next test's byte comparisons.
        std::memset(&g_CurrentImage, 0, sizeof g_CurrentImage);
        g_bOnline = 0;
        g_bChinese = 0;
        // Filter getters need the equaliser built first; SetIndex(2) ties this record to
        // g_CurrentImage.music[2], the slot the block tests compare.
        music = std::make_unique<CMusic_InData>();
        music->BuildEQ(30, 32, 20000);
        music->SetIndex(2);
        mic = std::make_unique<CMIC_InData>();
        mic->BuildEQ(8, 10, 20000);
    }
    // Puts the online flag back to off so later suites do not start online.
    void TearDown() override { g_bOnline = 0; }
    std::unique_ptr<CMusic_InData> music;
    std::unique_ptr<CMIC_InData> mic;
};

TEST_F(InputRecordsTest, MusicSettersCopyOnlineIntoTheirFlag)
{
    struct Case {
        std::function<void(CMusic_InData&)> edit;
        std::function<int(const CMusic_InData&)> flag;
    };
    // Each setter must set exactly its own row's flag to the current g_bOnline: 0 when offline, 1
    // when online.
    const Case cases[] = {
        {[](CMusic_InData& m) { m.SetGain(100); }, [](const CMusic_InData& m) { return m.GetBasicDirty(); }},
        {[](CMusic_InData& m) { m.SetEqMode(0); }, [](const CMusic_InData& m) { return m.GetBasicDirty(); }},
        {[](CMusic_InData& m) { m.SetNoiseGate(9); }, [](const CMusic_InData& m) { return m.GetGateDirty(); }},
        {[](CMusic_InData& m) { m.SetLevelByte3(9); }, [](const CMusic_InData& m) { return m.GetLevelDirty(); }},
        {[](CMusic_InData& m) { m.SetName("Aux"); }, [](const CMusic_InData& m) { return m.GetNameDirty(); }},
    };
    for (int online : {0, 1}) {
        for (const Case& c : cases) {
            // Clearing all flags first keeps a flag left by an earlier case from making this case
            // pass.
            music->SetAllDirty(0);
            g_bOnline = online;
            c.edit(*music);
            EXPECT_EQ(c.flag(*music), online);
        }
    }
}

// Setting 0 before 1 makes the second call a real change. Band 30 follows the mode and the
// high-pass keeps 0. Index 33 is past the 31 bands and the crossovers, so the getter returns null.
TEST_F(InputRecordsTest, MusicEqModeReachesBandsButNotCrossovers)
{
    music->SetEqMode(0);
    music->SetEqMode(1);
    EXPECT_EQ(music->GetFilter(30)->GetGeqMode(), 1);
    EXPECT_EQ(music->GetHPF()->GetGeqMode(), 0);
    EXPECT_EQ(music->GetFilter(33), nullptr);
}

// Loading a block must leave the dirty flags as they were and must write the same bytes back. Rows
// 0 to 30 are bands, 31 is the basic row, 32 the crossover, 33 the gate, 34 the level and 35 the
// name.
TEST_F(InputRecordsTest, MusicBlockLoadLeavesFlagsAndWritesBackItsBytes)
{
    g_bOnline = 1;
    music->SetGain(10);
    MusicBlock block{};
    // Each band row gets its own frequency word. Its gain word is 600, the value the equaliser
    // tests read as a switched-off, flat band.
    for (int r = 0; r < 31; ++r) {
        platform::WriteLE16(block.Row(r), uint16_t(100 + r));
        platform::WriteLE16(block.Row(r) + 2, 600);
    }
    const uint8_t basic[8] = {0x5A, 1, 0, 1, 24, 0, 0x2C, 0x01}; // byte 0 belongs to no field
    std::memcpy(block.Row(31), basic, 8);
    const uint8_t xover[8] = {0x64, 0, 2, 3, 0x10, 0x27, 0, 1};
    std::memcpy(block.Row(32), xover, 8);
    block.Row(33)[0] = 50;
    const uint8_t level[8] = {0xF4, 0x01, 7, 8, 0, 0, 0, 0};
    std::memcpy(block.Row(34), level, 8);
    std::memcpy(block.Row(35), "Phone\0\0", 8);

    // Gain 300 comes from bytes 6 and 7 of row 31, read little-endian (0x012C). Row 33 byte 50
    // gives the -70.0dBu gate text.
    music->SetFromBlock(block);
    EXPECT_EQ(music->GetBasicDirty(), 1); // as it was
    EXPECT_EQ(music->GetGain(), 300);
    EXPECT_EQ(music->GetEqMode(), 0);
    EXPECT_EQ(music->GetName(), "Phone");
    EXPECT_EQ(music->GetHPF()->IsDirty(), 0);
    EXPECT_EQ(music->GetNoiseGateText(), "-70.0dBu");

    // Seeding the slot with the block lets the bytes the record never writes, such as row 31 byte
    // 0, still match in the memcmp.
    g_CurrentImage.music[2] = block;
    g_CurrentImage.music[2].Row(31)[0] = 0x5A;
    music->WriteToImage();
    EXPECT_EQ(0, std::memcmp(&g_CurrentImage.music[2], &block, sizeof block));

    // Clearing all flags and then setting them shows that SetAllDirty(1) also reaches the gate
    // flag and every band filter.
    music->SetAllDirty(0);
    music->SetAllDirty(1);
    EXPECT_EQ(music->GetGateDirty(), 1);
    EXPECT_EQ(music->GetFilter(7)->IsDirty(), 1);
}

TEST_F(InputRecordsTest, MusicTexts)
{
    // Both delay cases fit 48 steps per millisecond: 99/48 = 2.0625 shows as 2.06ms, and 384/48
    // shows as 8.00ms. A fresh record's gate reads -80.0dBu, and 0 reads OFF.
    music->SetDelay(99);
    EXPECT_EQ(music->GetDelayText(), "2.06ms");
    music->SetDelay(384);
    EXPECT_EQ(music->GetDelayText(), "8.00ms");
    EXPECT_EQ(music->GetNoiseGateText(), "-80.0dBu");
    music->SetNoiseGate(0);
    EXPECT_EQ(music->GetNoiseGateText(), "OFF");
    music->SetGain(450);
    EXPECT_EQ(music->GetGainText(), "-15.0dB");
    EXPECT_EQ(music->GetLevelText(), "20.0");
    // The language flag switches the polarity text to its Chinese wording. It is reset afterwards
    // so later texts come out in English.
    g_bChinese = 1;
    music->SetPolarity(1);
    EXPECT_EQ(music->GetPolarityText(), QString::fromUtf8("反相"));
    g_bChinese = 0;
}

TEST_F(InputRecordsTest, MusicRowWritersOfAnInputThatDoesNotExistDoNothing)
{
    // Music slot 6 does not exist here. The row writers return null, and WriteToImage leaves the
    // zeroed image untouched.
    music->SetIndex(6);
    EXPECT_EQ(music->WriteBasic(1), nullptr);
    EXPECT_EQ(music->SendBand(0, 0), nullptr);
    music->WriteToImage();
    const PresetImage blank{};
    EXPECT_EQ(0, std::memcmp(&blank, &g_CurrentImage, sizeof blank));
}

int g_messageBoxes = 0;
// Counts message-box calls so the test can show that no message box is raised while the
// eight-character name round-trips.
int CountMessageBox(const QString&, unsigned, int)
{
    ++g_messageBoxes;
    return 0;
}

TEST_F(InputRecordsTest, AnEightCharacterNameFromTheDeviceSurvivesWritingTheImageBack)
{
    g_messageBoxes = 0;
    SetModelMessageBox(&CountMessageBox);
    // The device name fills all eight bytes with no terminator. Loading and writing back must keep
    // every byte.
    std::memcpy(g_CurrentImage.music[2].Row(35), "AUX-Left", 8); // fills the field, no NUL
    music->SetFromBlock(g_CurrentImage.music[2]);
    EXPECT_EQ(music->GetName(), "AUX-Left");
    music->WriteToImage();
    EXPECT_EQ(0, std::memcmp(g_CurrentImage.music[2].Row(35), "AUX-Left", 8));
    EXPECT_EQ(music->SendName(), nullptr); // never sent cut or blanked
    EXPECT_EQ(g_messageBoxes, 0);
    // A shorter name is written zero-padded to the full eight bytes.
    music->SetName("Phone");
    music->WriteToImage();
    EXPECT_EQ(0, std::memcmp(g_CurrentImage.music[2].Row(35), "Phone\0\0\0", 8));
    // Removes the hook so later tests do not count into this file's global.
    SetModelMessageBox(nullptr);
}

TEST_F(InputRecordsTest, MicVolumeZeroMutesUntilANonzeroVolume)
{
    // Volume 0 sets mute and writes a zero volume word at bytes 6 and 7 of mic row 9. Any nonzero
    // volume clears mute and keeps the value.
    mic->SetVolume(0);
    EXPECT_EQ(mic->GetMute(), 1);
    mic->WriteBasic(0);
    EXPECT_EQ(platform::ReadLE16(g_CurrentImage.mic.Row(9) + 6), 0);
    EXPECT_EQ(mic->GetVolumeText(), "-80dB");
    mic->SetVolume(300);
    EXPECT_EQ(mic->GetMute(), 0);
    EXPECT_EQ(mic->GetVolume(), 300);

    // The block's volume word is zero, so loading it mutes again. Byte 0 of row 9, which is 3,
    // becomes the level text.
    MicBlock block{};
    block.Row(9)[0] = 3;
    mic->SetFromBlock(block);
    EXPECT_EQ(mic->GetMute(), 1);
    EXPECT_EQ(mic->GetLevelText(), " 3Level");
}

TEST_F(InputRecordsTest, MicNameKeepsAllEightBytes)
{
    MicBlock block{};
    std::memcpy(block.Row(13), "Vocal123", 8);
    mic->SetFromBlock(block);
    EXPECT_EQ(mic->GetName(), "Vocal123");
    // Names longer than eight characters are cut to their first eight.
    mic->SetName("Longer name");
    EXPECT_EQ(mic->GetName(), "Longer n");
}

TEST_F(InputRecordsTest, MicAndEffectBypassIncludesTheCrossovers)
{
    // Giving the high-pass a frequency and slope makes it active. EQ bypass must then cover it as
    // well, so the whole-list bypass reads 1.
    mic->GetHPF()->SetFreq(200, false);
    mic->GetHPF()->SetSlope(1, false);
    mic->SetEqBypass(1);
    EXPECT_EQ(mic->CalcAllBypass(), 1);
    EXPECT_TRUE(mic->GetHPF()->IsBypassed());

    CEffect_Data effect;
    // On the effect record, EQ bypass also reaches the low-pass.
    effect.SetEqBypass(1);
    EXPECT_TRUE(effect.GetLPF()->IsBypassed());
    EXPECT_EQ(effect.CalcAllBypass(), 1);
}

TEST_F(InputRecordsTest, MicLevelRowBytes)
{
    mic->SetLevelWord(-5);
    mic->SetLevelByte2(0x12);
    mic->SetLevelByte3(0x34);
    mic->WriteLevel(0);
    // Byte 96 is row 12 at eight bytes a row. The level word -5 is written little-endian as FB FF,
    // followed by the two single bytes.
    const uint8_t* img = g_CurrentImage.mic.bytes;
    EXPECT_EQ(img[96], 0xFB);
    EXPECT_EQ(img[97], 0xFF);
    EXPECT_EQ(img[98], 0x12);
    EXPECT_EQ(img[99], 0x34);
}

TEST(EffectRecordTest, BalanceTexts)
{
    CEffect_Data effect;
    struct Case {
        int balance;
        const char* text;
    };
    // Balance 0 to 99 reads as right at (100 - balance)%, 100 as OFF, and 101 to 195 as left at
    // (balance - 100)%. 196 gives an empty text.
    for (const Case& c : {Case{0, "R_100%"}, Case{20, "R_80%"}, Case{99, "R_1%"}, Case{100, "OFF"},
                          Case{101, "L_1%"}, Case{195, "L_95%"}, Case{196, ""}}) {
        effect.SetBalance(c.balance);
        EXPECT_EQ(effect.GetBalanceText(), c.text);
    }
    // A fresh effect record reads 168ms delay and 1.8s time.
    EXPECT_EQ(effect.GetDelayText(), "168ms");
    EXPECT_EQ(effect.GetTimeText(), "1.8s");
}

TEST(EffectRecordTest, ParametersLoadAndWriteAtTheirBytes)
{
    std::memset(&g_CurrentImage, 0, sizeof g_CurrentImage);
    EffectBlock block{};
    // Each listed byte gets its own value 10 + i. Balance 10 therefore shows that byte 128 is
    // read, and DelayB 20 shows that byte 143 is read.
    const int bytes[] = {128, 129, 130, 131, 134, 136, 137, 138, 139, 140, 143};
    for (int i = 0; i < 11; ++i)
        block.bytes[bytes[i]] = uint8_t(10 + i);
    std::memcpy(block.Row(18), "Hall\0\0\0", 8);
    // Row 15 holds the crossover words (20 at bytes 0 and 1, 20000 at bytes 4 and 5), and rows 0
    // to 2 hold the three bands. Every other byte stays zero, so the write-back must reproduce the
    // block exactly.
    platform::WriteLE16(block.Row(15), 20);
    platform::WriteLE16(block.Row(15) + 4, 20000);
    for (int r = 0; r < 3; ++r) {
        platform::WriteLE16(block.Row(r), uint16_t(100 * (r + 1)));
        platform::WriteLE16(block.Row(r) + 2, 600);
    }
    CEffect_Data effect;
    effect.SetFromBlock(block);
    EXPECT_EQ(effect.GetBalance(), 10);
    EXPECT_EQ(effect.GetDelayB(), 20);
    EXPECT_EQ(effect.GetName(), "Hall");
    effect.WriteToImage();
    EXPECT_EQ(0, std::memcmp(&g_CurrentImage.effect, &block, sizeof block));
}

} // namespace
