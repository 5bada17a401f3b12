/*
 * Builds the report page with its tool bar and runs the thermometry report in it. Each of the two
 * mode buttons sets the mode and loads its template; a loaded template goes straight into
 * refreshReport(), which the refresh button also calls. That step hands the thresholds, the times
 * and the data set of the mode to the report, then generates the view, at once for current data
 * and after the archive has been read for the other mode. Whatever is shown, be it pages, a wait
 * panel or an error, goes through replacePageArea(). The run counter ties a late archive answer to
 * the request that asked for it.
 */
#include "thermo/vistermoreportwdg.h"

#include "core/wemclock.h"
#include "reports/engine/report.h"
#include "reports/page/reportpageoutput.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

VisTermoReportWdg::VisTermoReportWdg(QWidget *parent)
    : QWidget(parent)
    , m_currentData(this)
    , m_storedData(this)
    , m_modeLabel(new QLabel)
    , m_dateEdit(new QDateEdit)
    , m_timeEdit(new QTimeEdit)
    , m_upper(new QSpinBox)
    , m_lower(new QSpinBox)
    , m_currentButton(new QPushButton(QStringLiteral("Текущие данные")))
    , m_archiveButton(new QPushButton(QStringLiteral("Архив")))
    , m_refreshButton(new QPushButton(QStringLiteral("Обновить")))
    , m_printButton(new QPushButton(QStringLiteral("Печать")))
    , m_pdfButton(new QPushButton(QStringLiteral("Экспорт")))
    , m_scrollArea(new QScrollArea)
{
    m_currentButton->setMinimumWidth(200);
    m_printButton->setMinimumWidth(200);

    const QDateTime now = WemClock::now();
    m_dateEdit->setDate(now.date());
    m_dateEdit->setFixedWidth(m_dateEdit->sizeHint().width());
    m_timeEdit->setTime(now.time());
    m_timeEdit->setFixedWidth(m_timeEdit->sizeHint().width());
    m_modeLabel->setTextFormat(Qt::PlainText);

    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(5);
    dateRow->addWidget(m_modeLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    dateRow->addWidget(m_dateEdit);
    dateRow->addWidget(m_timeEdit);
    dateRow->addStretch();

    m_upper->setRange(-50, 120);
    m_upper->setValue(35);
    m_lower->setRange(-50, 120);
    m_lower->setValue(-20);
    auto *thresholdRow = new QHBoxLayout;
    thresholdRow->setSpacing(5);
    thresholdRow->addWidget(new QLabel(QStringLiteral("Выделять если температура")));
    thresholdRow->addWidget(new QLabel(QStringLiteral("больше")));
    thresholdRow->addWidget(m_upper);
    thresholdRow->addWidget(new QLabel(QStringLiteral("или меньше")));
    thresholdRow->addWidget(m_lower);
    thresholdRow->addStretch();

    auto *toolFrame = new QFrame;
    QPalette grey = toolFrame->palette();
    grey.setColor(QPalette::All, QPalette::Window, QColor(Qt::lightGray));
    toolFrame->setPalette(grey);
    toolFrame->setAutoFillBackground(true);
    auto *grid = new QGridLayout(toolFrame);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setVerticalSpacing(3);
    grid->setHorizontalSpacing(10);
    grid->addWidget(m_currentButton, 0, 0);
    grid->addWidget(m_archiveButton, 1, 0);
    grid->addWidget(m_refreshButton, 2, 0);
    grid->addLayout(dateRow, 0, 1);
    grid->addLayout(thresholdRow, 1, 1);
    grid->addWidget(m_printButton, 0, 2);
    grid->addWidget(m_pdfButton, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(toolFrame);
    layout->addWidget(m_scrollArea, 1);

    // An empty widget from the outset, so pageArea() is not null before the first load.
    replacePageArea(new QWidget);

    connect(m_currentButton, &QPushButton::released, this, &VisTermoReportWdg::loadCurrentDataReport);
    connect(m_archiveButton, &QPushButton::released, this, &VisTermoReportWdg::loadArchivDataReport);
    connect(m_refreshButton, &QPushButton::released, this, &VisTermoReportWdg::refreshReport);
    connect(m_printButton, &QPushButton::released, this, &VisTermoReportWdg::printReport);
    connect(m_pdfButton, &QPushButton::released, this, &VisTermoReportWdg::exportToPdf);

    // Comes after the layouts are built; it fills the label and hides the date and time edits,
    // which only the archive mode shows.
    setMode(CurrentData);
}

VisTermoReportWdg::~VisTermoReportWdg()
{
    // The page widgets read the report's pages: they go before the report.
    delete m_scrollArea->takeWidget();
    // QPrinter is not a QObject, so no parent would delete it. It is null if nothing was ever
    // printed or exported.
    delete m_printer;
}

void VisTermoReportWdg::setArchiveAvailable(bool available)
{
    m_archiveButton->setEnabled(available);
}

// Changes only the flag and the controls that depend on it; the callers load the matching template
// themselves.
void VisTermoReportWdg::setMode(int mode)
{
    m_mode = mode;
    const bool archive = mode == ArchiveData;
    m_modeLabel->setText(archive ? QStringLiteral("Данные за ") : QStringLiteral("Текущие данные"));
    m_dateEdit->setVisible(archive);
    m_timeEdit->setVisible(archive);
}

void VisTermoReportWdg::loadCurrentDataReport()
{
    // Before the load, because refreshReport() picks the data set by m_mode once the template is
    // ready.
    setMode(CurrentData);
    loadTemplate(m_reportsFolder + QStringLiteral("/termo_cur.xml"));
}

void VisTermoReportWdg::loadArchivDataReport()
{
    setMode(ArchiveData);
    loadTemplate(m_reportsFolder + QStringLiteral("/termo_stored.xml"));
}

void VisTermoReportWdg::replacePageArea(QWidget *content)
{
    // The old pages' widgets go now: the next run destroys the pages they show.
    delete m_scrollArea->takeWidget();
    m_pageArea = content;
    m_scrollArea->setAlignment(Qt::AlignCenter);
    // The scroll area takes ownership of the content, so each call needs a new widget that nothing
    // else deletes.
    m_scrollArea->setWidget(content);
}

void VisTermoReportWdg::showError(const QString &title, const QString &details)
{
    replacePageArea(createReportErrorPanel(title, details));
}

void VisTermoReportWdg::setLoading(bool loading)
{
    m_loading = loading;
    m_printButton->setEnabled(!loading);
    m_pdfButton->setEnabled(!loading);
}

void VisTermoReportWdg::loadTemplate(const QString &path)
{
    // Outdates an archive read still under way, so its rows are not shown in the newly chosen
    // report.
    ++m_runs;
    // The outdated read returns without touching the loading state, so it is cleared here;
    // otherwise the print and export buttons would stay disabled.
    setLoading(false);
    replacePageArea(new QWidget);
    // One report serves both templates: it is created at the first load and reused by the later
    // ones.
    if (!m_report)
        m_report = new Report(this);
    // A template's own databases are reached off the GUI thread.
    loadReportTemplate(m_report, path, this, [this](bool ok, const QString &errorTitle, const QString &errorText) {
        if (ok)
            refreshReport();
        else
            showError(errorTitle, errorText);
    });
}

void VisTermoReportWdg::refreshReport()
{
    // Does nothing before the first load, or while the report is busy and not yet prepared. A
    // report that is busy but prepared does not stop the run.
    if (!m_report || (m_report->isBusy() && !m_report->isPrepared()))
        return;
    // The callback below keeps this number. If run 5 is reading and another refresh makes m_runs
    // 6, the answer to run 5 finds 5 != 6 and is dropped; only run 6 is shown.
    const quint64 run = ++m_runs;
    setLoading(false);
    replacePageArea(new QWidget);
    m_report->setParameterValue(QStringLiteral("TMax"), m_upper->value());
    m_report->setParameterValue(QStringLiteral("TMin"), m_lower->value());
    if (m_mode == CurrentData) {
        // Taken once, so that "Date" and "Time" describe the same moment even across midnight.
        const QDateTime now = WemClock::now();
        m_report->setParameterValue(QStringLiteral("Date"), now);
        m_report->setParameterValue(QStringLiteral("Time"), now.time());
        // Both modes register their data under the same name "DS", so this call decides which set
        // the report reads.
        m_report->setExtDataSource(QStringLiteral("DS"), &m_currentData);
    } else {
        const QTime time = m_timeEdit->time();
        // Seconds are dropped from the moment: 14:35:42 in the edit asks for the archive at
        // 14:35:00.
        m_storedData.setMoment(QDateTime(m_dateEdit->date(), QTime(time.hour(), time.minute())));
        m_report->setExtDataSource(QStringLiteral("DS"), &m_storedData);
        m_storedData.setReadBound(QStringLiteral("DS"), m_report->readBound(QStringLiteral("DS")));
        m_report->setParameterValue(QStringLiteral("DateFrom"), m_dateEdit->date());
        m_report->setParameterValue(QStringLiteral("TimeFrom"), time);
        // Replaces the empty page set above, so the wait panel is visible while the rows are read.
        replacePageArea(createReportWaitPanel(QStringLiteral("Чтение архива термометрии...")));
        // Must come before load(): were the callback to run at once, setting the flag afterwards
        // would leave the page loading for good.
        setLoading(true);
        m_storedData.load([this, run] {
            // A newer run or template load has already set the loading state and the page for
            // itself, so an old answer must change neither.
            if (run != m_runs)
                return;
            setLoading(false);
            showGeneratedReport();
        });
        return;
    }
    showGeneratedReport();
}

void VisTermoReportWdg::showGeneratedReport()
{
    // The view arrives through a callback and replaces the empty page or the wait panel.
    generateReportView(m_report, this, [this](QWidget *view) { replacePageArea(view); });
}

QPrinter *VisTermoReportWdg::printer()
{
    // Created on first use and kept, so printing and PDF export share one printer object.
    if (!m_printer)
        m_printer = new QPrinter(QPrinter::ScreenResolution);
    return m_printer;
}

void VisTermoReportWdg::printReport()
{
    // Does nothing without pages or while the archive is being read, which repeats in code what
    // the disabled button shows.
    if (m_report && m_report->pageCount() > 0 && !m_loading)
        printReportPages(this, m_report, printer());
}

void VisTermoReportWdg::exportToPdf()
{
    if (m_report && m_report->pageCount() > 0 && !m_loading)
        exportReportPdf(this, m_report, printer());
}
