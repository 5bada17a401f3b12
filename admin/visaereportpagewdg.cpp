/*
 * Edits the reports folder of one VisReportPage and can put a starting "reports.ini" into it. The
 * typed text goes to the report page, which stores it and answers with the folder it really reads.
 * createIniFile() therefore saves first and asks for the folder afterwards. Failures go through
 * tell() to both the log and a message box.
 */
#include "admin/visaereportpagewdg.h"

#include "core/classlogger.h"
#include "core/settingsfile.h"
#include "core/wemmodal.h"
#include "reports/page/visreportpage.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

VisAEReportPageWdg::VisAEReportPageWdg(QWidget *parent)
    : QFrame(parent)
    , m_folder(new QLineEdit(this))
{
    setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    auto *label = new QLabel(QStringLiteral("Путь до каталога отчётов"), this);
    layout->addWidget(label, 0, 0, Qt::AlignRight);
    layout->addWidget(m_folder, 0, 1);
    // The empty row 2 takes the spare height, which keeps the buttons of row 3 at the bottom.
    layout->setRowStretch(2, 1);
    auto *create = new QPushButton(QStringLiteral("Создать ini-файл"), this);
    auto *save = new QPushButton(QStringLiteral("Сохранить настройки"), this);
    layout->addWidget(create, 3, 0, Qt::AlignLeft);
    layout->addWidget(save, 3, 1, Qt::AlignRight);
    connect(create, &QPushButton::clicked, this, &VisAEReportPageWdg::createIniFile);
    connect(save, &QPushButton::clicked, this, &VisAEReportPageWdg::saveRPSettings);
}

QString VisAEReportPageWdg::exampleReport()
{
    return QStringLiteral("examlereport.xml");
}

void VisAEReportPageWdg::setReportPage(VisReportPage *page)
{
    m_page = page;
    // With null the edit keeps its text, and both buttons then do nothing.
    if (page)
        m_folder->setText(page->reportsPath());
}

void VisAEReportPageWdg::saveRPSettings()
{
    saveSettings();
}

bool VisAEReportPageWdg::saveSettings()
{
    if (!m_page)
        return false;
    // The report page takes the new folder before it is stored, so it keeps that folder even when
    // storing fails.
    m_page->setReportsPath(m_folder->text());
    if (m_page->saveReportsPath())
        return true;
    tell(QStringLiteral("Папка отчётов не сохранена в настройках проекта."));
    return false;
}

void VisAEReportPageWdg::createIniFile()
{
    if (!m_page)
        return;
    // The result is not needed: the report page has the typed path by now, so the file can be made
    // even if the path was not stored.
    saveSettings();
    // The folder the report page reads its list from, whatever form the path has.
    const QString folder = m_page->reportsFolder();
    // Missing parent folders are made too, and a folder that already exists counts as success.
    if (!QDir().mkpath(folder)) {
        tell(QStringLiteral("Папка отчётов %1 не создана.").arg(folder));
        return;
    }
    const QString fileName = QDir(folder).filePath(QStringLiteral("reports.ini"));
    const std::unique_ptr<QSettings> ini = settingsfile::open(fileName, WEM_SENDER);
    if (ini) {
        // Set before the values are written, because QSettings otherwise escapes characters
        // outside its default encoding.
        ini->setIniCodec("UTF-8");
        ini->beginGroup(QStringLiteral("reports"));
        ini->setValue(QStringLiteral("Report_Name"), exampleReport());
        ini->endGroup();
        // Forces the write now, so that status() below can report its failure.
        ini->sync();
    }
    // Covers both a file that could not be opened and one that could not be written.
    if (!ini || ini->status() != QSettings::NoError) {
        tell(QStringLiteral("Файл %1 не записан.").arg(fileName));
        return;
    }
    // Reached only after a successful write, so the report page reads its list again with the new
    // file in place.
    m_page->refreshReportPageWidget();
}

void VisAEReportPageWdg::tell(const QString &text)
{
    logWarning(text, WEM_SENDER);
    WemModal::messageBox(this, QMessageBox::Warning, QStringLiteral("Папка отчётов"), text);
}
