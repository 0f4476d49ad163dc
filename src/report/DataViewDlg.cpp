/*
 * Shows the device's current parameters as a table with one column per channel (microphone, six
 * music inputs, effect, then each output) and one row per parameter, and exports that table to an
 * .xlsx file. FillReport builds the columns once, inserts kRows rows labelled from RowLabels, then
 * fills each column, under g_csSend, from the records m_pData returns; a record that is missing
 * leaves its column blank. Export picks a path with a file dialog, writes the table through
 * libxlsxwriter into a temporary file in the target folder, and renames it onto the target only
 * after the workbook closed without error.
 */
#include "report/DataViewDlg.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <xlsxwriter.h>

#include "model/DataDefine.h"
#include "model/Effect_Data.h"
#include "model/Filter.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/MIC_InData.h"
#include "model/Music_InData.h"
#include "model/RecordCommon.h"
#include "model/SendDataQueue.h"
#include "platform/gui/Button.h"
#include "report/ListCtrlCl.h"
#include "report/ListCtrlPrint.h"
#include "resources/DialogTemplates.h"
#include "widgets/FileDialogST.h"

using namespace platform;

namespace {

// Each band takes five rows (type, gain, frequency, Q or slope, blank), so 31 bands fill rows
// 0..154 and the high-pass block starts at row 155.
constexpr int kBandRows = 5;
constexpr int kReportBands = 31;
constexpr int kRowHpf = 155;
constexpr int kRowLpf = 159;
constexpr int kRowPol = 163;
constexpr int kRowDelay = 164;
constexpr int kRowGain = 165;
constexpr int kRowInL = 166;
constexpr int kRowInR = 167;
constexpr int kRowMute = 168;
constexpr int kRowThreshold = 170;
constexpr int kRowAttack = 171;
constexpr int kRowRelease = 172;
constexpr int kRowLevel = 174;
constexpr int kRowVolume = 175;
constexpr int kRowNoiseGate = 176;
constexpr int kRowBalance = 177;
// Row constants follow the order of RowLabels, counting its blank spacer rows: the high-pass takes
// 155..157, blank 158, low-pass 159..161, blank 162, then POL 163 and so on.
constexpr int kRowLevelA = 178; // .. 182 for levels A to E
constexpr int kRowValueA = 183;
constexpr int kRowValueB = 184;
constexpr int kRowTime = 185;
constexpr int kRowDelayB = 186;

constexpr int kColArgs = 0;
constexpr int kColMic = 1;
constexpr int kColMusic = 2; // .. 7
constexpr int kColEffect = 8;
constexpr int kColOutput = 9;

// Labels k 0..3 of a band and returns an empty string for k 4, the spacer row; band 2 with k 1
// gives "EQ2 Gain".
QString BandLabel(int band, int k)
{
    const QString n = QString::number(band);
    if (g_bChinese) {
        static const char* const cn[] = {"类型", "增益", "频率", "Q值"};
        return k < 4 ? QStringLiteral("均衡") + n + QString::fromUtf8(cn[k]) : QString();
    }
    if (band == 15 || band == 30 || band == 31) {
        // These three bands keep their labels as the report always printed them.
        static const char* const odd[] = {" Type", "Gain", "req", "Q"};
        return k < 4 ? QStringLiteral("EQ") + n + QLatin1String(odd[k]) : QString();
    }
    static const char* const en[] = {" Type", " Gain", " Freq", " Q"};
    return k < 4 ? QStringLiteral("EQ") + n + QLatin1String(en[k]) : QString();
}

// Band b goes to rows b*5 to b*5+3, so the third band (b = 2) fills rows 10..13; the loop stops at
// the first null filter, at the band count given or at 31 bands, whichever comes first.
void PutBands(CListCtrlCl& list, int col, const std::function<CFilter*(int)>& filter, int bands)
{
    for (int b = 0; b < bands && b < kReportBands; ++b) {
        const CFilter* f = filter(b);
        if (!f)
            break;
        const int row = b * kBandRows;
        list.SetItemText(row, col, f->GetEqTypeText());
        list.SetItemText(row + 1, col, f->GetGainText());
        list.SetItemText(row + 2, col, f->GetFreqText());
        // Peaking filters show their Q; other types show the shelf slope in the same row.
        list.SetItemText(row + 3, col, f->GetType() == CFilter::PEQ ? f->GetQText() : f->GetShelfSlopeText());
    }
}

// Fills three rows from the given row (type, frequency, slope); a null filter leaves them blank.
void PutXover(CListCtrlCl& list, int col, int row, const CFilter* f)
{
    if (!f)
        return;
    list.SetItemText(row, col, f->GetXoverTypeText());
    list.SetItemText(row + 1, col, f->GetFreqText());
    list.SetItemText(row + 2, col, f->GetXoverSlopeText());
}

} // namespace

