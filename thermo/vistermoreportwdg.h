#pragma once

#include "thermo/vistermocurrentdataset.h"
#include "thermo/vistermostoreddata.h"

#include <QString>
#include <QWidget>

class QDateEdit;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimeEdit;
class Report;

// The thermometry report page: the current temperatures of the silos ("termo_cur.xml")
// or those archived at a chosen date and time ("termo_stored.xml"), with the two
// thresholds handed to the template as "TMax" and "TMin"; the pages one under another,
// printed or saved as PDF, or a red panel that says what went wrong. The archive is read
// off the GUI thread: meanwhile the page says so, and printing waits for the new pages.
class VisTermoReportWdg : public QWidget
{
    Q_OBJECT
public:
    enum Mode { CurrentData = 0, ArchiveData = 1 };

    explicit VisTermoReportWdg(QWidget *parent = nullptr);
    ~VisTermoReportWdg() override;

    VisTermoCurrentDataset *currentData() { return &m_currentData; }
    VisTermoStoredData *storedData() { return &m_storedData; }
    QString reportsFolder() const { return m_reportsFolder; }
    void setReportsFolder(const QString &folder) { m_reportsFolder = folder; }
    void setArchiveAvailable(bool available);
    int mode() const { return m_mode; }
    // The archive's rows are being read.
    bool isLoading() const { return m_loading; }

    // Null before the first load.
    Report *report() const { return m_report; }
    // The container of the pages or of the red panel.
    QWidget *pageArea() const { return m_pageArea; }
    QLabel *modeLabel() const { return m_modeLabel; }
    QDateEdit *dateEdit() const { return m_dateEdit; }
    QTimeEdit *timeEdit() const { return m_timeEdit; }
    QSpinBox *upperThreshold() const { return m_upper; }
    QSpinBox *lowerThreshold() const { return m_lower; }
    QPushButton *currentButton() const { return m_currentButton; }
    QPushButton *archiveButton() const { return m_archiveButton; }
    QPushButton *refreshButton() const { return m_refreshButton; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *pdfButton() const { return m_pdfButton; }

signals:
    void needReport(QString name);

private slots:
    void loadCurrentDataReport();
    void loadArchivDataReport();
    void refreshReport();
    void printReport();
    void exportToPdf();

private:
    void setMode(int mode);
    void loadTemplate(const QString &path);
    void replacePageArea(QWidget *content);
    void showError(const QString &title, const QString &details);
    void setLoading(bool loading);
    void showGeneratedReport();
    QPrinter *printer();

    VisTermoCurrentDataset m_currentData;
    VisTermoStoredData m_storedData;
    Report *m_report = nullptr;
    QPrinter *m_printer = nullptr;
    QString m_reportsFolder;
    int m_mode = CurrentData;
    bool m_loading = false;
    // Counts the runs asked for: an archive read answered after a newer run was asked
    // shows nothing.
    quint64 m_runs = 0;
    QLabel *m_modeLabel;
    QDateEdit *m_dateEdit;
    QTimeEdit *m_timeEdit;
    QSpinBox *m_upper;
    QSpinBox *m_lower;
    QPushButton *m_currentButton;
    QPushButton *m_archiveButton;
    QPushButton *m_refreshButton;
    QPushButton *m_printButton;
    QPushButton *m_pdfButton;
    QScrollArea *m_scrollArea;
    QWidget *m_pageArea = nullptr;
};
