/*
 * Builds, once per program run, the table that describes every piece of artwork by type (bitmap or
 * PNG) and numeric id: its kind, state, size, English and Chinese labels, drawn symbol and
 * language. BuildTable feeds each row through Builder, which keeps the first row for each (type,
 * id) key, ignores later duplicates, and can afterwards mark rows as shared so their label follows
 * the window's language. AllArt holds the finished vector in a function-local static, and FindArt
 * builds a key-to-row map over that vector the first time it is called. ArtSize resolves a row's
 * size from the table, then from the caller's fallback, then from a default for the row's kind.
 */
#include "resources/ArtTable.h"

#include <deque>
#include <map>
#include <string>

#include "model/Globals.h"

namespace resources {

namespace {

using S = ArtState;
// Short aliases keep the long table rows readable; only Bitmap and Png are used as artwork types
// here.
constexpr ArtType B = ArtType::Bitmap;
constexpr ArtType P = ArtType::Png;

// Generated labels need stable storage for the table's lifetime.
const char* Keep(const std::string& s)
{
    // The pool never removes strings, and std::deque::push_back keeps references to existing
    // elements valid. Each returned pointer therefore stays usable for the program's lifetime.
    // Every call stores a new copy, even when the text repeats.
    static std::deque<std::string> pool;
    pool.push_back(s);
    return pool.back().c_str();
}

// Both arrays are indexed by the same source number 0 to 6. The loops below pair entry s of each
// array with ids such as 8100 + s, so the order must match in both.
const char* const kSourceEn[7] = {"Digital", "High Level", "Bluetooth", "AUX1", "AUX2", "AUX3", "Off"};
const char* const kSourceCn[7] = {"数字", "高电平", "蓝牙", "AUX1", "AUX2", "AUX3", "关闭"};

// Index 0 is the empty role, and the loop that builds PNG role faces starts at 1 to skip it. The
// plate loop does use index 0, which gives plates with empty labels.
const char* const kRoleEn[25] = {"", "FL-Tweeter", "FL-Midrange", "FL-Woofer", "FL-M&T", "FL-M&WF", "FL-Full",
    "FR-Tweeter", "FR-Midrange", "FR-Woofer", "FR-M&T", "FR-M&WF", "FR-Full", "RL-Tweeter", "RL-Woofer", "RL-Full",
    "RR-Tweeter", "RR-Woofer", "RR-Full", "C-Tweeter", "C-Woofer", "C-Full", "L-Subwoofer", "R-Subwoofer", "Subwoofer"};
// Chinese role labels, one for one with kRoleEn; both arrays must hold exactly 25 entries because
// the loops run r over 0..24.
const char* const kRoleCn[25] = {"", "前置左高频", "前置左中频", "前置左低频", "前置左中高频", "前置左中低频", "前置左全频",
    "前置右高频", "前置右中频", "前置右低频", "前置右中高频", "前置右中低频", "前置右全频", "后置左高频", "后置左低频",
    "后置左全频", "后置右高频", "后置右低频", "后置右全频", "中置高频", "中置低频", "中置全频", "左超低频", "右超低频", "超低频"};

// Collects rows in insertion order and refuses a second row for a key that already exists. The
// helper methods only fill in ArtEntry fields; every row goes through Add.
class Builder {
public:
    // Rows in the order of their first Add; BuildTable moves this vector out as the finished
    // table.
    std::vector<ArtEntry> rows;
    // Maps (type as int, id) to the row's position in rows. Add uses it to detect duplicates, and
    // Share uses it to find rows to mark.
    std::map<std::pair<int, int>, size_t> index;