CDataViewDlg::CDataViewDlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent) {}

CDataViewDlg::~CDataViewDlg() = default;

// The order here defines the kRow constants above; empty strings are the spacer rows between
// groups.
QStringList CDataViewDlg::RowLabels()
{
    QStringList labels;
    for (int band = 1; band <= kReportBands; ++band)
        for (int k = 0; k < kBandRows; ++k)
            labels << BandLabel(band, k);
    if (g_bChinese) {
        labels << "低切类型" << "低切频率" << "低切斜率" << "" << "高切类型" << "高切频率" << "高切斜率" << "";
        labels << "相  位" << "延  时" << "增益" << "输入左" << "输入右" << "静  音" << "";
        labels << "限幅电平" << "响应时间" << "释放时间" << "";
        labels << "电平" << "音量" << "噪声门" << "平衡" << "电平A" << "电平B" << "电平C" << "电平D" << "电平E"
               << "参数A" << "参数B" << "时间" << "延时B";
    } else {
        labels << "HPF_Type" << "HPF_Freq" << "HPF_Oct" << "" << "LPF_Type" << "LPF_Freq" << "LPF_Oct" << "";
        labels << "POL" << "Delay" << "Gain" << "IN L" << "IN R" << "Mute" << "";
        labels << "Threshold" << "Attach" << "Release" << "";
        labels << "Level" << "Volume" << "NoiseGate" << "Balance" << "Level A" << "Level B" << "Level C"
               << "Level D" << "Level E" << "Value A" << "Value B" << "Time" << "Delay B";
    }
    return labels;
}

void CDataViewDlg::DoDataExchange()
{
    if (!m_pList) {
        m_pList = new CListCtrlCl(this);
        BindControl(IDC_REPORT_LIST, *m_pList);
    }
}

bool CDataViewDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    const QString caption = Tr("Report", "参数值显示");
    setWindowTitle(caption);
    SetWindowText(caption);
    if (auto* print = GetDlgItemAs<Wnd>(IDC_REPORT_PRINT))
        print->SetWindowText(Tr("Print", "打印"));
    if (auto* exportButton = GetDlgItemAs<Wnd>(IDC_REPORT_EXPORT))
        exportButton->SetWindowText(Tr("Export Excel", "导出Excel"));
    m_pList->SetExtendedStyle(CListCtrlCl::LVS_EX_GRIDLINES | CListCtrlCl::LVS_EX_FULLROWSELECT);
    m_pList->SetBkColor(kBkColor);
    m_pList->SetDefaultTextColor(kTextColor);
    m_pList->SetTextBkColor(kBkColor);
    FillReport();
    return true;
}

