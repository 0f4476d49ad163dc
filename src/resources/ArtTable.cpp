#include "resources/ArtTable.h"

#include <deque>
#include <map>
#include <string>

namespace resources {

namespace {

using S = ArtState;
constexpr ArtType B = ArtType::Bitmap;
constexpr ArtType P = ArtType::Png;

// Generated labels need stable storage for the table's lifetime.
const char* Keep(const std::string& s)
{
    static std::deque<std::string> pool;
    pool.push_back(s);
    return pool.back().c_str();
}

const char* const kSourceEn[7] = {"Digital", "High Level", "Bluetooth", "AUX1", "AUX2", "AUX3", "Off"};
const char* const kSourceCn[7] = {"数字", "高电平", "蓝牙", "AUX1", "AUX2", "AUX3", "关闭"};

const char* const kRoleEn[25] = {"", "FL-Tweeter", "FL-Midrange", "FL-Woofer", "FL-M&T", "FL-M&WF", "FL-Full",
    "FR-Tweeter", "FR-Midrange", "FR-Woofer", "FR-M&T", "FR-M&WF", "FR-Full", "RL-Tweeter", "RL-Woofer", "RL-Full",
    "RR-Tweeter", "RR-Woofer", "RR-Full", "C-Tweeter", "C-Woofer", "C-Full", "L-Subwoofer", "R-Subwoofer", "Subwoofer"};
const char* const kRoleCn[25] = {"", "前置左高频", "前置左中频", "前置左低频", "前置左中高频", "前置左中低频", "前置左全频",
    "前置右高频", "前置右中频", "前置右低频", "前置右中高频", "前置右中低频", "前置右全频", "后置左高频", "后置左低频",
    "后置左全频", "后置右高频", "后置右低频", "后置右全频", "中置高频", "中置低频", "中置全频", "左超低音", "右超低音", "超低音"};

class Builder {
public:
    std::vector<ArtEntry> rows;
    std::map<std::pair<int, int>, size_t> index;

