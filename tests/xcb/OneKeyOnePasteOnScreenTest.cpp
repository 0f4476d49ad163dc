// One Ctrl+V on an output strip asks once and pastes once on a real X
// server, the keys typed through it with the focus where a click left it:
// on the strip itself, on the select button that chose it and on its level
// field. "Whether copy CH1 data to CH3" shows once, Return answers Yes,
// output 3's block is written once and the device holds output 1's settings
// in output 3 with output 3's role.
#include <QPointer>

#include <cstring>
#include <string>
#include <utility>

#include "RealDisplayFixture.h"
#include "app/MessageBox.h"
#include "e2e/DeviceImages.h"
#include "model/DataDefine.h"
#include "pages/output/OutRoute_Dlg.h"
#include "platform/ByteOrder.h"
#include "platform/gui/Static.h"

namespace {

using xcbtest::PumpFor;
using xcbtest::PumpUntil;
using xcbtest::XClick;

// Answers every message box that shows with Return, once it has the
// keyboard, and keeps its text.
class BoxAnswerer : public QObject {
public:
    BoxAnswerer()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<CMessageBoxDlg*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == m_answered || QApplication::activeWindow() != box)
                return;
            m_answered = box;
            auto* text = box->GetDlgItemAs<platform::Static>(CMessageBoxDlg::IDC_TEXT);
            texts << (text ? text->GetWindowText() : QString());
            xcbtest::XKey("Return");
        });
        m_timer.start();
    }
    QStringList texts;
    // No box shows, and the last one answered has gone.
    bool Quiet() const { return !QApplication::activeModalWidget() && (!m_answered || !m_answered->isVisible()); }

private:
    QTimer m_timer;
    QPointer<CMessageBoxDlg> m_answered;
};

enum class Focus { Strip, SelectButton, LevelField };

const char* Name(Focus f)
{
    switch (f) {
    case Focus::Strip: return "Strip";
    case Focus::SelectButton: return "SelectButton";
    case Focus::LevelField: return "LevelField";
    }
    return "";
}

class OneKeyOnePasteOnScreenTest : public xcbtest::RealDisplayFixture, public ::testing::WithParamInterface<Focus> {
protected:
    // Output `o`'s block writes (whole blocks, not rows) the device received.
    size_t BlockWrites(int o) const
    {
        size_t n = 0;
        for (const devsim::Frame& f : core.ReceivedFrames())
            if (f.command == 0xA1 && f.slot == 0 && f.type == kBlockOut && f.channel == o && f.payload.size() > kRowSize)
                ++n;
        return n;
    }
    // A click on the strip's own surface, beside its controls.
    static bool ClickSurface(COutRoute_Dlg& strip) { return XClick(&strip, QPoint(2, strip.height() - 3)); }
};

TEST_P(OneKeyOnePasteOnScreenTest, OneCtrlVAsksOnceAndWritesTheBlockOnce)
{
    // A used unit: outputs 1 and 3 at levels of their own.
    for (const auto& [o, level] : {std::pair{0, 150}, std::pair{2, 230}}) {
        uint8_t code[2];
        platform::WriteLE16(code, uint16_t(level));
        core.SetImageBytes(0, e2e::OutAt(o) + size_t(kOutRowBasic) * kRowSize + 2, {code[0], code[1]});
    }
    Connect();
    devsim::DeviceState expected = core.Snapshot();
    uint8_t* image = expected.m_images[0].data();
    const uint8_t role = image[e2e::OutAt(2) + kOutRoleByte];
    std::memcpy(image + e2e::OutAt(2), image + e2e::OutAt(0), kOutBlockSize);
    image[e2e::OutAt(2) + kOutRoleByte] = role;

    // Copy CH1 from its strip; select CH3 by its button.
    COutRoute_Dlg& one = *view->Strip(0);
    COutRoute_Dlg& three = *view->Strip(2);
    ASSERT_TRUE(ClickSurface(one));
    ASSERT_TRUE(PumpUntil([&] { return one.hasFocus(); }, 2000));
    ASSERT_TRUE(xcbtest::XKey("ctrl+c"));
    ASSERT_TRUE(PumpUntil([&] { return g_CopyState.nSource == 0; }, 2000));
    ASSERT_TRUE(XClick(three.GetDlgItem(IDC_STRIP_SELECT)));
    ASSERT_TRUE(PumpUntil([&] { return g_nCurOutput == 2; }, 2000));

    QWidget* focus = &three;
    switch (GetParam()) {
    case Focus::Strip: ASSERT_TRUE(ClickSurface(three)); break;
    case Focus::SelectButton: focus = three.GetDlgItem(IDC_STRIP_SELECT); break; // where its click left it
    case Focus::LevelField:
        focus = &three.m_editLevel;
        ASSERT_TRUE(XClick(focus));
        break;
    }
    ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() == focus; }, 2000))
        << "the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    ASSERT_TRUE(LinkQuiet());
    ASSERT_EQ(Out(2).GetGain(), 230) << "the click changed the level";
    core.ClearLog();

    BoxAnswerer answerer;
    ASSERT_TRUE(xcbtest::XKey("ctrl+v"));
    ASSERT_TRUE(PumpUntil([&] { return BlockWrites(2) > 0 && answerer.Quiet(); })) << answerer.texts.join('|').toStdString();
    // Whatever the key posted has been handled once a call queued now runs.
    bool handled = false;
    QMetaObject::invokeMethod(view, [&] { handled = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(PumpUntil([&] { return handled && answerer.Quiet(); }));
    ASSERT_TRUE(LinkQuiet());
    EXPECT_EQ(answerer.texts.join('|').toStdString(), "Whether copy CH1 data to CH3");
    EXPECT_EQ(BlockWrites(2), 1u);
    e2e::ExpectDeviceHolds(core.Snapshot(), expected, "the device");
}

INSTANTIATE_TEST_SUITE_P(WhereTheFocusIs, OneKeyOnePasteOnScreenTest,
                         ::testing::Values(Focus::Strip, Focus::SelectButton, Focus::LevelField),
                         [](const ::testing::TestParamInfo<Focus>& info) { return std::string(Name(info.param)); });

} // namespace