    void Add(ArtEntry e)
    {
        // The type is part of the key, so bitmap 710 (a link symbol) and PNG 710 (a connector
        // face) are separate rows.
        const auto key = std::make_pair(int(e.type), e.id);
        if (index.count(key))
            return; // first description wins where families share an id
        // The index is recorded before push_back, so it equals the new row's position.
        index[key] = rows.size();
        rows.push_back(e);
    }
    void Background(int id, int w, int h, const char* en, const char* cn, bool chinese)
    {
        // Background rows are always bitmaps in the Normal state with no symbol.
        Add({B, id, ArtKind::Background, S::Normal, w, h, en, cn, ArtSymbol::None, chinese});
    }
    void Face(ArtType type, int id, ArtState st, int w, int h, const char* en, const char* cn, bool chinese,
              ArtKind kind = ArtKind::Button)
    {
        // Face and the other helpers leave shared false; only Share sets it, after the row exists.
        Add({type, id, kind, st, w, h, en, cn, ArtSymbol::None, chinese});
    }
    // Three faces normal, hover, pressed at consecutive ids (or given ids).
    void Trio(ArtType type, int n, int h_, int p, bool checkedLook, int w, int h, const char* en, const char* cn, bool chinese)
    {
        // checkedLook moves all three faces into the checked family. For example, Trio(B, 780,
        // 779, 779, true, ...) gives 780 Checked and 779 CheckedHover, while the repeated 779
        // pressed row is dropped by Add.
        Face(type, n, checkedLook ? S::Checked : S::Normal, w, h, en, cn, chinese);
        Face(type, h_, checkedLook ? S::CheckedHover : S::Hover, w, h, en, cn, chinese);
        Face(type, p, checkedLook ? S::CheckedPressed : S::Pressed, w, h, en, cn, chinese);
    }
    // Selector faces: normal, hover, and one face for pressed and selected.
    void Select(ArtType type, int n, int h_, int sel, int w, int h, const char* en, const char* cn, bool chinese)
    {
        // The third id gets Checked, not Pressed, so one face serves both pressed and selected.
        Face(type, n, S::Normal, w, h, en, cn, chinese);
        Face(type, h_, S::Hover, w, h, en, cn, chinese);
        Face(type, sel, S::Checked, w, h, en, cn, chinese);
    }
    void Symbol(int id, ArtKind kind, ArtSymbol sym, int w, int h, const char* en = "", const char* cn = "",
                ArtState st = S::Normal)
    {
        // Symbol rows are always bitmaps with chinese false, and default to empty labels and the
        // Normal state.
        Add({B, id, kind, st, w, h, en, cn, sym, false});
    }
    // Faces that both languages use under one id: their labels follow the
    // window's language.
    void Share(ArtType type, std::initializer_list<int> ids)
    {
        // Ids missing from the index for this type are skipped silently. Share therefore only
        // affects rows added before it runs, so each Share call must come after the matching Face
        // or Trio calls.
        for (int id : ids) {
            auto it = index.find(std::make_pair(int(type), id));
            if (it != index.end())
                rows[it->second].shared = true;
        }
    }
};

std::vector<ArtEntry> BuildTable()
{
    // The call order below matters: for any repeated (type, id), the earliest call decides the
    // row.
    Builder b;

    // Main window and its pages.
    b.Background(913, 1284, 734, "DSP Audio Processor", "DSP 音频处理器", false);
    // These backgrounds share the title and size of 913; only the id tells them apart.
    b.Background(285, 1284, 734, "DSP Audio Processor", "DSP 音频处理器", false);
    b.Background(869, 1284, 734, "DSP Audio Processor", "DSP 音频处理器", false);
    // One picture per language under separate ids: 757 is flagged Chinese and 756 is not.
    b.Face(B, 757, S::Normal, 112, 24, "DSP", "DSP", true, ArtKind::Picture);
    b.Face(B, 756, S::Normal, 112, 24, "DSP", "DSP", false, ArtKind::Picture);
    b.Background(914, 1280, 675, "Output (not connected)", "输出（未连接）", true);
    b.Background(915, 1280, 675, "Output (not connected)", "输出（未连接）", false);
    b.Background(784, 1196, 609, "Output (locked)", "输出（已锁定）", true);
    b.Background(785, 1196, 609, "Output (locked)", "输出（已锁定）", false);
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
    b.Face(B, 772, S::Normal, 1088, 386, "Data locked", "数据已锁定", true, ArtKind::Picture);
    b.Face(B, 778, S::Normal, 1088, 386, "Data locked", "数据已锁定", false, ArtKind::Picture);
    b.Face(B, 916, S::Normal, 108, 96, "No device", "未连接设备", false, ArtKind::Picture);
    b.Face(B, 275, S::Normal, 108, 96, "8 outputs", "8 路输出", false, ArtKind::Picture);
    b.Face(B, 903, S::Normal, 108, 96, "6 outputs", "6 路输出", false, ArtKind::Picture);
    // The PNG picture is added with Add directly, filling the same fields Face would fill.
    b.Add({P, 654, ArtKind::Picture, S::Normal, 860, 175, "Inputs", "输入接口", ArtSymbol::None, false});
    // These pictures and the PNG 654 get labels that follow g_bChinese through DrawnChinese, not
    // their stored chinese flag.
    b.Share(B, {916, 275, 903});
    b.Share(P, {654});

    // Main window buttons.
    const char* const pageEn[3] = {"Output", "Input", "Level/Delay"};
    const char* const pageCn[3] = {"输出", "输入", "电平/延时"};
    for (int k = 0; k < 3; ++k) {
        // For page k the English selectors use 4300 + 3k (normal), +1 (hover) and +2 (selected),
        // and the Chinese ones use 4310 + 3k. For example, k = 2 gives 4306, 4307, 4308 and 4316,
        // 4317, 4318.
        b.Select(B, 4300 + 3 * k, 4301 + 3 * k, 4302 + 3 * k, 110, 30, pageEn[k], pageCn[k], false);
        b.Select(B, 4310 + 3 * k, 4311 + 3 * k, 4312 + 3 * k, 110, 30, pageEn[k], pageCn[k], true);
    }
    // The hover and pressed ids are both 774. Add keeps the first row, so 774 is a Hover face and
    // no pressed row exists for this button.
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
    // Window caption icons: drawn symbols with no label, with separate ids for the normal and
    // hover look.
    b.Symbol(4946, ArtKind::Icon, ArtSymbol::Minimize, 24, 20);
    b.Symbol(4947, ArtKind::Icon, ArtSymbol::Minimize, 24, 20, "", "", S::Hover);
    b.Symbol(4948, ArtKind::Icon, ArtSymbol::Close, 24, 20);
    b.Symbol(4949, ArtKind::Icon, ArtSymbol::Close, 24, 20, "", "", S::Hover);
    // Plates, not buttons, in the disabled and disabled-checked states, with no labels.
    b.Face(B, 716, S::Disabled, 220, 24, "", "", false, ArtKind::Plate);
    b.Face(B, 718, S::DisabledChecked, 220, 24, "", "", false, ArtKind::Plate);

    // Input sources: page selectors, quick selectors, level-page source buttons, source pictures.
    for (int s = 0; s < 7; ++s) {
        // For source s, each id block holds one state in one language. English normal, hover,
        // pressed and checked faces are at 8100, 8110, 8120 and 8210 + s; the Chinese ones are at
        // 8130, 8140, 8150 and 8200 + s.
        b.Face(B, 8100 + s, S::Normal, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 8110 + s, S::Hover, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 8120 + s, S::Pressed, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 8210 + s, S::Checked, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 8130 + s, S::Normal, 84, 28, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 8140 + s, S::Hover, 84, 28, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 8150 + s, S::Pressed, 84, 28, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 8200 + s, S::Checked, 84, 28, kSourceEn[s], kSourceCn[s], true);
        // A second set of source buttons with the same size and labels, using ids 4810 to 4886 in
        // the same state-per-block pattern.
        b.Face(B, 4810 + s, S::Normal, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 4820 + s, S::Hover, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 4830 + s, S::Pressed, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 4840 + s, S::Checked, 84, 28, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 4850 + s, S::Normal, 84, 28, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 4860 + s, S::Hover, 84, 28, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 4870 + s, S::Pressed, 84, 28, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 4880 + s, S::Checked, 84, 28, kSourceEn[s], kSourceCn[s], true);
        // The English plates run from 452 to 458 and the Chinese ones from 459 to 465, so the two
        // seven-id ranges meet without overlapping.
        b.Face(B, 452 + s, S::Disabled, 131, 26, kSourceEn[s], kSourceCn[s], false, ArtKind::Plate);
        b.Face(B, 459 + s, S::Disabled, 131, 26, kSourceEn[s], kSourceCn[s], true, ArtKind::Plate);
    }

    // Output strips.
    for (int i = 0; i < 8; ++i) {
        // The labels are built as temporary std::string, so Keep copies them into stable storage
        // before the const char* goes into the row.
        const char* en = Keep("Output " + std::to_string(i + 1));
        const char* cn = Keep("输出 " + std::to_string(i + 1));
        b.Face(B, 400 + i, S::Normal, 94, 25, en, cn, false);
        b.Face(B, 410 + i, S::Checked, 94, 25, en, cn, false);
        b.Face(B, 420 + i, S::Hover, 94, 25, en, cn, false);
        // Each output's three faces are shared, so "Output n" is drawn in the window's current
        // language.
        b.Share(B, {400 + i, 410 + i, 420 + i});
        const char* slotEn = Keep("Link " + std::to_string(i + 1));
        const char* slotCn = Keep("联调 " + std::to_string(i + 1));
        // Link slot faces exist only in the checked state, at 837 + i for Chinese and 845 + i for
        // English.
        b.Face(B, 837 + i, S::Checked, 60, 22, slotEn, slotCn, true);
        b.Face(B, 845 + i, S::Checked, 60, 22, slotEn, slotCn, false);
        // Curve-overlay selector: one small toggle per output.
        const char* num = Keep(std::to_string(i + 1));
        // The number is the same in both languages. For i = 7 the ids are 896 (normal), 897
        // (hover) and 898 (selected).
        b.Select(B, 875 + 3 * i, 876 + 3 * i, 877 + 3 * i, 30, 16, num, num, false);
    }
    b.Face(B, 822, S::Normal, 60, 22, "Link", "联调", true);
    b.Face(B, 853, S::Normal, 60, 22, "Link", "联调", false);
    // OFF takes the plain states and ON the checked family. Both trios, and the two disabled faces
    // after them, are shared below.
    b.Trio(B, 529, 530, 531, false, 50, 22, "OFF", "关", false);
    b.Trio(B, 526, 527, 528, true, 50, 22, "ON", "开", false);
    b.Face(B, 4376, S::Disabled, 50, 22, "OFF", "关", false);
    b.Face(B, 4377, S::DisabledChecked, 50, 22, "ON", "开", false);
    b.Share(B, {526, 527, 528, 529, 530, 531, 4376, 4377});
    // Polarity buttons: 0° uses the plain states and 180° the checked ones. There is a separate
    // block per language (4370s English, 4380s Chinese), each with its own disabled pair.
    b.Trio(B, 4370, 4371, 4372, false, 50, 22, "0°", "正相", false);
    b.Trio(B, 4373, 4374, 4375, true, 50, 22, "180°", "反相", false);
    b.Face(B, 4378, S::Disabled, 50, 22, "0°", "正相", false);
    b.Face(B, 4379, S::DisabledChecked, 50, 22, "180°", "反相", false);
    b.Trio(B, 4380, 4381, 4382, false, 50, 22, "0°", "正相", true);
    b.Trio(B, 4383, 4384, 4385, true, 50, 22, "180°", "反相", true);
    b.Face(B, 4388, S::Disabled, 50, 22, "0°", "正相", true);
    b.Face(B, 4389, S::DisabledChecked, 50, 22, "180°", "反相", true);
    // The rows carry no labels, so whatever text the control shows does not come from this table.
    b.Trio(B, 594, 595, 596, false, 96, 22, "", "", false);
    b.Face(B, 641, S::Disabled, 96, 22, "", "", false);
    // Mix switches 1..4 on the strips, 5 and 6 share one set.
    for (int k = 0; k < 4; ++k) {
        const char* en = Keep("Mix " + std::to_string(k + 1));
        const char* cn = Keep("混音" + std::to_string(k + 1));
        // Switch k uses ids 857 + 3k to 859 + 3k; k = 3 gives 866, 867, 868.
        b.Trio(B, 857 + 3 * k, 858 + 3 * k, 859 + 3 * k, false, 28, 18, en, cn, false);
        b.Share(B, {857 + 3 * k, 858 + 3 * k, 859 + 3 * k});
    }
    // One unnumbered "Mix" set, shared so it follows the window's language.
    b.Trio(B, 819, 820, 821, false, 28, 18, "Mix", "混音", false);
    b.Share(B, {819, 820, 821});

    // Master volume and delay-unit panels.
    for (int k = 0; k < 4; ++k) {
        // Face k takes the k-th state: 904 to 907 (Chinese) and 908 to 911 (English) are normal,
        // hover, pressed and checked in that order.
        const ArtState st[4] = {S::Normal, S::Hover, S::Pressed, S::Checked};
        b.Face(B, 904 + k, st[k], 68, 24, "Mode", "模式", true);
        b.Face(B, 908 + k, st[k], 68, 24, "Mode", "模式", false);
    }
    const char* const unitEn[3] = {"ms", "cm", "inch"};
    const char* const unitCn[3] = {"毫秒", "厘米", "英寸"};
    for (int u = 0; u < 3; ++u) {
        // m - 2 plain, m - 1 hover, m selected.
        b.Face(B, 4320 + 3 * u, S::Normal, 56, 20, unitEn[u], unitCn[u], false);
        // Unit u uses 4320 + 3u for English and 4330 + 3u for Chinese. For example, "inch" (u = 2)
        // is 4326, 4327, 4328 and 4336, 4337, 4338.
        b.Face(B, 4321 + 3 * u, S::Hover, 56, 20, unitEn[u], unitCn[u], false);
        b.Face(B, 4322 + 3 * u, S::Checked, 56, 20, unitEn[u], unitCn[u], false);
        b.Face(B, 4330 + 3 * u, S::Normal, 56, 20, unitEn[u], unitCn[u], true);
        b.Face(B, 4331 + 3 * u, S::Hover, 56, 20, unitEn[u], unitCn[u], true);
        b.Face(B, 4332 + 3 * u, S::Checked, 56, 20, unitEn[u], unitCn[u], true);
    }
    b.Face(B, 799, S::Normal, 74, 49, "Mixer", "混音器", true);
    b.Face(B, 798, S::Hover, 74, 49, "Mixer", "混音器", true);
    b.Face(B, 808, S::Checked, 74, 49, "Mixer", "混音器", true);
    // The English row stores "Mixer" in both label slots, so it reads the same whichever language
    // it is drawn in.
    b.Face(B, 812, S::Normal, 74, 49, "Mixer", "Mixer", false);
    b.Face(B, 811, S::Hover, 74, 49, "Mixer", "Mixer", false);
    b.Face(B, 813, S::Checked, 74, 49, "Mixer", "Mixer", false);
    // Level page: master switch and the role labels under each output.
    b.Trio(B, 4890, 4891, 4892, false, 66, 30, "OFF", "关", false);
    b.Trio(B, 4893, 4894, 4895, true, 66, 30, "ON", "开", false);
    b.Trio(B, 4900, 4901, 4902, false, 66, 30, "OFF", "关", true);
    b.Trio(B, 4903, 4904, 4905, true, 66, 30, "ON", "开", true);
    for (int r = 0; r < 25; ++r) {
        // One plate per role index r in each language: 4200 to 4224 English and 4230 to 4254
        // Chinese. r = 0 gives plates with empty labels.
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
    // GEQ plates, shared along with the LS and HS filter trios, so their labels follow the
    // window's language.
    b.Face(B, 796, S::Disabled, 120, 20, "GEQ", "图示均衡", false, ArtKind::Plate);
    b.Face(B, 797, S::DisabledChecked, 120, 20, "GEQ", "图示均衡", false, ArtKind::Plate);
    b.Share(B, {2833, 2834, 2835, 2836, 2837, 2838, 796, 797});
    // Small indicator dot: the unlit symbol for normal and hover, the lit one for the checked
    // states.
    b.Symbol(8830, ArtKind::Icon, ArtSymbol::Dot, 11, 11);
    b.Symbol(8831, ArtKind::Icon, ArtSymbol::Dot, 11, 11, "", "", S::Hover);
    b.Symbol(8832, ArtKind::Icon, ArtSymbol::DotLit, 11, 11, "", "", S::Checked);
    b.Symbol(8833, ArtKind::Icon, ArtSymbol::DotLit, 11, 11, "", "", S::CheckedHover);
    // Three link symbols of one size, all in the Normal state; 710 below is a fourth.
    b.Symbol(709, ArtKind::Icon, ArtSymbol::Link, 26, 13);
    b.Symbol(708, ArtKind::Icon, ArtSymbol::Link, 26, 13);
    b.Symbol(3990, ArtKind::Icon, ArtSymbol::Link, 26, 13);
    b.Face(B, 712, S::Normal, 122, 111, "0°", "正相", false, ArtKind::Picture);
    b.Face(B, 713, S::Checked, 122, 111, "180°", "反相", false, ArtKind::Picture);
    b.Symbol(710, ArtKind::Icon, ArtSymbol::Link, 26, 13);
    // The 59×16 arrow faces match ArtSize's default for the Spin kind, so a row with an open size
    // would come out the same.
    b.Symbol(800, ArtKind::Spin, ArtSymbol::ArrowsNone, 59, 16);
    b.Symbol(801, ArtKind::Spin, ArtSymbol::ArrowLeftLit, 59, 16);
    b.Symbol(802, ArtKind::Spin, ArtSymbol::ArrowsUnlit, 59, 16);
    b.Symbol(803, ArtKind::Spin, ArtSymbol::ArrowRightLit, 59, 16);

    // Faders: channels, thumbs and overlays.
    const int channels[][3] = {{357, 30, 190}, {281, 30, 200}, {610, 22, 240}, {614, 22, 240}, {616, 22, 240},
        {620, 22, 240}, {621, 22, 240}, {622, 22, 240}, {832, 40, 120}, {388, 60, 120}, {539, 60, 200}, {912, 86, 128}};
    // Each row is {id, width, height} of a fader groove.
    for (const auto& c : channels)
        b.Symbol(c[0], ArtKind::FaderChannel, ArtSymbol::None, c[1], c[2]);
    // Each row is {id, width, height, state code}. Code 1 selects Hover, code 2 Disabled and
    // anything else Normal; for example {612, 22, 12, 2} becomes a Disabled thumb.
    const int thumbs[][4] = {{358, 28, 14, 0}, {282, 28, 14, 1}, {611, 22, 12, 0}, {613, 22, 12, 1}, {612, 22, 12, 2},
        {626, 22, 12, 0}, {627, 22, 12, 1}, {387, 28, 14, 0}, {538, 28, 14, 0}};
    for (const auto& t : thumbs)
        b.Symbol(t[0], ArtKind::FaderThumb, ArtSymbol::None, t[1], t[2], "", "",
                 t[3] == 1 ? S::Hover : (t[3] == 2 ? S::Disabled : S::Normal));
    // Thumb overlays in the two thumb sizes used above, 22×12 and 28×14.
    b.Symbol(628, ArtKind::ThumbOverlay, ArtSymbol::None, 22, 12);
    b.Symbol(4410, ArtKind::ThumbOverlay, ArtSymbol::None, 28, 14);

    // Mix strips: a switch shows the state it is in (830/835 is both the
    // pressed face and the checked one, so it reads ON and is lit).
    b.Face(B, 828, S::Normal, 60, 22, "OFF", "关", true);
    b.Face(B, 829, S::Hover, 60, 22, "OFF", "关", true);
    b.Face(B, 830, S::Checked, 60, 22, "ON", "开", true);
    b.Face(B, 831, S::CheckedHover, 60, 22, "ON", "开", true);
    b.Face(B, 833, S::Normal, 60, 22, "OFF", "OFF", false);
    b.Face(B, 834, S::Hover, 60, 22, "OFF", "OFF", false);
    b.Face(B, 835, S::Checked, 60, 22, "ON", "ON", false);
    b.Face(B, 836, S::CheckedHover, 60, 22, "ON", "ON", false);

    // Input connector panel (PNG).
    struct Conn { int n; const char* en; const char* cn; };
    // Each connector n gets PNG faces n, n + 1 and n + 2 (normal, hover, pressed); for example
    // SPDIF is 673, 674, 675. The PNG 710 here does not clash with the bitmap link symbol 710.
    const Conn conns[] = {{673, "SPDIF", "数字"}, {676, "HI", "高电平"}, {688, "BT", "蓝牙"}, {655, "AUX1", "AUX1"},
        {658, "AUX2", "AUX2"}, {661, "AUX3", "AUX3"}, {667, "AUX1 4CH", "AUX1 4声道"}, {700, "AUX2", "AUX2"},
        {670, "AUX 6CH", "AUX 6声道"}, {703, "AUX3", "AUX3"}, {710, "AUX2", "AUX2"}};
    for (const Conn& c : conns)
        b.Trio(P, c.n, c.n + 1, c.n + 2, false, 64, 64, c.en, c.cn, false);
    // Entry k of both arrays labels the Chinese-flagged connector at 4430 + 3k. For example, k = 8
    // ("BT") is 4454, 4455, 4456.
    const char* const connCnEn[9] = {"AUX1", "AUX2", "AUX3", "AUX1 4CH", "AUX2", "AUX 6CH", "SPDIF", "HI", "BT"};
    const char* const connCn[9] = {"AUX1", "AUX2", "AUX3", "AUX1 4声道", "AUX2", "AUX 6声道", "数字", "高电平", "蓝牙"};
    for (int k = 0; k < 9; ++k)
        b.Trio(P, 4430 + 3 * k, 4431 + 3 * k, 4432 + 3 * k, false, 64, 64, connCnEn[k], connCn[k], true);

    // Speaker-role map (PNG): slot pictures and delay-link switches.
    struct Slot { int n; const char* en; const char* cn; };
    // Role-map slot pictures, each a 48×48 PNG trio starting at n.
    const Slot roleSlots[] = {{7100, "Tweeter", "高频"}, {7103, "Midrange", "中频"}, {7106, "Woofer", "低频"},
        {7110, "Tweeter", "高频"}, {7113, "Midrange", "中频"}, {7116, "Woofer", "低频"}, {7120, "C-Tweeter", "中置高频"},
        {7123, "C-Woofer", "中置低频"}, {585, "L-Sub", "左超低"}, {588, "R-Sub", "右超低"}, {582, "Sub", "超低音"}};
    for (const Slot& s : roleSlots)
        b.Trio(P, s.n, s.n + 1, s.n + 2, false, 48, 48, s.en, s.cn, false);
    // The loop starts at 1 because role 0 has empty labels. RoleFace gives the normal face's id
    // for each role and language; hover and pressed follow at n + 1 and n + 2.
    for (int r = 1; r < 25; ++r) {
        for (bool chinese : {false, true}) {
            const int n = RoleFace(r, chinese);
            b.Trio(P, n, n + 1, n + 2, false, 48, 48, kRoleEn[r], kRoleCn[r], chinese);
        }
    }
    const int links[] = {7330, 7340, 7350, 7360, 7370, 7380, 7390, 7400, 7410, 7420, 7430, 7440};
    // Each link base holds two trios. For example, base 7330 gives 7330 Normal, 7331 Hover and
    // 7332 Pressed, then 7333 Checked, 7334 CheckedHover and 7335 CheckedPressed.
    for (int base : links) {
        b.Trio(P, base, base + 1, base + 2, false, 24, 24, "", "", false);
        b.Trio(P, base + 3, base + 4, base + 5, true, 24, 24, "", "", false);
    }
    // Input and output page commands, by language: {id, state, English, Chinese}.
    struct Cmd { int id; ArtState st; const char* en; const char* cn; };
    // Adds one bitmap Face per {id, state, English, Chinese} row, with a shared size and language
    // flag. The lambda captures the builder by reference, so the rows land in the same table.
    auto cmds = [&b](std::initializer_list<Cmd> rows, bool chinese, int w, int h) {
        for (const Cmd& c : rows)
            b.Face(B, c.id, c.st, w, h, c.en, c.cn, chinese);
    };
    cmds({{359, S::Normal, "Reset", "复位"}, {360, S::Hover, "Reset", "复位"}, {7022, S::Disabled, "Reset", "复位"},
          {7023, S::DisabledChecked, "Reset", "复位"}}, false, 60, 22);
    cmds({{7004, S::Normal, "Reset", "复位"}, {7003, S::Hover, "Reset", "复位"}, {7012, S::Disabled, "Reset", "复位"},
          {7013, S::DisabledChecked, "Reset", "复位"}}, true, 60, 22);
    cmds({{8820, S::Normal, "Bypass", "直通"}, {8821, S::Hover, "Bypass", "直通"}, {8822, S::Checked, "Bypass", "直通"},
          {8823, S::CheckedHover, "Bypass", "直通"}, {7020, S::Disabled, "Bypass", "直通"},
          {7021, S::DisabledChecked, "Bypass", "直通"}}, false, 60, 22);
    cmds({{7000, S::Normal, "Bypass", "直通"}, {7005, S::Hover, "Bypass", "直通"}, {7002, S::Checked, "Bypass", "直通"},
          {7001, S::CheckedHover, "Bypass", "直通"}, {7010, S::Disabled, "Bypass", "直通"},
          {7011, S::DisabledChecked, "Bypass", "直通"}}, true, 60, 22);
    // The label changes with the state: unchecked faces read PEQ and checked faces read GEQ, so a
    // single toggle shows the mode it is in.
    cmds({{740, S::Normal, "PEQ", "参量均衡"}, {743, S::Hover, "PEQ", "参量均衡"}, {742, S::Checked, "GEQ", "图示均衡"},
          {741, S::CheckedHover, "GEQ", "图示均衡"}, {749, S::Disabled, "PEQ", "参量均衡"},
          {751, S::DisabledChecked, "GEQ", "图示均衡"}}, false, 72, 22);
    cmds({{744, S::Normal, "PEQ", "参量均衡"}, {747, S::Hover, "PEQ", "参量均衡"}, {746, S::Checked, "GEQ", "图示均衡"},
          {745, S::CheckedHover, "GEQ", "图示均衡"}, {753, S::Disabled, "PEQ", "参量均衡"},
          {755, S::DisabledChecked, "GEQ", "图示均衡"}}, true, 72, 22);
    const char* const layoutEn[3] = {"2 CH", "4CH 2CH", "6 CH"};
    const char* const layoutCn[3] = {"2 声道", "4+2 声道", "6 声道"};
    for (int k = 0; k < 3; ++k) {
        // Layout k uses 679 + 3k for English and 4420 + 3k for Chinese. For example, "6 CH" (k =
        // 2) is 685 to 687 and 4426 to 4428.
        b.Select(B, 679 + 3 * k, 680 + 3 * k, 681 + 3 * k, 72, 24, layoutEn[k], layoutCn[k], false);
        b.Select(B, 4420 + 3 * k, 4421 + 3 * k, 4422 + 3 * k, 72, 24, layoutEn[k], layoutCn[k], true);
    }
    const char* const wayEn[2] = {"1-Way", "2-Way"};
    const char* const wayCn[2] = {"单路", "双路"};
    for (int k = 0; k < 2; ++k) {
        // Way k: the English selectors start at 3150 + 3k and the Chinese ones at 3140 + 3k.
        b.Select(B, 3150 + 3 * k, 3151 + 3 * k, 3152 + 3 * k, 60, 22, wayEn[k], wayCn[k], false);
        b.Select(B, 3140 + 3 * k, 3141 + 3 * k, 3142 + 3 * k, 60, 22, wayEn[k], wayCn[k], true);
    }
    // Second-source buttons of the input page and of the advanced dialog.
    for (int s = 0; s < 7; ++s) {
        // Each source s gets a normal and a hover face in both languages: the 3120s and 3130s
        // (English) and 3100s and 3110s (Chinese), and again in the 3220s, 3230s, 3200s and 3210s.
        b.Face(B, 3120 + s, S::Normal, 89, 24, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 3130 + s, S::Hover, 89, 24, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 3100 + s, S::Normal, 89, 24, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 3110 + s, S::Hover, 89, 24, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 3220 + s, S::Normal, 89, 24, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 3230 + s, S::Hover, 89, 24, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 3200 + s, S::Normal, 89, 24, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 3210 + s, S::Hover, 89, 24, kSourceEn[s], kSourceCn[s], true);
    }
    // A single face pair, shared so its label follows the window's language.
    b.Face(B, 722, S::Normal, 89, 24, "2nd Source", "第二音源", false);
    b.Face(B, 723, S::Hover, 89, 24, "2nd Source", "第二音源", false);
    b.Share(B, {722, 723});
    // Output page: polarity, map buttons, level page.
    b.Trio(B, 4350, 4351, 4352, false, 60, 22, "0°", "正相", false);
    b.Trio(B, 4353, 4354, 4355, true, 60, 22, "180°", "反相", false);
    b.Trio(B, 4360, 4361, 4362, false, 60, 22, "0°", "正相", true);
    b.Trio(B, 4363, 4364, 4365, true, 60, 22, "180°", "反相", true);
    // The English lock and link buttons have only checked and checked-hover faces here; the
    // Chinese list below also has normal, hover and pressed ones.
    cmds({{4412, S::Checked, "Lock", "锁定"}, {607, S::CheckedHover, "Lock", "锁定"}, {4414, S::Checked, "L/R Link", "左右联调"},
          {608, S::CheckedHover, "L/R Link", "左右联调"}, {4407, S::Normal, "Reset", "复位"}, {4406, S::Hover, "Reset", "复位"}},
         false, 60, 22);
    cmds({{4394, S::Normal, "Lock", "锁定"}, {4392, S::Hover, "Lock", "锁定"}, {4390, S::Pressed, "Lock", "锁定"},
          {4411, S::Checked, "Lock", "锁定"}, {4393, S::CheckedHover, "Lock", "锁定"},
          {4399, S::Normal, "L/R Link", "左右联调"}, {4397, S::Hover, "L/R Link", "左右联调"},
          {4395, S::Pressed, "L/R Link", "左右联调"}, {4413, S::Checked, "L/R Link", "左右联调"},
          {4398, S::CheckedHover, "L/R Link", "左右联调"}, {4403, S::Normal, "Reset", "复位"}, {4402, S::Hover, "Reset", "复位"}},
         true, 60, 22);
    // Load and Save trios, with the 4940s for English and the 4930s for Chinese.
    b.Trio(B, 4940, 4941, 4942, false, 60, 22, "Load", "载入", false);
    b.Trio(B, 4943, 4944, 4945, false, 60, 22, "Save", "保存", false);
    b.Trio(B, 4930, 4931, 4932, false, 60, 22, "Load", "载入", true);
    b.Trio(B, 4933, 4934, 4935, false, 60, 22, "Save", "保存", true);
    // Level/Delay navigation trio in each language, 96×26.
    b.Trio(B, 691, 692, 693, false, 96, 26, "Level/Delay", "电平/延时", false);
    b.Trio(B, 694, 695, 696, false, 96, 26, "Level/Delay", "电平/延时", true);
    // Equaliser fader grooves whose size the page's layout gives.
    for (int id : {615, 623, 624, 625})
        b.Symbol(id, ArtKind::FaderChannel, ArtSymbol::None, 0, 0);
    // Output page fader grooves (bands 2 to 10 in PEQ, band 1 and the others in GEQ), sized by the page.
    for (int id : {617, 618, 619})
        b.Symbol(id, ArtKind::FaderChannel, ArtSymbol::None, 0, 0);
    // Advanced settings dialog.
    b.Face(B, 704, S::Normal, 128, 12, "Curve overlay", "曲线叠加", false);
    // Curve-overlay toggles are narrower for the Chinese rows (79 versus 128), with checked faces
    // at 705 and 707.
    b.Face(B, 705, S::Checked, 128, 12, "Curve overlay", "曲线叠加", false);
    b.Face(B, 706, S::Normal, 79, 12, "Curve overlay", "曲线叠加", true);
    b.Face(B, 707, S::Checked, 79, 12, "Curve overlay", "曲线叠加", true);
    // Advanced-dialog commands at 86×24. The English Quit uses 790 normal, 792 hover and 791
    // pressed; the Chinese list below follows the same pattern.
    cmds({{7200, S::Normal, "Apply", "应用"}, {7201, S::Hover, "Apply", "应用"}, {7202, S::Pressed, "Apply", "应用"},
          {7203, S::Disabled, "Apply", "应用"}, {7210, S::Normal, "Load Default", "恢复默认"},
          {7211, S::Hover, "Load Default", "恢复默认"}, {7212, S::Pressed, "Load Default", "恢复默认"},
          {7213, S::Disabled, "Load Default", "恢复默认"}, {790, S::Normal, "Quit", "退出"}, {792, S::Hover, "Quit", "退出"},
          {791, S::Pressed, "Quit", "退出"}}, false, 86, 24);
    cmds({{7204, S::Normal, "Apply", "应用"}, {7205, S::Hover, "Apply", "应用"}, {7206, S::Pressed, "Apply", "应用"},
          {7207, S::Disabled, "Apply", "应用"}, {7214, S::Normal, "Load Default", "恢复默认"},
          {7215, S::Hover, "Load Default", "恢复默认"}, {7216, S::Pressed, "Load Default", "恢复默认"},
          {7217, S::Disabled, "Load Default", "恢复默认"}, {793, S::Normal, "Quit", "退出"}, {795, S::Hover, "Quit", "退出"},
          {794, S::Pressed, "Quit", "退出"}}, true, 86, 24);
    // Mix strip backgrounds (eight and six outputs) and the product picture.
    b.Background(827, 104, 367, "", "", false);
    // Unlabelled strip backgrounds of the same size under two ids.
    b.Background(872, 104, 367, "", "", false);
    b.Face(B, 2065, S::Normal, 73, 61, "DSP", "DSP", false, ArtKind::Picture);
    // Second-source button of the advanced settings dialog, one face pair per source.
    for (int s = 0; s < 7; ++s) {
        b.Face(B, 3220 + s, S::Normal, 89, 24, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 3230 + s, S::Hover, 89, 24, kSourceEn[s], kSourceCn[s], false);
        b.Face(B, 3200 + s, S::Normal, 89, 24, kSourceEn[s], kSourceCn[s], true);
        b.Face(B, 3210 + s, S::Hover, 89, 24, kSourceEn[s], kSourceCn[s], true);
    }
    // Skin of a round-ended skin button: faces without labels (the button
    // draws its own text) and the mask that shapes it.
    b.Face(B, 9700, S::Normal, 120, 40, "", "", false);
    // The skin ids are ordered normal, pressed, hover, disabled, checked, which differs from the
    // normal, hover, pressed order used by Trio.
    b.Face(B, 9701, S::Pressed, 120, 40, "", "", false);
    b.Face(B, 9702, S::Hover, 120, 40, "", "", false);
    b.Face(B, 9703, S::Disabled, 120, 40, "", "", false);
    b.Face(B, 9704, S::Checked, 120, 40, "", "", false);
    // The mask is a separate Mask-kind row with the same size as the faces it shapes.
    b.Face(B, 9705, S::Normal, 120, 40, "", "", false, ArtKind::Mask);
    // Master panel mute button: normal, hover, pressed, checked hover.
    b.Trio(B, 814, 815, 816, false, 46, 26, "Mute", "静音", false);
    // The checked-hover face completes the mute set. All four are shared, so "Mute" follows the
    // window's language.
    b.Face(B, 817, S::CheckedHover, 46, 26, "Mute", "静音", false);
    b.Share(B, {814, 815, 816, 817});
    // Moves the rows out; the builder's index is discarded, and FindArt builds its own map.
    return std::move(b.rows);
}

// Labels for StripMixLabel, indexed 0 to 3.
const char* const kStripMixEn[4] = {"INA", "INB", "INC", "IND"};
const char* const kStripMixCn[4] = {"源A", "源B", "源C", "源D"};

} // namespace

// Shared rows follow the window language held in g_bChinese at draw time; other rows keep the
// language fixed when the table was built.
bool ArtEntry::DrawnChinese() const { return shared ? g_bChinese != 0 : chinese; }

const char* StripMixLabel(int k)
{
    // Any index outside 0..3 gives an empty label rather than reading past the arrays.
    if (k < 0 || k >= 4)
        return "";
    return g_bChinese ? kStripMixCn[k] : kStripMixEn[k];
}

const std::vector<ArtEntry>& AllArt()
{
    // A function-local static is initialised exactly once, even with concurrent first calls, and
    // the vector is never modified afterwards. That keeps the row addresses held by FindArt's map
    // valid.
    static const std::vector<ArtEntry> table = BuildTable();
    return table;
}

const ArtEntry* FindArt(ArtType type, int id)
{
    // Builds the key map once, on the first call, from AllArt. Builder already refused duplicate
    // keys, so no entry is overwritten here.
    static const std::map<std::pair<int, int>, const ArtEntry*> index = [] {
        std::map<std::pair<int, int>, const ArtEntry*> m;
        for (const ArtEntry& e : AllArt())
            m[{int(e.type), e.id}] = &e;
        return m;
    }();
    // An unknown (type, id) gives nullptr, so callers must check the result before dereferencing
    // it.
    auto it = index.find({int(type), id});
    return it == index.end() ? nullptr : it->second;
}

QSize ArtSize(const ArtEntry& e, QSize fallback)
{
    // The table's size wins only when both dimensions are positive; rows with 0×0 fall through.
    if (e.width > 0 && e.height > 0)
        return e.Size();
    // The fallback is used only when it is valid and non-empty. For example, a 0×0 groove with
    // fallback 30×180 gets 30×180, while an empty fallback falls through to the kind defaults.
    if (fallback.isValid() && !fallback.isEmpty())
        return fallback;
    // Kind defaults used when neither the table nor the caller gives a size. For example,
    // FaderChannel gets 24×200 and any unlisted kind gets 80×24.
    switch (e.kind) {
    case ArtKind::Background: return QSize(400, 300);
    case ArtKind::Icon: return QSize(16, 16);
    case ArtKind::Spin: return QSize(59, 16);
    case ArtKind::FaderChannel: return QSize(24, 200);
    // Thumbs and their overlays share one default of 24×12.
    case ArtKind::FaderThumb:
    case ArtKind::ThumbOverlay: return QSize(24, 12);
    default: return QSize(80, 24);
    }
}

} // namespace resources