void CDataViewDlg::FillReport()
{
    CListCtrlCl& list = *m_pList;
    list.DeleteAllItems();
    // Columns are added only while the list has none, so a repeated fill keeps them.
    if (list.GetColumnCount() == 0) {
        list.InsertColumn(kColArgs, Tr("Args", "参数"), CListCtrlCl::LVCFMT_CENTER, 110);
        list.InsertColumn(kColMic, Tr("MIC", "麦克风"), CListCtrlCl::LVCFMT_CENTER, 90);
        static const char* const en[] = {"S/PDIF", "Hi.Level", "Phone", "AUX1", "AUX2", "AUX3"};
        static const char* const cn[] = {"数字", "高电平", "蓝牙", "AUX1", "AUX2", "AUX3"};
        for (int i = 0; i < kMusicInputs; ++i)
            list.InsertColumn(kColMusic + i, Tr(en[i], QString::fromUtf8(cn[i])), CListCtrlCl::LVCFMT_CENTER, 80);
        list.InsertColumn(kColEffect, Tr("Effect", "效果"), CListCtrlCl::LVCFMT_CENTER, 80);
        // Output columns are bounded by both the configured channel count and kMaxOutputs.
        for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i)
            list.InsertColumn(kColOutput + i, QStringLiteral("CH%1").arg(i + 1), CListCtrlCl::LVCFMT_CENTER, 80);
    }
    const QStringList labels = RowLabels();
    // QStringList::value gives an empty string past the end, so rows beyond the label list get
    // blank labels.
    for (int row = 0; row < kRows; ++row)
        list.InsertItem(row, labels.value(row));
    // Without a data source the table holds labels only.
    if (!m_pData)
        return;

    // The link's parser writes the records: read them under the model lock.
    ModelLock lock(g_csSend);
    // Only the first microphone record is reported, and it has no gain row.
    if (CMIC_InData* mic = m_pData->GetMicData(0)) {
        PutBands(list, kColMic, [mic](int b) { return mic->GetFilter(b); }, CMIC_InData::kBands);
        PutXover(list, kColMic, kRowHpf, mic->GetHPF());
        PutXover(list, kColMic, kRowLpf, mic->GetLPF());
        list.SetItemText(kRowPol, kColMic, mic->GetPolarityText());
        list.SetItemText(kRowDelay, kColMic, mic->GetDelayText());
        list.SetItemText(kRowMute, kColMic, mic->GetOnText());
        list.SetItemText(kRowLevel, kColMic, mic->GetLevelText());
        list.SetItemText(kRowVolume, kColMic, mic->GetVolumeText());
        list.SetItemText(kRowNoiseGate, kColMic, mic->GetNoiseGateText());
    }
    for (int i = 0; i < kMusicInputs; ++i) {
        CMusic_InData* in = m_pData->GetMusicData(i);
        if (!in)
            continue;
        const int col = kColMusic + i;
        // Music inputs are limited only by 31 bands and the first null filter.
        PutBands(list, col, [in](int b) { return in->GetFilter(b); }, kReportBands);
        PutXover(list, col, kRowHpf, in->GetHPF());
        PutXover(list, col, kRowLpf, in->GetLPF());
        list.SetItemText(kRowPol, col, in->GetPolarityText());
        list.SetItemText(kRowDelay, col, in->GetDelayText());
        list.SetItemText(kRowGain, col, in->GetGainText());
        list.SetItemText(kRowMute, col, in->GetOnText());
        list.SetItemText(kRowLevel, col, in->GetLevelText());
        list.SetItemText(kRowNoiseGate, col, in->GetNoiseGateText());
    }
    if (CEffect_Data* fx = m_pData->GetEffectData()) {
        // The filter list ends with the crossovers, reported on their own rows.
        PutBands(list, kColEffect, [fx](int b) { return fx->GetFilter(b); }, fx->GetEQ().GetBandCount());
        PutXover(list, kColEffect, kRowHpf, fx->GetHPF());
        PutXover(list, kColEffect, kRowLpf, fx->GetLPF());
        list.SetItemText(kRowDelay, kColEffect, fx->GetDelayText());
        list.SetItemText(kRowBalance, kColEffect, fx->GetBalanceText());
        const QString levels[] = {fx->GetLevelAText(), fx->GetLevelBText(), fx->GetLevelCText(),
                                  fx->GetLevelDText(), fx->GetLevelEText()};
        // Effect levels A to E go to rows 178 to 182.
        for (int k = 0; k < 5; ++k)
            list.SetItemText(kRowLevelA + k, kColEffect, levels[k]);
        list.SetItemText(kRowValueA, kColEffect, fx->GetValueAText());
        list.SetItemText(kRowValueB, kColEffect, fx->GetValueBText());
        list.SetItemText(kRowTime, kColEffect, fx->GetTimeText());
        list.SetItemText(kRowDelayB, kColEffect, fx->GetDelayBText());
    }
    for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i) {
        CKTV_OutData* out = m_pData->GetOutData(i);
        if (!out)
            continue;
        const int col = kColOutput + i;
        PutBands(list, col, [out](int b) { return out->GetFilter(b); }, CKTV_OutData::kBands);
        PutXover(list, col, kRowHpf, out->GetHPF());
        PutXover(list, col, kRowLpf, out->GetLPF());
        list.SetItemText(kRowPol, col, out->GetPolarityText());
        list.SetItemText(kRowDelay, col, out->GetDelayText());
        list.SetItemText(kRowGain, col, out->GetGainText());
        list.SetItemText(kRowInL, col, out->GetInLText());
        list.SetItemText(kRowInR, col, out->GetInRText());
        list.SetItemText(kRowMute, col, out->GetOnText());
        list.SetItemText(kRowThreshold, col, out->GetThresholdText());
        list.SetItemText(kRowAttack, col, out->GetAttackText());
        // Releases are kept in milliseconds; the record's text names the old
        // attack multiples and is empty for every millisecond value.
        list.SetItemText(kRowRelease, col, QString::asprintf("%dms", out->GetLimitRelease()));
    }
}

