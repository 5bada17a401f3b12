// The report page settings: the folder set on the linked report page and stored in the
// project settings, and a starting "reports.ini" written into the folder the report page
// reads, whatever form its path has.

#include "tests/admin/adminpanelcheck.h"
#include "tests/support/modalscript.h"
#include "tests/support/wemtest.h"

#include "admin/visadminsettingseditor.h"
#include "admin/visaereportpage.h"
#include "admin/visaereportpagewdg.h"
#include "app/visualproject.h"
#include "app/wemproject.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/wemsettings.h"
#include "reports/page/visreportpage.h"
#include "reports/page/visreportpagewdg.h"
#include "visual/viseditorsgroup.h"

#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>

#include <memory>

namespace {

// A running project in a folder of its own with a report page and the settings panel
// linked to it.
struct ReportSite
{
    QTemporaryDir folder{QDir(wemtest::workDir()).filePath("siteXXXXXX")};
    ProcessController controller;
    WemProject project;
    VisualProject *screens = new VisualProject;
    VisReportPage *reports = new VisReportPage;
    VisAEReportPage *panel = new VisAEReportPage;

    explicit ReportSite(bool linked = true)
    {
        controller.setUp(folder.filePath("plant.project.ini"), folder.filePath("wemadmin.ini"), nullptr);
        project.setObjectName("Plant");
        project.setFileName(folder.filePath("plant.vpr"));
        project.addChild(screens);
        screens->setObjectName("Screens");
        reports->setObjectName("Reports");
        screens->addChild(reports);
        auto *editors = new VisEditorsGroup;
        screens->addChild(editors);
        auto *admin = new VisAdminSettingsEditor;
        editors->addChild(admin);
        admin->addChild(panel);
        if (linked)
            panel->setReportPage(WemLink(reports));
        screens->start(&controller);
    }
    ~ReportSite() { screens->workStop(); }

    QVariant stored()
    {
        WemSettings reread;
        reread.setFileName(folder.filePath("plant.project.ini"));
        return reread.value(reports->fullName(), QStringLiteral("ReportsPath"), QVariant());
    }
    int listed() { return reports->pageWidget()->reportTree()->topLevelItemCount(); }
};

QLineEdit *folderEdit(QWidget *page)
{
    return qobject_cast<VisAEReportPageWdg *>(page)->folderEdit();
}

const QString saveText = QStringLiteral("Сохранить настройки");
const QString createText = QStringLiteral("Создать ini-файл");

} // namespace

class TstVisAEReportPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerComponentClasses(); }

    void panelIsMadeByNameAndItsPageFits() { QCOMPARE(adminPanelFault("VisAEReportPage"), QString()); }

    void settingTheLinkIsAlwaysAnnounced()
    {
        VisAEReportPage panel;
        QSignalSpy changed(&panel, &VisAEReportPage::reportPageChanged);
        panel.setReportPage(WemLink());
        panel.setReportPage(WemLink());
        QCOMPARE(changed.count(), 2);
    }

    // The folder goes to the report page, which lists its reports, and into the project
    // settings under the page's name.
    void theFolderIsSavedAndThePageListsIt()
    {
        ReportSite site;
        site.reports->setReportsPath(QString());
        std::unique_ptr<QWidget> page(site.panel->createWidget());
        QCOMPARE(folderEdit(page.get())->text(), QString());
        const QString other = site.folder.filePath("Отчёты смены");
        QVERIFY(QDir().mkpath(other));
        {
            QSettings ini(other + "/reports.ini", QSettings::IniFormat);
            ini.setIniCodec("UTF-8");
            ini.setValue("reports/Приход", "arrivals.xml");
        }
        QCOMPARE(site.listed(), 0);
        folderEdit(page.get())->setText(other);
        clickButton(page.get(), saveText);
        QCOMPARE(site.reports->reportsPath(), other);
        QCOMPARE(site.stored().toString(), other);
        QCOMPARE(site.listed(), 1);
        QCOMPARE(site.reports->pageWidget()->reportTree()->topLevelItem(0)->text(0), QStringLiteral("Приход"));
        // A new page shows the folder as set.
        std::unique_ptr<QWidget> again(site.panel->createWidget());
        QCOMPARE(folderEdit(again.get())->text(), other);
    }

    // "Создать ini-файл" writes into the folder the report page reads, made when missing:
    // beside the project for an empty path, the path itself when it is absolute, and the
    // path from the working folder when it is relative. Twice leaves one entry, and a key
    // already there stays.
    void theStartingFileGoesWhereThePageReads_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expectedFolder");
        QTest::newRow("empty") << "" << "<project>/reports";
        QTest::newRow("blanks") << "   " << "<project>/reports";
        QTest::newRow("absolute") << "<project>/elsewhere/отчёты" << "<project>/elsewhere/отчёты";
        QTest::newRow("relative") << "relative/отчёты" << "<work>/relative/отчёты";
    }

    void theStartingFileGoesWhereThePageReads()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expectedFolder);
        ReportSite site;
        typed.replace("<project>", site.folder.path());
        expectedFolder.replace("<project>", site.folder.path()).replace("<work>", QDir::currentPath());
        std::unique_ptr<QWidget> page(site.panel->createWidget());
        folderEdit(page.get())->setText(typed);
        QVERIFY(!QFile::exists(expectedFolder));
        clickButton(page.get(), createText);
        QCOMPARE(QFileInfo(site.reports->reportsFolder()).absoluteFilePath(), expectedFolder);
        {
            QSettings ini(expectedFolder + "/reports.ini", QSettings::IniFormat);
            ini.setIniCodec("UTF-8");
            ini.setValue("reports/Своя", "own.xml");
        }
        clickButton(page.get(), createText);
        QSettings ini(expectedFolder + "/reports.ini", QSettings::IniFormat);
        ini.setIniCodec("UTF-8");
        ini.beginGroup("reports");
        QStringList keys = ini.childKeys();
        keys.sort();
        QCOMPARE(keys, QStringList({"Report_Name", "Своя"}));
        QCOMPARE(ini.value("Report_Name").toString(), QStringLiteral("examlereport.xml"));
        QCOMPARE(site.stored().toString(), typed);
        // The page reads the file just written.
        QCOMPARE(site.listed(), 2);
        QDir(QDir::currentPath() + "/relative").removeRecursively();
    }

    // A folder that cannot be made (a file has its name) or a "reports.ini" that cannot be
    // written (a folder has its name) is told.
    void aFailedWriteIsTold_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("folder is a file") << "blocked";
        QTest::newRow("reports.ini is a folder") << "blocked/reports.ini";
    }

    void aFailedWriteIsTold()
    {
        QFETCH(QString, blocker);
        ReportSite site;
        if (blocker.endsWith(".ini")) {
            QVERIFY(QDir().mkpath(site.folder.filePath(blocker)));
        } else {
            QFile file(site.folder.filePath(blocker));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        std::unique_ptr<QWidget> page(site.panel->createWidget());
        folderEdit(page.get())->setText(site.folder.filePath("blocked"));
        ModalScript modals;
        modals.answer(QMessageBox::Ok);
        clickButton(page.get(), createText);
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY2(modals.seen().at(0).text.contains(site.folder.filePath("blocked")), qPrintable(modals.seen().at(0).text));
    }

    // Without a linked report page the edit is empty and both buttons do nothing.
    void withoutAReportPageNothingHappens()
    {
        ReportSite site(false);
        site.reports->setReportsPath(site.folder.filePath("set"));
        std::unique_ptr<QWidget> page(site.panel->createWidget());
        QCOMPARE(folderEdit(page.get())->text(), QString());
        folderEdit(page.get())->setText(site.folder.filePath("typed"));
        clickButton(page.get(), saveText);
        clickButton(page.get(), createText);
        QCOMPARE(site.reports->reportsPath(), site.folder.filePath("set"));
        QVERIFY(!site.stored().isValid());
        QVERIFY(!QFile::exists(site.folder.filePath("typed")));
    }
};

WEM_TEST_MAIN(TstVisAEReportPage)
#include "tst_visaereportpage.moc"