    void Add(ArtEntry e)
    {
        const auto key = std::make_pair(int(e.type), e.id);
        if (index.count(key))
            return; // first description wins where families share an id
        index[key] = rows.size();
        rows.push_back(e);
    }
    void Background(int id, int w, int h, const char* en, const char* cn, bool chinese)
    {
        Add({B, id, ArtKind::Background, S::Normal, w, h, en, cn, ArtSymbol::None, chinese});
    }
    void Face(ArtType type, int id, ArtState st, int w, int h, const char* en, const char* cn, bool chinese,
              ArtKind kind = ArtKind::Button)
    {
        Add({type, id, kind, st, w, h, en, cn, ArtSymbol::None, chinese});
    }
    // Three faces normal, hover, pressed at consecutive ids (or given ids).
    void Trio(ArtType type, int n, int h_, int p, bool checkedLook, int w, int h, const char* en, const char* cn, bool chinese)
    {
        Face(type, n, checkedLook ? S::Checked : S::Normal, w, h, en, cn, chinese);
        Face(type, h_, checkedLook ? S::CheckedHover : S::Hover, w, h, en, cn, chinese);
        Face(type, p, checkedLook ? S::CheckedPressed : S::Pressed, w, h, en, cn, chinese);
    }
    void Symbol(int id, ArtKind kind, ArtSymbol sym, int w, int h, const char* en = "", const char* cn = "",
                ArtState st = S::Normal)
    {
        Add({B, id, kind, st, w, h, en, cn, sym, false});
    }
};

std::vector<ArtEntry> BuildTable()
{
    Builder b;

    // Main window and its pages.
    b.Background(913, 1284, 734, "DSP Audio Processor", "DSP 音频处理器", false);
    b.Background(285, 1284, 734, "DSP Audio Processor", "DSP 音频处理器", false);
    b.Background(869, 1284, 734, "DSP Audio Processor", "DSP 音频处理器", false);
    b.Face(B, 757, S::Normal, 112, 24, "DSP", "DSP", true, ArtKind::Picture);
    b.Face(B, 756, S::Normal, 112, 24, "DSP", "DSP", false, ArtKind::Picture);
    b.Background(914, 1280, 675, "Output (not connected)", "输出（未连接）", true);
    b.Background(915, 1280, 675, "Output (not connected)", "输出（未连接）", false);
    b.Background(784, 1280, 675, "Output (locked)", "输出（已锁定）", true);
    b.Background(785, 1280, 675, "Output (locked)", "输出（已锁定）", false);
    b.Background(287, 1280, 675, "Output", "输出", true);
    b.Background(286, 1280, 675, "Output", "输出", false);
    b.Background(901, 1280, 675, "Output", "输出", true);
    b.Background(902, 1280, 675, "Output", "输出", false);
    b.Background(758, 1280, 675, "Output", "输出", true);
    b.Background(759, 1280, 675, "Output", "输出", false);
    b.Background(383, 1248, 652, "Input", "输入", false);
    b.Background(389, 1248, 652, "Input", "输入", true);
    b.Background(523, 1248, 652, "Level & Delay", "电平与延时", false);
    b.Background(7030, 1248, 652, "Level & Delay", "电平与延时", true);
    b.Background(788, 660, 334, "Advanced Settings", "高级设置", false);
    b.Background(789, 660, 334, "Advanced Settings", "高级设置", true);
    b.Background(818, 84, 236, "Master", "总音量", true);
    b.Background(854, 84, 236, "Master", "总音量", false);
    b.Background(809, 89, 240, "Delay", "延时", true);
    b.Background(810, 89, 240, "Delay", "延时", false);
    b.Background(825, 1280, 414, "Mix", "混音", true);
    b.Background(826, 1280, 414, "Mix", "混音", false);
    b.Background(870, 1280, 414, "Mix", "混音", true);
    b.Background(871, 1280, 414, "Mix", "混音", false);
    b.Background(855, 128, 240, "", "", true);
    b.Background(856, 128, 240, "", "", false);
    b.Background(874, 30, 186, "", "", false);
    b.Background(772, 1088, 386, "Data locked", "数据已锁定", true);
    b.Background(778, 1088, 386, "Data locked", "数据已锁定", false);
    b.Face(B, 916, S::Normal, 220, 120, "No device", "未连接设备", false, ArtKind::Picture);
    b.Face(B, 275, S::Normal, 220, 120, "8 outputs", "8 路输出", false, ArtKind::Picture);
    b.Face(B, 903, S::Normal, 220, 120, "6 outputs", "6 路输出", false, ArtKind::Picture);
    b.Add({P, 654, ArtKind::Picture, S::Normal, 860, 175, "Inputs", "输入接口", ArtSymbol::None, false});

    // Main window buttons.
    const char* const pageEn[3] = {"Output", "Input", "Level/Delay"};
    const char* const pageCn[3] = {"输出", "输入", "电平/延时"};
    for (int k = 0; k < 3; ++k) {
        b.Trio(B, 4300 + 3 * k, 4301 + 3 * k, 4302 + 3 * k, false, 110, 30, pageEn[k], pageCn[k], false);
        b.Trio(B, 4310 + 3 * k, 4311 + 3 * k, 4312 + 3 * k, false, 110, 30, pageEn[k], pageCn[k], true);
    }
    b.Trio(B, 773, 774, 774, false, 80, 26, "Lock", "锁定", true);
    b.Trio(B, 780, 779, 779, true, 80, 26, "Unlock", "解锁", true);
    b.Trio(B, 775, 776, 776, false, 80, 26, "Lock", "锁定", false);
    b.Trio(B, 782, 781, 781, true, 80, 26, "Unlock", "解锁", false);
    b.Face(B, 8701, S::Normal, 76, 24, "Preset", "预设", true);
    b.Face(B, 8710, S::Hover, 76, 24, "Preset", "预设", true);
    b.Face(B, 8702, S::Normal, 76, 24, "Settings", "设置", true);
    b.Face(B, 8711, S::Hover, 76, 24, "Settings", "设置", true);
    b.Face(B, 8720, S::Normal, 76, 24, "Preset", "预设", false);
    b.Face(B, 8730, S::Hover, 76, 24, "Preset", "预设", false);
    b.Face(B, 8721, S::Normal, 76, 24, "Settings", "设置", false);
    b.Face(B, 8731, S::Hover, 76, 24, "Settings", "设置", false);
    b.Face(B, 8741, S::Checked, 96, 28, "Connected", "已连接", true);
    b.Face(B, 8750, S::CheckedHover, 96, 28, "Connected", "已连接", true);
    b.Face(B, 8751, S::Normal, 96, 28, "Connect", "连接", true);
    b.Face(B, 8740, S::Hover, 96, 28, "Connect", "连接", true);
    b.Face(B, 8743, S::Checked, 96, 28, "Connected", "已连接", false);
    b.Face(B, 8752, S::CheckedHover, 96, 28, "Connected", "已连接", false);
    b.Face(B, 8753, S::Normal, 96, 28, "Connect", "连接", false);
    b.Face(B, 8742, S::Hover, 96, 28, "Connect", "连接", false);
    b.Symbol(4946, ArtKind::Icon, ArtSymbol::Minimize, 24, 20);
    b.Symbol(4947, ArtKind::Icon, ArtSymbol::Minimize, 24, 20, "", "", S::Hover);
    b.Symbol(4948, ArtKind::Icon, ArtSymbol::Close, 24, 20);
    b.Symbol(4949, ArtKind::Icon, ArtSymbol::Close, 24, 20, "", "", S::Hover);
    b.Face(B, 716, S::Disabled, 220, 24, "", "", false, ArtKind::Plate);
    b.Face(B, 718, S::DisabledChecked, 220, 24, "", "", false, ArtKind::Plate);

    // Input sources: page selectors, quick selectors, level-page source buttons, source pictures.
    for (int s = 0; s < 7; ++s) {
        b.Face(B, 8100 + s, S::Normal, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 8110 + s, S::Hover, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 8120 + s, S::Pressed, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 8210 + s, S::Checked, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 8130 + s, S::Normal, 84, 28, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 8140 + s, S::Hover, 84, 28, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 8150 + s, S::Pressed, 84, 28, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 8200 + s, S::Checked, 84, 28, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 4810 + s, S::Normal, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 4820 + s, S::Hover, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 4830 + s, S::Pressed, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 4840 + s, S::Checked, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 4850 + s, S::Normal, 84, 28, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 4860 + s, S::Hover, 84, 28, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 4870 + s, S::Pressed, 84, 28, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 4880 + s, S::Checked, 84, 28, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 452 + s, S::Disabled, 131, 26, kSourceEn[s], kSourceCn[s], false, ArtKind::Plate);
        b.Face(B, 459 + s, S::Disabled, 131, 26, kSourceEn[s], kSourceCn[s], true, ArtKind::Plate);
    }

    // Output strips.
    for (int i = 0; i < 8; ++i) {
        const char* en = Keep("Output " + std::to_string(i + 1));
        const char* cn = Keep("输出 " + std::to_string(i + 1));
        b.Face(B, 400 + i, S::Normal, 94, 25, en, cn, false);
        b.Face(B, 410 + i, S::Checked, 94, 25, en, cn, false);
        b.Face(B, 420 + i, S::Hover, 94, 25, en, cn, false);
        const char* slotEn = Keep("Link " + std::to_string(i + 1));
        const char* slotCn = Keep("联调 " + std::to_string(i + 1));
        b.Face(B, 837 + i, S::Checked, 60, 22, slotEn, slotCn, true);
        b.Face(B, 845 + i, S::Checked, 60, 22, slotEn, slotCn, false);
        // Curve-overlay selector: one small toggle per output.
        const char* num = Keep(std::to_string(i + 1));
        b.Trio(B, 875 + 3 * i, 876 + 3 * i, 877 + 3 * i, false, 30, 16, num, num, false);
    }
    b.Face(B, 822, S::Normal, 60, 22, "Link", "联调", true);
    b.Face(B, 853, S::Normal, 60, 22, "Link", "联调", false);
    b.Trio(B, 529, 530, 531, false, 50, 22, "OFF", "关", false);
    b.Trio(B, 526, 527, 528, true, 50, 22, "ON", "开", false);
    b.Face(B, 4376, S::Disabled, 50, 22, "OFF", "关", false);
    b.Face(B, 4377, S::DisabledChecked, 50, 22, "ON", "开", false);
    b.Trio(B, 4370, 4371, 4372, false, 50, 22, "0°", "正相", false);
    b.Trio(B, 4373, 4374, 4375, true, 50, 22, "180°", "反相", false);
    b.Face(B, 4378, S::Disabled, 50, 22, "0°", "正相", false);
    b.Face(B, 4379, S::DisabledChecked, 50, 22, "180°", "反相", false);
    b.Trio(B, 4380, 4381, 4382, false, 50, 22, "0°", "正相", true);
    b.Trio(B, 4383, 4384, 4385, true, 50, 22, "180°", "反相", true);
    b.Face(B, 4388, S::Disabled, 50, 22, "0°", "正相", true);
    b.Face(B, 4389, S::DisabledChecked, 50, 22, "180°", "反相", true);
    b.Trio(B, 594, 595, 596, false, 96, 22, "", "", false);
    b.Face(B, 641, S::Disabled, 96, 22, "", "", false);
    // Mix switches 1..4 on the strips, 5 and 6 share one set.
    for (int k = 0; k < 4; ++k) {
        const char* en = Keep("Mix " + std::to_string(k + 1));
        const char* cn = Keep("混音" + std::to_string(k + 1));
        b.Trio(B, 857 + 3 * k, 858 + 3 * k, 859 + 3 * k, false, 28, 18, en, cn, false);
    }
    b.Trio(B, 819, 820, 821, false, 28, 18, "Mix", "混音", false);

    // Master volume and delay-unit panels.
    for (int k = 0; k < 4; ++k) {
        const ArtState st[4] = {S::Normal, S::Hover, S::Pressed, S::Checked};
        b.Face(B, 904 + k, st[k], 66, 22, "Mode", "模式", true);
        b.Face(B, 908 + k, st[k], 66, 22, "Mode", "模式", false);
    }
    const char* const unitEn[3] = {"ms", "cm", "inch"};
    const char* const unitCn[3] = {"毫秒", "厘米", "英寸"};
    for (int u = 0; u < 3; ++u) {
        // m - 2 plain, m - 1 hover, m selected.
        b.Face(B, 4320 + 3 * u, S::Normal, 56, 20, unitEn[u], unitCn[u], false);
        b.Face(B, 4321 + 3 * u, S::Hover, 56, 20, unitEn[u], unitCn[u], false);
        b.Face(B, 4322 + 3 * u, S::Checked, 56, 20, unitEn[u], unitCn[u], false);
        b.Face(B, 4330 + 3 * u, S::Normal, 56, 20, unitEn[u], unitCn[u], true);
        b.Face(B, 4331 + 3 * u, S::Hover, 56, 20, unitEn[u], unitCn[u], true);
        b.Face(B, 4332 + 3 * u, S::Checked, 56, 20, unitEn[u], unitCn[u], true);
    }
    b.Face(B, 799, S::Normal, 74, 49, "Mixer", "混音器", true);
    b.Face(B, 798, S::Hover, 74, 49, "Mixer", "混音器", true);
    b.Face(B, 808, S::Checked, 74, 49, "Mixer", "混音器", true);
    b.Face(B, 812, S::Normal, 74, 49, "Mixer", "Mixer", false);
    b.Face(B, 811, S::Hover, 74, 49, "Mixer", "Mixer", false);
    b.Face(B, 813, S::Checked, 74, 49, "Mixer", "Mixer", false);
    // Level page: master switch and the role labels under each output.
    b.Trio(B, 4890, 4891, 4892, false, 66, 30, "OFF", "关", false);
    b.Trio(B, 4893, 4894, 4895, true, 66, 30, "ON", "开", false);
    b.Trio(B, 4900, 4901, 4902, false, 66, 30, "OFF", "关", true);
    b.Trio(B, 4903, 4904, 4905, true, 66, 30, "ON", "开", true);
    for (int r = 0; r < 25; ++r) {
        b.Face(B, 4200 + r, S::Disabled, 61, 42, kRoleEn[r], kRoleCn[r], false, ArtKind::Plate);
        b.Face(B, 4230 + r, S::Disabled, 61, 42, kRoleEn[r], kRoleCn[r], true, ArtKind::Plate);
    }

    // Output page.
    b.Trio(B, 600, 599, 597, false, 60, 22, "Lock", "锁定", false);
    b.Trio(B, 604, 603, 601, false, 60, 22, "L/R Link", "左右联调", false);
    b.Face(B, 697, S::Normal, 96, 20, "", "", false);
    b.Face(B, 698, S::Hover, 96, 20, "", "", false);
    b.Face(B, 699, S::Disabled, 96, 20, "", "", false);
    b.Face(B, 2827, S::Normal, 50, 18, "", "", false);
    b.Face(B, 2828, S::Hover, 50, 18, "", "", false);
    b.Trio(B, 2830, 2831, 2832, false, 40, 18, "PEQ", "PEQ", false);
    b.Trio(B, 2833, 2834, 2835, false, 40, 18, "LS", "低架", false);
    b.Trio(B, 2836, 2837, 2838, false, 40, 18, "HS", "高架", false);
    b.Face(B, 796, S::Disabled, 120, 20, "GEQ", "图示均衡", false, ArtKind::Plate);
    b.Face(B, 797, S::DisabledChecked, 120, 20, "GEQ", "图示均衡", false, ArtKind::Plate);
    b.Symbol(8830, ArtKind::Icon, ArtSymbol::Dot, 11, 11);
    b.Symbol(8831, ArtKind::Icon, ArtSymbol::Dot, 11, 11, "", "", S::Hover);
    b.Symbol(8832, ArtKind::Icon, ArtSymbol::DotLit, 11, 11, "", "", S::Checked);
    b.Symbol(8833, ArtKind::Icon, ArtSymbol::DotLit, 11, 11, "", "", S::CheckedHover);
    b.Symbol(709, ArtKind::Icon, ArtSymbol::Link, 26, 13);
    b.Symbol(708, ArtKind::Icon, ArtSymbol::Link, 26, 13);
    b.Symbol(3990, ArtKind::Icon, ArtSymbol::Link, 26, 13);
    b.Face(B, 712, S::Normal, 122, 111, "0°", "正相", false, ArtKind::Picture);
    b.Face(B, 713, S::Checked, 122, 111, "180°", "反相", false, ArtKind::Picture);
    b.Symbol(710, ArtKind::Icon, ArtSymbol::Link, 26, 13);
    b.Symbol(800, ArtKind::Spin, ArtSymbol::ArrowsNone, 59, 16);
    b.Symbol(801, ArtKind::Spin, ArtSymbol::ArrowLeftLit, 59, 16);
    b.Symbol(802, ArtKind::Spin, ArtSymbol::ArrowsUnlit, 59, 16);
    b.Symbol(803, ArtKind::Spin, ArtSymbol::ArrowRightLit, 59, 16);

    // Faders: channels, thumbs and overlays.
    const int channels[][3] = {{357, 30, 190}, {281, 30, 200}, {610, 22, 240}, {614, 22, 240}, {616, 22, 240},
        {620, 22, 240}, {621, 22, 240}, {622, 22, 240}, {832, 40, 120}, {388, 60, 200}, {539, 60, 200}, {912, 86, 128}};
    for (const auto& c : channels)
        b.Symbol(c[0], ArtKind::FaderChannel, ArtSymbol::None, c[1], c[2]);
    const int thumbs[][4] = {{358, 28, 14, 0}, {282, 28, 14, 1}, {611, 22, 12, 0}, {613, 22, 12, 1}, {612, 22, 12, 2},
        {626, 22, 12, 0}, {627, 22, 12, 1}, {387, 28, 14, 0}, {538, 28, 14, 0}};
    for (const auto& t : thumbs)
        b.Symbol(t[0], ArtKind::FaderThumb, ArtSymbol::None, t[1], t[2], "", "",
                 t[3] == 1 ? S::Hover : (t[3] == 2 ? S::Disabled : S::Normal));
    b.Symbol(628, ArtKind::ThumbOverlay, ArtSymbol::None, 22, 12);
    b.Symbol(4410, ArtKind::ThumbOverlay, ArtSymbol::None, 28, 14);

    // Mix strips.
    b.Trio(B, 828, 829, 830, false, 60, 22, "ON", "开", true);
    b.Face(B, 831, S::CheckedHover, 60, 22, "ON", "开", true);
    b.Trio(B, 833, 834, 835, false, 60, 22, "ON", "ON", false);
    b.Face(B, 836, S::CheckedHover, 60, 22, "ON", "ON", false);

    // Input connector panel (PNG).
    struct Conn { int n; const char* en; const char* cn; };
    const Conn conns[] = {{673, "SPDIF", "数字"}, {676, "HI", "高电平"}, {688, "BT", "蓝牙"}, {655, "AUX1", "AUX1"},
        {658, "AUX2", "AUX2"}, {661, "AUX3", "AUX3"}, {667, "AUX1 4CH", "AUX1 4声道"}, {700, "AUX2", "AUX2"},
        {670, "AUX 6CH", "AUX 6声道"}, {703, "AUX3", "AUX3"}, {710, "AUX2", "AUX2"}};
    for (const Conn& c : conns)
        b.Trio(P, c.n, c.n + 1, c.n + 2, false, 64, 64, c.en, c.cn, false);
    const char* const connCnEn[9] = {"AUX1", "AUX2", "AUX3", "AUX1 4CH", "AUX2", "AUX 6CH", "SPDIF", "HI", "BT"};
    const char* const connCn[9] = {"AUX1", "AUX2", "AUX3", "AUX1 4声道", "AUX2", "AUX 6声道", "数字", "高电平", "蓝牙"};
    for (int k = 0; k < 9; ++k)
        b.Trio(P, 4430 + 3 * k, 4431 + 3 * k, 4432 + 3 * k, false, 64, 64, connCnEn[k], connCn[k], true);

    // Speaker-role map (PNG): slot pictures and delay-link switches.
    struct Slot { int n; const char* en; const char* cn; };
    const Slot roleSlots[] = {{7100, "Tweeter", "高频"}, {7103, "Midrange", "中频"}, {7106, "Woofer", "低频"},
        {7110, "Tweeter", "高频"}, {7113, "Midrange", "中频"}, {7116, "Woofer", "低频"}, {7120, "C-Tweeter", "中置高频"},
        {7123, "C-Woofer", "中置低频"}, {585, "L-Sub", "左超低"}, {588, "R-Sub", "右超低"}, {582, "Sub", "超低音"}};
    for (const Slot& s : roleSlots)
        b.Trio(P, s.n, s.n + 1, s.n + 2, false, 48, 48, s.en, s.cn, false);
    const int links[] = {7330, 7340, 7350, 7360, 7370, 7380, 7390, 7400, 7410, 7420, 7430, 7440};
    for (int base : links) {
        b.Trio(P, base, base + 1, base + 2, false, 24, 24, "", "", false);
        b.Trio(P, base + 3, base + 4, base + 5, true, 24, 24, "", "", false);
    }
    return std::move(b.rows);
}

} // namespace

const std::vector<ArtEntry>& AllArt()
{
    static const std::vector<ArtEntry> table = BuildTable();
    return table;
}

const ArtEntry* FindArt(ArtType type, int id)
{
    static const std::map<std::pair<int, int>, const ArtEntry*> index = [] {
        std::map<std::pair<int, int>, const ArtEntry*> m;
        for (const ArtEntry& e : AllArt())
            m[{int(e.type), e.id}] = &e;
        return m;
    }();
    auto it = index.find({int(type), id});
    return it == index.end() ? nullptr : it->second;
}

QSize ArtSize(const ArtEntry& e, QSize fallback)
{
    if (e.width > 0 && e.height > 0)
        return e.Size();
    if (fallback.isValid() && !fallback.isEmpty())
        return fallback;
    switch (e.kind) {
    case ArtKind::Background: return QSize(400, 300);
    case ArtKind::Icon: return QSize(16, 16);
    case ArtKind::Spin: return QSize(59, 16);
    case ArtKind::FaderChannel: return QSize(24, 200);
    case ArtKind::FaderThumb:
    case ArtKind::ThumbOverlay: return QSize(24, 12);
    default: return QSize(80, 24);
    }
}

} // namespace resources
