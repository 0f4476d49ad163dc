/*
 * Checks the report dialog, which lists every channel's current parameters under row labels and
 * can export the list to a workbook or print it. An exported .xlsx is read back with a small zip
 * reader and an XML pass that resolves shared strings, so each cell can be compared with the
 * list's headings and items. Printing runs the list print job on TextDevice, a paint device that
 * only records the texts drawn on each page, and the real job is also pointed at a PDF through the
 * printer-chooser hook. SetUp builds fresh model data and routes model message boxes to
 * RecordMessage, and TearDown removes every test hook.
 */
#include "report/DataViewDlg.h"

#include <sys/stat.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "model/DataDefine.h"
#include "model/Effect_Data.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/Music_InData.h"
#include "report/ListCtrlCl.h"
#include "report/ListCtrlPrint.h"
#include "support/GuiTestHooks.h"
#include "widgets/FileDialogST.h"

namespace {

// --- Reading a workbook back: an .xlsx is a zip of XML parts.

uint32_t Le32(const QByteArray& b, qsizetype at)
{
    // Little-endian, as zip fields are stored. The top byte is widened to uint32_t before the
    // 24-bit shift so a value of 128 or more does not overflow int. Bytes 01 02 03 04 give
    // 0x04030201.
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(const QByteArray& b, qsizetype at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// The zip's entries by name, inflated, found through the central directory.
std::map<QString, QByteArray> ReadZip(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray zip = f.readAll();
    // Looks for the zip end-of-central-directory signature from the back of the file, since that
    // record sits at the end. A file without it yields an empty map.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return {};
    std::map<QString, QByteArray> out;
    // In that record, offset 10 holds the total entry count and offset 16 the central directory's
    // start.
    const int entries = Le16(zip, end + 10);
    qsizetype at = Le32(zip, end + 16);
    for (int e = 0; e < entries; ++e) {
        // Central directory header fields: method at 10, compressed and uncompressed sizes at 20
        // and 24, and name, extra and comment lengths at 28, 30 and 32.
        const int method = Le16(zip, at + 10);
        const uint32_t packed = Le32(zip, at + 20), size = Le32(zip, at + 24);
        const int nameLen = Le16(zip, at + 28), extraLen = Le16(zip, at + 30), commentLen = Le16(zip, at + 32);
        const qsizetype local = Le32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        // Data follows the local header's 30 fixed bytes and that header's own name and extra
        // fields. Their lengths are read from the local header, because they may differ from the
        // central ones.
        const qsizetype data = local + 30 + Le16(zip, local + 26) + Le16(zip, local + 28);
        QByteArray content(size, '\0');
        // Method 0 means the entry is stored uncompressed.
        if (method == 0) {
            content = zip.mid(data, packed);
        } else {
            z_stream zs{};
            // Negative window bits make zlib read a raw deflate stream with no zlib header, which
            // is how zip stores entries.
            inflateInit2(&zs, -MAX_WBITS);
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
            zs.avail_in = packed;
            zs.next_out = reinterpret_cast<Bytef*>(content.data());
            zs.avail_out = size;
            // The output buffer already has the uncompressed size, so a single Z_FINISH call
            // inflates the whole entry.
            inflate(&zs, Z_FINISH);
            inflateEnd(&zs);
        }
        out[name] = content;
        // Skips the 46 fixed bytes and the three variable fields to reach the next central header.
        at += 46 + nameLen + extraLen + commentLen;
    }
    return out;
}

// The cells of the first sheet by (row, column), strings resolved.
std::map<std::pair<int, int>, QString> ReadCells(const QString& path)
{
    auto parts = ReadZip(path);
    QStringList shared;
    // A missing part reads as an empty array through operator[], so the XML loops find nothing and
    // the result is empty.
    QXmlStreamReader ss(parts["xl/sharedStrings.xml"]);
    QString current;
    while (!ss.atEnd()) {
        ss.readNext();
        // One si element may hold several t runs, which are joined into one shared string.
        if (ss.isStartElement() && ss.name() == u"si")
            current.clear();
        else if (ss.isStartElement() && ss.name() == u"t")
            current += ss.readElementText();
        else if (ss.isEndElement() && ss.name() == u"si")
            shared << current;
    }
    std::map<std::pair<int, int>, QString> cells;
    QXmlStreamReader sheet(parts["xl/worksheets/sheet1.xml"]);
    QString ref, type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == u"c") {
            // Each c element sets the reference and type that its following v element uses.
            ref = sheet.attributes().value("r").toString();
            type = sheet.attributes().value("t").toString();
        } else if (sheet.isStartElement() && sheet.name() == u"v") {
            const QString v = sheet.readElementText();
            static const QRegularExpression cellRef("^([A-Z]+)([0-9]+)$");
            const auto m = cellRef.match(ref);
            int col = 0;
            // Column letters count in base 26 from 1: "AB" gives 1*26+2 = 28, which is stored as
            // index 27. Row numbers are 1-based and are stored minus 1.
            for (QChar c : m.captured(1))
                col = col * 26 + (c.unicode() - 'A' + 1);
            // Type "s" means the value is an index into the shared strings. Any other type keeps
            // the text as it stands.
            cells[{m.captured(2).toInt() - 1, col - 1}] = type == "s" ? shared.value(v.toInt()) : v;
        }
    }
    return cells;
}

// --- Printing: a paint device that keeps the texts drawn on each page.

class TextEngine : public QPaintEngine {
public:
    // Declaring every feature lets QPainter pass text straight to drawTextItem instead of
    // emulating it.
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    // Adds each drawn text to the current page, which is the last one.
    void drawTextItem(const QPointF&, const QTextItem& item) override { pages.back() << item.text(); }
    Type type() const override { return QPaintEngine::User; }
    // Starts with one page. The print callback in the tests adds another each time the job begins
    // a new page.
    std::vector<QStringList> pages{QStringList()};
};

class TextDevice : public QPaintDevice {
public:
    // paintEngine is const, so the engine is mutable in order to hand out a non-const pointer.
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable TextEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        // 210 mm / 25.4 × 300 ≈ 2480 and 297 mm ≈ 3508 pixels.
        case PdmWidth: return 2480; // A4 at 300 dpi
        case PdmHeight: return 3508;
        case PdmWidthMM: return 210;
        case PdmHeightMM: return 297;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 300;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

// Counts the model message boxes during a test. SetUp zeroes the count and installs RecordMessage.
int CountLabelMessages = 0;
QString LastMessage;
int RecordMessage(const QString& text, unsigned, int)
{
    ++CountLabelMessages;
    LastMessage = text;
    // Answers OK so that code waiting on the box carries on.
    return platform::IDOK;
}

class ReportDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        ASSERT_TRUE(dir.isValid());
        InitData();
        g_bChinese = 0;
        // Eight outputs give eight CH columns. One test lowers this to 6.
        g_nOutChannels = 8;
        g_nVariant = 1;
        // Fresh model data for each test, so values set by one test are not seen by the next.
        data = std::make_unique<CKTV_Data>();
        CountLabelMessages = 0;
        SetModelMessageBox(&RecordMessage);
    }
    void TearDown() override
    {
        SetModelMessageBox(nullptr);
        CPrinterJob::SetPrinterChooserForTesting({});
        CFileDialogST::SetChooserForTesting({});
        g_bChinese = 0;
    }

