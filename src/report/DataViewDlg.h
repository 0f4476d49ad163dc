#pragma once
// The parameter report: one row per parameter, one column per channel
// (microphone, music inputs, effect, outputs), filled from the records when
// the dialog opens. Print sends the table to a printer or a PDF file; Export
// writes it to an Excel workbook.
#include <QString>
#include <QStringList>

#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"

class CKTV_Data;
class CListCtrlCl;

class CDataViewDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_DATA_VIEW;
    static constexpr int kRows = 187;
    static constexpr platform::COLORREF kBkColor = platform::RGB(247, 247, 255);
    static constexpr platform::COLORREF kTextColor = platform::RGB(0, 0, 255);

    explicit CDataViewDlg(QWidget* parent = nullptr);
    ~CDataViewDlg() override;

    void SetData(CKTV_Data* data) { m_pData = data; }
    CListCtrlCl* List() const { return m_pList; }

    // The row labels of the report in the current language.
    static QStringList RowLabels();

    void FillReport();
    bool OnPrint();
    void OnExportExcel();
    // Writes the list as a workbook with one sheet named table; false when
    // nothing was written (empty list, Cancel or a failed write, which is
    // reported).
    bool ExportListToExcel(CListCtrlCl& list, const QString& table);
    // Writes the workbook to a temporary file beside path and renames it into
    // place, so an old file is replaced only by a complete one.
    static bool WriteWorkbook(CListCtrlCl& list, const QString& table, const QString& path, QString* error);

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;

private:
    QString ChooseExportFile();

    CKTV_Data* m_pData = nullptr;
    CListCtrlCl* m_pList = nullptr;
};
