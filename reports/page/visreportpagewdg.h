#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QPrinter;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class Report;

// The report page's widget: a tree of report titles on the left; on the right a grey row
// with one editor per report parameter and the buttons that generate again, print and
// save as PDF, and under it the generated pages one under another, or a red panel that
// says what went wrong.
//
// A report's databases are reached off the GUI thread: while a report loads or its data
// is read, the page says so and stays usable. Choosing a report or generating again then
// replaces the run that is out; print and PDF wait for its pages.
class VisReportPageWdg : public QWidget
{
    Q_OBJECT
public:
    // A parameter's editor may be given a width from 1 to the smallest station screen's;
    // another width in the template's options is not taken.
    static constexpr int maxParameterEditorWidth = 1280;

    explicit VisReportPageWdg(QWidget *parent = nullptr);
    ~VisReportPageWdg() override;

    void clearReports();
    // "title=path": the title's "/"-separated parts make one new branch of the tree, whose
    // last item loads the template at path.
    void addReport(const QString &entry);
    // A report whose template may not be opened: choosing it shows the reason.
    void addRefusedReport(const QString &title, const QString &reason);
    // Loads the template, shows the parameters' editors once it is prepared, and
    // generates it.
    void loadReport(const QString &path);
    void showError(const QString &title, const QString &details);
    // A report loads or its data is read.
    bool isBusy() const;

    QTreeWidget *reportTree() const { return m_tree; }
    Report *report() const { return m_report; }
    // The container of the pages or of the red panel.
    QWidget *pageArea() const { return m_pageArea; }
    QWidget *parameterRow() const { return m_parameterRow; }
    QPushButton *refreshButton() const { return m_refreshButton; }
    QPushButton *printButton() const { return m_printButton; }
    QPushButton *pdfButton() const { return m_pdfButton; }
    // The template path of a tree item; empty for an inner item.
    QString reportPath(QTreeWidgetItem *item) const { return m_paths.value(item); }

    // Paints the generated pages on the printer, at their true size on paper, each on a
    // sheet of the template's paper size and orientation; only the pages of the
    // printer's page range when it has one. False when the printer cannot be opened.
    bool paintPages(QPrinter *printer);

public slots:
    void changeReport();
    void refreshReport();
    void printReport();
    void exportToPdf();

private:
    QTreeWidgetItem *addBranch(const QString &title);
    void replacePageArea(QWidget *content);
    void showBusy(const QString &text);
    void updateOutputButtons();
    void buildParameterEditors();
    QPrinter *printer();

    QTreeWidget *m_tree;
    QHash<QTreeWidgetItem *, QString> m_paths;
    QHash<QTreeWidgetItem *, QString> m_refusals;
    Report *m_report = nullptr;
    QPrinter *m_printer = nullptr;
    QWidget *m_parameterRow;
    QHBoxLayout *m_parameterLayout;
    QPushButton *m_refreshButton;
    QPushButton *m_printButton;
    QPushButton *m_pdfButton;
    QScrollArea *m_scrollArea;
    QWidget *m_pageArea = nullptr;
};