    // Opens the report and runs check while it is shown.
    void WithReport(const std::function<void(CDataViewDlg&)>& check)
    {
        CDataViewDlg dlg;
        // The data must be set before DoModal so the list is filled when the dialog opens.
        dlg.SetData(data.get());
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog&) {
            check(dlg);
            return platform::IDCANCEL;
        });
        dlg.DoModal();
        // Confirms the dialog was shown exactly once, so check really ran.
        EXPECT_EQ(script.Shown(), 1);
    }
    static int Column(CListCtrlCl& list, const QString& heading)
    {
        for (int c = 0; c < list.GetColumnCount(); ++c)
            if (list.GetHeading(c) == heading)
                return c;
        // Returns -1 when no heading matches, as the CH7 check relies on.
        return -1;
    }
    static int Row(CListCtrlCl& list, const QString& label)
    {
        for (int r = 0; r < list.GetItemCount(); ++r)
            if (list.GetItemText(r, 0) == label)
                return r;
        // Matches on the first column, the row label. Returns -1 when absent.
        return -1;
    }
    // Hidden files are listed too, so a leftover temporary dotfile would show up.
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
    std::unique_ptr<CKTV_Data> data;
};

TEST_F(ReportDialogTest, ListHoldsTheCurrentValuesOfEveryChannelUnderTheirLabels)
{
    // Outputs and channels are 0-based here, so output 2 appears under CH3, output 7 under CH8,
    // and music 3 under AUX1.
    data->GetOutData(2)->SetLimitRelease(1234);
    data->GetOutData(7)->SetLimitAttack(30);
    data->GetMusicData(3)->SetNoiseGate(40);
    for (int chinese : {0, 1}) {
        g_bChinese = chinese;
        WithReport([&](CDataViewDlg& dlg) {
            CListCtrlCl& list = *dlg.List();
            // 17 columns in all, the last eight being CH1 to CH8 because g_nOutChannels is 8.
            ASSERT_EQ(list.GetColumnCount(), 1 + 1 + 6 + 1 + 8);
            ASSERT_EQ(list.GetItemCount(), CDataViewDlg::kRows);
            const int release = Row(list, chinese ? "释放时间" : "Release");
            const int attack = Row(list, chinese ? "响应时间" : "Attach");
            ASSERT_GE(release, 0);
                        // A release of 1234 is shown as "1234ms".
                        EXPECT_EQ(list.GetItemText(release, Column(list, "CH3")), "1234ms");
            EXPECT_EQ(list.GetItemText(attack, Column(list, "CH8")), data->GetOutData(7)->GetAttackText());
            EXPECT_EQ(list.GetItemText(Row(list, chinese ? "噪声门" : "NoiseGate"), Column(list, "AUX1")),
                      data->GetMusicData(3)->GetNoiseGateText());
            // Every value sits on a labelled row.
            for (int r = 0; r < list.GetItemCount(); ++r) {
                // A value in any column other than the label column makes the row a value row,
                // which then needs a label.
                bool hasValue = false;
                for (int c = 1; c < list.GetColumnCount(); ++c)
                    hasValue |= !list.GetItemText(r, c).isEmpty();
                if (hasValue) {
                    EXPECT_FALSE(list.GetItemText(r, 0).isEmpty()) << "row " << r << " chinese " << chinese;
                }
            }
        });
    }
}