bool CDataViewDlg::OnCommand(int id, int code, QWidget* control)
{
    if (id == IDC_REPORT_PRINT && code == BN_CLICKED) {
        OnPrint();
        return true;
    }
    if (id == IDC_REPORT_EXPORT && code == BN_CLICKED) {
        OnExportExcel();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

// Returns false with nothing to print; otherwise the print job's own result.
bool CDataViewDlg::OnPrint()
{
    if (!m_pList || m_pList->GetItemCount() == 0)
        return false;
    CListCtrlPrint job;
    job.pList = m_pList;
    job.csPageHead = QStringLiteral("This is the report of the file\r\nMultiline!\r\n");
    job.csPageFooter = QStringLiteral("Just a huar for the footers\r\neventually multiline too ..");
    job.csPage = QStringLiteral("Page %d of %d");
    return job.DoPrint();
}

void CDataViewDlg::OnExportExcel()
{
    // Only variants 1 and 2 export; any other variant ignores the button.
    if (g_nVariant == 1 || g_nVariant == 2)
        ExportListToExcel(*m_pList, QStringLiteral("LN300"));
}

QString CDataViewDlg::ChooseExportFile()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The default name is the local time as a 14-digit year-to-second stamp plus .xlsx, in a fixed
    // subfolder of g_szWorkDir.
    const QString name = now.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".xlsx");
    const QString folder = QDir(QString::fromLocal8Bit(g_szWorkDir)).filePath(QStringLiteral("MusicFile/LN300"));
    QString path = QDir(folder).filePath(name);
    CFileDialogST dlg(false, QStringLiteral("xlsx"), &path,
                      CFileDialogST::OFN_OVERWRITEPROMPT | CFileDialogST::OFN_PATHMUSTEXIST,
                      QStringLiteral("Excel(*.xlsx)|*.xlsx||"), this);
    dlg.SetTitle(Tr("Export", "导出"));
    if (dlg.DoModal() != IDOK)
        return QString();
    path = dlg.GetPathName();
    // A suffix is added only when the chosen name has none: "report" becomes "report.xlsx", while
    // "report.xls" is kept as typed.
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    return path;
}

bool CDataViewDlg::ExportListToExcel(CListCtrlCl& list, const QString& table)
{
    // An empty list or a cancelled file dialog returns false with no message; only a failed write
    // shows one.
    if (list.GetItemCount() == 0)
        return false;
    const QString path = ChooseExportFile();
    if (path.isEmpty())
        return false;
    QString error;
    if (WriteWorkbook(list, table, path, &error))
        return true;
    ModelMessageBox(Tr("Export Excel failed!\n%1", "导出Excel失败！\n%1").arg(error), 0, g_bChinese ? -2 : -3);
    return false;
}

bool CDataViewDlg::WriteWorkbook(CListCtrlCl& list, const QString& table, const QString& path, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo target(path);
    if (!target.dir().exists())
        return fail(QStringLiteral("no folder %1").arg(target.dir().path()));

    // A name of our own beside the target, so the rename stays on one disk.
    // Created 0666 less the umask, as any new file: the rename keeps the
    // mode, and the workbook is the user's document, not a private file.
    QString tmpPath;
    // Tries up to 100 random names of ".export-" plus 8 zero-padded hex digits; O_EXCL makes
    // creation fail on a name already taken, EEXIST retries, and any other error ends the export.
    for (int attempt = 0; attempt < 100 && tmpPath.isEmpty(); ++attempt) {
        const QString name = QStringLiteral(".export-%1.xlsx").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                   QLatin1Char('0'));
        const QString candidate = target.dir().filePath(name);
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            tmpPath = candidate;
        } else if (errno != EEXIST) {
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
    if (tmpPath.isEmpty())
        return fail(QStringLiteral("no free temporary name in %1").arg(target.dir().path()));
    const QByteArray tmpName = QFile::encodeName(tmpPath);
    lxw_workbook* book = workbook_new(tmpName.constData());
    if (!book) {
        // Every failure after the placeholder exists removes it, so no temporary file is left
        // behind.
        QFile::remove(tmpPath);
        return fail(QStringLiteral("cannot start the workbook"));
    }
    lxw_error status = LXW_NO_ERROR;
    lxw_worksheet* sheet = workbook_add_worksheet(book, table.toUtf8().constData());
    if (!sheet)
        status = LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED;
    // Empty cells are skipped, and after the first write error every later write is skipped; list
    // row r lands on sheet row r + 1 under the headings in row 0.
    auto put = [&](int row, int col, const QString& text) {
        if (status != LXW_NO_ERROR || text.isEmpty())
            return;
        status = worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), nullptr);
    };
    for (int c = 0; c < list.GetColumnCount(); ++c)
        put(0, c, list.GetHeading(c));
    for (int r = 0; r < list.GetItemCount(); ++r)
        for (int c = 0; c < list.GetColumnCount(); ++c)
            put(r + 1, c, list.GetItemText(r, c));
    // The workbook is always closed to free it; its result counts only when nothing failed
    // earlier, so the first error is the one reported.
    const lxw_error closed = workbook_close(book);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR) {
        QFile::remove(tmpPath);
        return fail(QString::fromUtf8(lxw_strerror(status)));
    }
    std::error_code ec;
    // The rename replaces an existing target, which the file dialog has already asked about; on
    // failure the temporary file is removed and the target is left untouched.
    std::filesystem::rename(tmpName.constData(), QFile::encodeName(path).constData(), ec);
    if (ec) {
        QFile::remove(tmpPath);
        return fail(QString::fromLocal8Bit(ec.message().c_str()));
    }
    return true;
}