TEST_F(ReportDialogTest, EffectColumnHoldsItsThreeBandsAndItsCrossoversOnTheirOwnRows)
{
    CEffect_Data* fx = data->GetEffectData();
    fx->GetHPF()->SetFreq(120, false);
    fx->GetLPF()->SetFreq(9000, false);
    WithReport([&](CDataViewDlg& dlg) {
        CListCtrlCl& list = *dlg.List();
        // The effect data has its own column, with kBands bands shown on the EQ rows.
        const int col = Column(list, "Effect");
        ASSERT_GE(col, 0);
        for (int band = 0; band < CEffect_Data::kBands; ++band) {
            EXPECT_EQ(list.GetItemText(Row(list, QStringLiteral("EQ%1 Freq").arg(band + 1)), col),
                      fx->GetFilter(band)->GetFreqText());
        }
        // No band rows past the effect's three.
        for (int r = Row(list, "EQ4 Type"); r < Row(list, "HPF_Type"); ++r)
            EXPECT_EQ(list.GetItemText(r, col), QString()) << list.GetItemText(r, 0).toStdString();
        EXPECT_EQ(list.GetItemText(Row(list, "HPF_Freq"), col), fx->GetHPF()->GetFreqText());
        EXPECT_EQ(list.GetItemText(Row(list, "LPF_Freq"), col), fx->GetLPF()->GetFreqText());
    });
}

TEST_F(ReportDialogTest, SixOutputDeviceReportsSixOutputColumns)
{
    // With six outputs, CH6 is the last column and CH7 is absent.
    g_nOutChannels = 6;
    WithReport([&](CDataViewDlg& dlg) {
        EXPECT_EQ(Column(*dlg.List(), "CH6"), dlg.List()->GetColumnCount() - 1);
        EXPECT_EQ(Column(*dlg.List(), "CH7"), -1);
    });
}

TEST_F(ReportDialogTest, ExportWritesAWorkbookThatReadsBackExactly)
{
    g_bChinese = 1;
    const QString path = dir.filePath("report.xlsx");
    // A file already exists at the target path, and the export must replace it.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older export");
    old.close();
    WithReport([&](CDataViewDlg& dlg) {
        CListCtrlCl& list = *dlg.List();
        // Cell texts with quotes and punctuation must reach the workbook exactly as in the list.
        list.SetItemText(3, 1, "it's 'quoted'");
        list.SetItemText(4, 2, "x'); DROP TABLE LN300; --");
        QString offered;
        // The chooser hook checks the request and answers with the target path, so no file dialog
        // opens.
        CFileDialogST::SetChooserForTesting([&](const CFileDialogST::Request& request) {
            offered = request.initialPath;
            EXPECT_EQ(request.kind, CFileDialogST::Request::Save);
            EXPECT_TRUE(request.overwritePrompt);
            return CFileDialogST::Answer{true, {path}};
        });
        QTest::mouseClick(dlg.GetDlgItem(IDC_REPORT_EXPORT), Qt::LeftButton);
        EXPECT_TRUE(offered.endsWith(".xlsx"));
        // The offered starting path is an .xlsx file inside the MusicFile folder.
        EXPECT_TRUE(offered.contains("MusicFile/LN300/"));

        const auto cells = ReadCells(path);
        ASSERT_FALSE(cells.empty());
        // Sheet row 0 holds the headings, and list row r is sheet row r + 1.
        for (int c = 0; c < list.GetColumnCount(); ++c)
            EXPECT_EQ(cells.count({0, c}) ? cells.at({0, c}) : QString(), list.GetHeading(c));
        for (int r = 0; r < list.GetItemCount(); ++r)
            for (int c = 0; c < list.GetColumnCount(); ++c) {
                const auto it = cells.find({r + 1, c});
                EXPECT_EQ(it == cells.end() ? QString() : it->second, list.GetItemText(r, c)) << r << "," << c;
            }
        // List cell (3, 1) appears at sheet (4, 1), since the sheet adds the heading row.
        EXPECT_EQ(cells.at({4, 1}), "it's 'quoted'");
        EXPECT_EQ(cells.at({1, 0}), "均衡1类型");
    });
    // Only the export remains in the folder, with no temporary file left behind.
    EXPECT_EQ(Files(), QStringList{"report.xlsx"}); // the temporary file is gone
    EXPECT_EQ(CountLabelMessages, 0);
}

TEST_F(ReportDialogTest, ExportedWorkbookHasTheModeOfANewFileAndTheDialogTitleOfTheLanguage)
{
    struct Case {
        int chinese;
        mode_t mask;
        const char* title;
    } cases[] = {{0, 022, "Export"}, {1, 027, "导出"}};
    for (const Case& c : cases) {
        g_bChinese = c.chinese;
        // The new file's permissions follow the umask: 0666 with 022 masked gives 0644, and with
        // 027 masked gives 0640. The old mask is restored after the run.
        const mode_t old = ::umask(c.mask);
        const QString path = dir.filePath(QStringLiteral("mode%1.xlsx").arg(c.chinese));
        QString title;
        WithReport([&](CDataViewDlg& dlg) {
            CFileDialogST::SetChooserForTesting([&](const CFileDialogST::Request& request) {
                // The save dialog's title follows the language.
                title = request.title;
                return CFileDialogST::Answer{true, {path}};
            });
            QTest::mouseClick(dlg.GetDlgItem(IDC_REPORT_EXPORT), Qt::LeftButton);
        });
        ::umask(old);
        EXPECT_EQ(title, QString::fromUtf8(c.title));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << c.title;
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~c.mask) << c.title;
    }
}

TEST_F(ReportDialogTest, CancelWritesNothingAndAFailedWriteKeepsTheOldFile)
{
    const QString path = dir.filePath("keep.xlsx");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old workbook");
    old.close();
    WithReport([&](CDataViewDlg& dlg) {
        // An empty Answer means the user cancelled. The export returns false and shows no message.
        CFileDialogST::SetChooserForTesting([](const CFileDialogST::Request&) { return CFileDialogST::Answer{}; });
        EXPECT_FALSE(dlg.ExportListToExcel(*dlg.List(), "LN300"));
        EXPECT_EQ(CountLabelMessages, 0);

        // A cell longer than a workbook cell may hold makes the write fail.
        dlg.List()->SetItemText(10, 3, QString(40000, 'x'));
        CFileDialogST::SetChooserForTesting(
            [&](const CFileDialogST::Request&) { return CFileDialogST::Answer{true, {path}}; });
        EXPECT_FALSE(dlg.ExportListToExcel(*dlg.List(), "LN300"));
        // A failed write shows exactly one message, which starts with "Export Excel failed!".
        EXPECT_EQ(CountLabelMessages, 1);
        EXPECT_TRUE(LastMessage.startsWith("Export Excel failed!"));
    });
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("the old workbook"));
    EXPECT_EQ(Files(), QStringList{"keep.xlsx"});
}

TEST_F(ReportDialogTest, PrintToPdfPagesTheLongListWithHeaderAndFooterOnEveryPage)
{
    const QString pdf = dir.filePath("report.pdf");
    int dialogs = 0;
    // The printer chooser is replaced: it sends the real job to a PDF in A4 instead of showing a
    // dialog.
    CPrinterJob::SetPrinterChooserForTesting([&](QPrinter& printer, CPrintInfo&) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return true;
    });
    WithReport([&](CDataViewDlg& dlg) {
        CListCtrlCl& list = *dlg.List();
        ASSERT_TRUE(dlg.OnPrint());
        EXPECT_EQ(dialogs, 1);

        // The same job on a device that keeps the texts of each page.
        CListCtrlPrint job;
        job.pList = &list;
        job.csPageHead = "This is the report of the file\r\nMultiline!\r\n";
        job.csPageFooter = "Just a huar for the footers\r\neventually multiline too ..";
        job.csPage = "Page %d of %d";
        ASSERT_TRUE(job.ReadColumns());
        TextDevice device;
        CPrintInfo info;
        // The callback runs each time the job begins another page, and here it opens a new text
        // page.
        ASSERT_TRUE(job.PrintTo(device, info, [&] {
            device.engine.pages.emplace_back();
            return true;
        }));
        const int pages = info.GetMaxPage();
        const int perPage = job.GetRowsPerPage();
        // Pages are rows divided by rows per page, rounded up. For example, 41 rows at 40 per page
        // gives (41 + 39) / 40 = 2.
        EXPECT_EQ(pages, (list.GetItemCount() + perPage - 1) / perPage);
        EXPECT_GT(pages, 1);
        ASSERT_EQ(int(device.engine.pages.size()), pages);

        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Counts "/Type /Page" followed by a newline, CR, slash or space, so "/Type /Pages" is not
        // counted and each page object counts once.
        EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page/")
                      + bytes.count("/Type /Page "),
                  pages);

        for (int p = 0; p < pages; ++p) {
            const QString all = device.engine.pages[p].join('\n');
            EXPECT_TRUE(all.contains(QString("Page %1 of %2").arg(p + 1).arg(pages))) << p;
            EXPECT_TRUE(all.contains("This is the report of the file")) << p;
            EXPECT_TRUE(all.contains("Just a huar for the footers")) << p;
            // The header, the footer, the page number and the "Args" heading must appear on every
            // page.
            EXPECT_TRUE(all.contains("Args")) << p;
            // Each page starts with its own first row.
            EXPECT_TRUE(device.engine.pages[p].contains(list.GetItemText(p * perPage, 0))) << p;
        }
        // "Delay B" is expected on the final page.
        EXPECT_TRUE(device.engine.pages.back().contains("Delay B"));
    });
}

TEST_F(ReportDialogTest, ListOfExactlyOnePagePrintsOnePageAndAnEmptyListNothing)
{
    int dialogs = 0;
    CPrinterJob::SetPrinterChooserForTesting([&](QPrinter&, CPrintInfo&) {
        ++dialogs;
        return false;
    });
    CListCtrlCl list;
    list.InsertColumn(0, "Args", CListCtrlCl::LVCFMT_CENTER, 110);
    CListCtrlPrint job;
    job.pList = &list;
    CPrintInfo none;
    // With no rows, preparing fails before the chooser is asked, so no print dialog appears.
    EXPECT_FALSE(job.OnPreparePrinting(none));
    EXPECT_EQ(dialogs, 0); // no rows: no print dialog

    TextDevice device;
    list.InsertItem(0, "probe");
    ASSERT_TRUE(job.ReadColumns());
    CPrintInfo first;
    // A one-row print that only gives GetRowsPerPage its value for this device.
    job.PrintTo(device, first, [] { return true; });
    const int perPage = job.GetRowsPerPage();
    // Fills the list to exactly one page's worth of rows.
    for (int i = 1; i < perPage; ++i)
        list.InsertItem(i, QString("row %1").arg(i));
    ASSERT_TRUE(job.ReadColumns());
    CPrintInfo full;
    int newPages = 0;
    job.PrintTo(device, full, [&] { ++newPages; return true; });
    EXPECT_EQ(full.GetMaxPage(), 1);
    // The callback runs only when another page is begun, so a list that exactly fills one page
    // never triggers it.
    EXPECT_EQ(newPages, 0);
}

} // namespace
