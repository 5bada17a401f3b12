// The thermometry report page with the demo's two templates: the current temperatures of
// the linked silos and the archive of a real thermometry database, the thresholds handed
// over as "TMax" and "TMin" and painted by the templates, the red page for each failure,
// the print range and the template's paper, the PDF read back with poppler's tools.

#include "tests/support/clockdrive.h"
#include "tests/support/equipmentplant.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/forkedstep.h"
#include "tests/support/modalscript.h"
#include "tests/support/reportbuilder.h"
#include "tests/support/screenfit.h"
#include "tests/support/silentserver.h"
#include "tests/support/specialfile.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/thermoarchiverows.h"
#include "tests/support/fbproviderfixture.h"
#include "tests/support/wemtest.h"

#include "app/visualproject.h"
#include "app/wemproject.h"
#include "core/classregistry.h"
#include "core/wemclock.h"
#include "core/wemsettings.h"
#include "core/workerthreads.h"
#include "providers/db/fbattacher.h"
#include "reports/engine/lsfilter.h"
#include "reports/engine/report.h"
#include "reports/engine/rpdbibpp.h"
#include "reports/engine/rpparameter.h"
#include "thermo/dptermodb.h"
#include "thermo/eqtermombst5.h"
#include "thermo/eqtermosk.h"
#include "thermo/vistermoreport.h"
#include "thermo/vistermoreportwdg.h"
#include "visual/vistabpage.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>

namespace {

QString termoReportTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString demoReports()
{
    return QStringLiteral(WEM_DEMO_DIR "/reports");
}

// A report page on the demo's templates over a silo of `modules` version-5 modules, each naming its 12 suspensions "С<m>-П<p>";
// sensor s of suspension p of module m reads 200 + 10 * s + p tenths (20.0 to 26.1).
struct ReportSilo
{
    EquipmentPlant plant;
    EqTermoSK *silo = plant.addToFolder(new EqTermoSK, QStringLiteral("S1"));
    VisTermoReport page;

    explicit ReportSilo(int modules)
    {
        page.setReportsPath(demoReports());
        page.setEquipment({WemLink(silo)});
        for (int m = 1; m <= modules; ++m) {
            auto *module = new EqTermoMbST5;
            const QString path = QStringLiteral("T%1").arg(m);
            module->setObjectName(path);
            module->setTagPath(path);
            QStringList names;
            for (int p = 1; p <= EqTermoMbST5::suspensionCount; ++p)
                names << QStringLiteral("С%1-П%2").arg(m).arg(p, 2, 10, QLatin1Char('0'));
            module->setNames(names);
            if (!silo->addChild(module))
                qFatal("ReportSilo: the module does not fit in the silo");
            for (int p = 0; p < EqTermoMbST5::suspensionCount; ++p) {
                for (int s = 0; s < EqTermoMbST5::sensorsPerSuspension; ++s)
                    plant.provider.addTag(path + QStringLiteral(".PDV%1.T%2").arg(p).arg(s), IWemCurrentTag::TagInt,
                                          200 + 10 * s + p);
                plant.provider.addTag(path + QStringLiteral(".PDV%1.Time").arg(p), IWemCurrentTag::TagInt, 0);
            }
            plant.provider.addTag(path + QStringLiteral(".SYSTEM.ErrorFlag"), IWemCurrentTag::TagInt, 0);
        }
        plant.run();
        plant.tick();
    }
};

QStringList termoRedPanel(VisTermoReportWdg *widget)
{
    QStringList texts;
    for (QLabel *label : widget->pageArea()->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// The archive page over the rows of ThermoArchiveRows, its provider attached through a relay
// that can fall silent or slow (StallingProxy), at the rows' moment.
struct ArchiveThroughRelay
{
    ThermoArchiveRows rows;
    std::unique_ptr<StallingProxy> proxy;
    VisTermoReport page;
    ProcessController controller;

    // Empty when the provider attached through the relay and the page started on it;
    // otherwise what failed.
    QString open()
    {
        if (!rows.open())
            return rows.thermo.file.errorText();
        proxy = std::make_unique<StallingProxy>(rows.thermo.serverPort());
        if (!proxy->isListening())
            return QStringLiteral("the relay does not listen");
        if (!rows.thermo.attachThrough(proxy->firebirdHost()))
            return QStringLiteral("the provider did not attach through the relay");
        rows.provider().setObjectName(QStringLiteral("ThermoDb"));
        page.setReportsPath(demoReports());
        page.setDataBase(WemLink(&rows.provider()));
        page.start(&controller);
        widget()->dateEdit()->setDate(QDate(2024, 5, 10));
        widget()->timeEdit()->setTime(QTime(8, 0));
        return QString();
    }
    VisTermoReportWdg *widget() { return page.reportWidget(); }
};

// Whether a rendered page holds a pixel near the colour.
bool termoPageHas(const QImage &image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAbs(qRed(p) - qRed(colour)) < 12 && qAbs(qGreen(p) - qGreen(colour)) < 12
                && qAbs(qBlue(p) - qBlue(colour)) < 12)
                return true;
        }
    }
    return false;
}

const QRgb termoAboveColour = qRgb(0xff, 0x80, 0x80);
const QRgb termoBelowColour = qRgb(0x80, 0xc0, 0xff);

} // namespace

class TestVisTermoReport : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder;

    // Saves the generated report as PDF through the page's export; empty on failure.
    QString writePdf(VisTermoReportWdg *widget, const QString &name)
    {
        const QString path = folder->filePath(name);
        ModalScript modals;
        modals.answerFile(path);
        widget->pdfButton()->click();
        return modals.seen().size() == 1 && QFile::exists(path) ? path : QString();
    }

    // The first page of a PDF as an image at 72 dpi.
    QImage firstPage(const QString &pdf)
    {
        const QString prefix = folder->filePath(QStringLiteral("page"));
        termoReportTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                     QStringLiteral("-png"), pdf, prefix});
        const QStringList rendered = QDir(folder->path()).entryList({QStringLiteral("page*.png")});
        return rendered.isEmpty() ? QImage() : QImage(folder->filePath(rendered.first()));
    }

private slots:
    void initTestCase()
    {
        registerComponentClasses();
        WEM_FB_INIT_TEST_CASE();
        QVERIFY(FbTestDb::writeStationLogin());
    }

    void init()
    {
        WemClock::useTestClock();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }

    void cleanup()
    {
        folder.reset();
        WemClock::useRealClock();
    }

    void folderAndArchiveButtonAtStart()
    {
        VisTermoReport page;
        QVERIFY(findComponentClass("VisTermoReport"));
        ProcessController controller;
        // Without a project above it, the folder is "/reports" alone; blanks count as empty.
        page.setReportsPath(QStringLiteral("   "));
        page.start(&controller);
        QCOMPARE(page.reportWidget()->reportsFolder(), QStringLiteral("/reports"));
        QVERIFY(!page.reportWidget()->archiveButton()->isEnabled());
        QCOMPARE(page.reportWidget()->archiveButton()->text(), QStringLiteral("Архив"));

        // Under a project in folder P: P + "/reports".
        WemProject root;
        root.setFileName(QStringLiteral("/plant/screens/elevator.vpr"));
        auto *project = new VisualProject;
        project->setParent(&root);
        page.setParent(project);
        page.setReportsPath(QString());
        QCOMPARE(page.reportWidget()->reportsFolder(), QStringLiteral("/plant/screens/reports"));
        page.setParent(nullptr);

        // A living provider enables the archive; a dead link disables it again.
        auto *db = new DpTermoDB;
        page.setDataBase(WemLink(db));
        QVERIFY(page.reportWidget()->archiveButton()->isEnabled());
        delete db;
        page.start(&controller);
        QVERIFY(!page.reportWidget()->archiveButton()->isEnabled());

        VisTabPage container;
        QVERIFY(page.canBeChildOf(&container, 0));
        QVERIFY(!page.canBeChildOf(&root, 0));
    }

    void reportsFolderKeptInTheProjectSettings()
    {
        ProcessController controller;
        controller.setUp(folder->filePath(QStringLiteral("project.ini")), folder->filePath(QStringLiteral("admin.ini")),
                         nullptr);
        VisTermoReport page;
        page.setObjectName(QStringLiteral("ThermoReport"));
        controller.projectSettings()->setValue(page.fullName(), QStringLiteral("ReportsPath"), demoReports());
        page.start(&controller);
        QCOMPARE(page.reportsPath(), demoReports());
        QCOMPARE(page.reportWidget()->reportsFolder(), demoReports());

        page.setReportsPath(folder->path());
        QVERIFY(page.saveReportsPath());
        QSettings written(folder->filePath(QStringLiteral("project.ini")), QSettings::IniFormat);
        QCOMPARE(written.value(page.fullName() + QStringLiteral("/ReportsPath")).toString(), folder->path());

        VisTermoReport alone;
        QVERIFY(!alone.saveReportsPath());
    }

    void propertiesReachTheDataSets()
    {
        VisTermoReport page;
        QSignalSpy queryChanged(&page, &VisTermoReport::queryChanged);
        QSignalSpy equipmentChanged(&page, &VisTermoReport::equipmentChanged);
        QCOMPARE(page.query(), VisTermoStoredData::defaultQuery());
        page.setQuery(VisTermoStoredData::defaultQuery());
        QCOMPARE(queryChanged.count(), 0);
        page.setQuery({QStringLiteral("select 1 from rdb$database")});
        QCOMPARE(queryChanged.count(), 1);
        QCOMPARE(page.reportWidget()->storedData()->query(), QStringList{"select 1 from rdb$database"});
        EqTermoSK silo;
        page.setEquipment({WemLink(&silo)});
        page.setEquipment({WemLink(&silo)});
        QCOMPARE(equipmentChanged.count(), 2);
        QCOMPARE(page.reportWidget()->currentData()->equipment().first().object(), &silo);
    }

    void refreshWithoutReportDoesNothing()
    {
        VisTermoReport page;
        VisTermoReportWdg *widget = page.reportWidget();
        QCOMPARE(widget->mode(), int(VisTermoReportWdg::CurrentData));
        QCOMPARE(widget->modeLabel()->text(), QStringLiteral("Текущие данные"));
        QVERIFY(widget->dateEdit()->isHidden());
        widget->refreshButton()->click();
        QVERIFY(!widget->report());
        QVERIFY(widget->pageArea()->children().isEmpty());
        ModalScript modals;
        widget->printButton()->click();
        widget->pdfButton()->click();
        QCOMPARE(modals.seen().size(), 0);
    }

    void currentReportPrintsTheSilos()
    {
        ReportSilo silo(1);
        VisTermoReport &page = silo.page;
        VisTermoReportWdg *widget = page.reportWidget();
        widget->currentButton()->click();
        QVERIFY2(widget->report(), "no report");
        QCOMPARE(widget->report()->pageCount(), 1);
        QVERIFY2(termoRedPanel(widget).isEmpty(), qPrintable(termoRedPanel(widget).join('\n')));
        QVERIFY(widget->dateEdit()->isHidden());

        const QString pdf = writePdf(widget, QStringLiteral("current.pdf"));
        QVERIFY(!pdf.isEmpty());
        const QString info = termoReportTool(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts"))), qPrintable(info));
        const QString text = termoReportTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Температура зерна на 01.01.2026 08:00")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Выделено: выше 35 °C, ниже -20 °C")));
        // С1-П01: sensors 20.0 .. 25.0; С1-П12: 21.1 .. 26.1.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("С1-П01\\s+20\\.0\\s+21\\.0\\s+22\\.0\\s+23\\.0\\s+24\\.0\\s+25\\.0"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("С1-П12\\s+21\\.1.*26\\.1"))));
        QVERIFY(text.indexOf(QStringLiteral("С1-П01")) < text.indexOf(QStringLiteral("С1-П02")));
        const QImage plain = firstPage(pdf);
        QVERIFY(!plain.isNull());
        QVERIFY(!termoPageHas(plain, termoAboveColour));
        QVERIFY(!termoPageHas(plain, termoBelowColour));
    }

    void thresholdsHighlightTheCells_data()
    {
        QTest::addColumn<int>("upper");
        QTest::addColumn<int>("lower");
        QTest::addColumn<bool>("above");
        QTest::addColumn<bool>("below");
        QTest::newRow("above only") << 25 << -20 << true << false;
        QTest::newRow("below only") << 35 << 21 << false << true;
        QTest::newRow("both") << 24 << 21 << true << true;
    }

    void thresholdsHighlightTheCells()
    {
        QFETCH(int, upper);
        QFETCH(int, lower);
        QFETCH(bool, above);
        QFETCH(bool, below);
        ReportSilo silo(1);
        VisTermoReport &page = silo.page;
        VisTermoReportWdg *widget = page.reportWidget();
        widget->currentButton()->click();
        widget->upperThreshold()->setValue(upper);
        widget->lowerThreshold()->setValue(lower);
        widget->refreshButton()->click();
        QCOMPARE(widget->report()->parameter(0)->value().toInt(), upper);
        const QString pdf = writePdf(widget, QStringLiteral("marked.pdf"));
        QVERIFY(!pdf.isEmpty());
        const QImage image = firstPage(pdf);
        QCOMPARE(termoPageHas(image, termoAboveColour), above);
        QCOMPARE(termoPageHas(image, termoBelowColour), below);
    }

    void statusCodesPrintAsMarks()
    {
        ReportSilo silo(1);
        silo.plant.provider.setValue(QStringLiteral("T1.PDV0.T0"), -600);
        silo.plant.provider.setValue(QStringLiteral("T1.PDV0.T1"), 1300);
        silo.plant.tick();
        VisTermoReport &page = silo.page;
        page.reportWidget()->upperThreshold()->setValue(-50);
        page.reportWidget()->currentButton()->click();
        const QString pdf = writePdf(page.reportWidget(), QStringLiteral("codes.pdf"));
        const QString text = termoReportTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("С1-П01\\s+КЗ\\s+ОБР\\s+22\\.0"))), qPrintable(text));
    }

    void printingHonoursTheRangeAndThePaper()
    {
        ReportSilo silo(4);
        VisTermoReport &page = silo.page;
        VisTermoReportWdg *widget = page.reportWidget();
        widget->currentButton()->click();
        const int pages = widget->report()->pageCount();
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));

        // The dialog offers every page; the range chosen there is what reaches the printer.
        const QString pdf = folder->filePath(QStringLiteral("printed.pdf"));
        ModalScript modals;
        QList<int> offered;
        modals.answer([&](QDialog *dialog) {
            auto *print = qobject_cast<QPrintDialog *>(dialog);
            if (!print)
                return int(QDialog::Rejected);
            offered = {print->fromPage(), print->toPage(), print->minPage(), print->maxPage()};
            // Stands for the operator's choice of pages 2 to 2 on a printer that writes a file.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdf);
            print->printer()->setPrintRange(QPrinter::PageRange);
            print->printer()->setFromTo(2, 2);
            return int(QDialog::Accepted);
        });
        widget->printButton()->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(offered, (QList<int>{1, pages, 1, pages}));
        const QString info = termoReportTool(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts"))), qPrintable(info));
        const QString text = termoReportTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Страница 2")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Страница 1")));

        // The export after it holds the whole report on the kept printer.
        const QString all = writePdf(widget, QStringLiteral("all.pdf"));
        const QString allInfo = termoReportTool(QStringLiteral("pdfinfo"), {all});
        QVERIFY2(allInfo.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))), qPrintable(allInfo));
    }

    void archiveReportAtTheChosenMoment()
    {
        FbProviderFixture<DpTermoDB> thermo(FbTestDb::thermoSchema(), QStringLiteral("thermo.fdb"));
        QVERIFY2(thermo.open(&DpTermoDB::setDataBase), qPrintable(thermo.file.errorText()));
        DpTermoDB &provider = *thermo.provider;
        const QDateTime moment(QDate(2024, 5, 10), QTime(12, 34));
        QVERIFY(provider.storeTemperature(moment.addSecs(-60), QStringLiteral("П1"), {10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f}, 0));
        QVERIFY(provider.storeTemperature(moment.addSecs(30), QStringLiteral("П1"), {40.0f, 18.5f, 18.0f, 18.0f, 18.0f, 18.0f}, 0));
        QVERIFY(provider.storeTemperature(moment.addSecs(-600), QStringLiteral("П2"), {12.0f, 12.0f, 12.0f, 12.0f, 12.0f, 12.0f}, 0));
        QVERIFY(provider.storeTemperature(moment.addSecs(90), QStringLiteral("П3"), {-25.0f, 5.0f, 5.0f, 5.0f, 5.0f, 5.0f}, 0));

        VisTermoReport page;
        page.setReportsPath(demoReports());
        page.setDataBase(WemLink(&provider));
        ProcessController controller;
        page.start(&controller);
        VisTermoReportWdg *widget = page.reportWidget();
        QVERIFY(widget->archiveButton()->isEnabled());
        widget->dateEdit()->setDate(moment.date());
        widget->timeEdit()->setTime(QTime(12, 34, 56));
        widget->archiveButton()->click();
        // Read off the GUI thread: the page says so, and nothing is printed meanwhile.
        QVERIFY(widget->isLoading());
        QCOMPARE(termoRedPanel(widget), QStringList{QStringLiteral("Чтение архива термометрии...")});
        QVERIFY(!widget->printButton()->isEnabled());
        QVERIFY(!widget->pdfButton()->isEnabled());
        QVERIFY(wemtest::waitUntil([&] { return !widget->isLoading(); }));
        QVERIFY(widget->printButton()->isEnabled());
        QVERIFY(widget->pdfButton()->isEnabled());
        QCOMPARE(widget->mode(), int(VisTermoReportWdg::ArchiveData));
        QCOMPARE(widget->modeLabel()->text(), QStringLiteral("Данные за "));
        QVERIFY(!widget->dateEdit()->isHidden());
        QVERIFY2(termoRedPanel(widget).isEmpty(), qPrintable(termoRedPanel(widget).join('\n')));
        // The moment drops the seconds; "TimeFrom" keeps them.
        QCOMPARE(widget->storedData()->moment(), moment);
        Report *report = widget->report();
        QVariant timeFrom;
        for (int i = 0; i < report->parameterCount(); ++i) {
            if (report->parameter(i)->objectName() == QLatin1String("TimeFrom"))
                timeFrom = report->parameter(i)->value();
        }
        QCOMPARE(timeFrom.toTime(), QTime(12, 34, 56));

        const QString pdf = writePdf(widget, QStringLiteral("archive.pdf"));
        const QString text = termoReportTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QStringLiteral("Температура зерна с 10.05.2024 12:34")), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("П1\\s+10\\.05 12:34\\s+40\\.0\\s+18\\.5"))), qPrintable(text));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("П3\\s+10\\.05 12:35\\s+-25\\.0\\s+5\\.0"))));
        QVERIFY(!text.contains(QStringLiteral("П2")));
        const QImage image = firstPage(pdf);
        QVERIFY(termoPageHas(image, termoAboveColour));
        QVERIFY(termoPageHas(image, termoBelowColour));

        // The current data asked for before the archive came: the archive's answer is
        // dropped, the current report stays.
        widget->refreshButton()->click();
        widget->currentButton()->click();
        QVERIFY(!widget->isLoading());
        QWidget *current = widget->pageArea();
        QVERIFY(wemtest::waitUntil([&] { return !widget->storedData()->isLoading(); }));
        QCoreApplication::processEvents();
        QCOMPARE(widget->pageArea(), current);
        QCOMPARE(widget->mode(), int(VisTermoReportWdg::CurrentData));
        widget->archiveButton()->click();
        QVERIFY(wemtest::waitUntil([&] { return !widget->isLoading(); }));

        // The database gone away: the page says so in red.
        provider.close();
        widget->refreshButton()->click();
        QVERIFY(wemtest::waitUntil([&] { return !widget->isLoading(); }));
        QStringList panel = termoRedPanel(widget);
        QCOMPARE(panel.value(0), QStringLiteral("Ошибка формирования отчёта!"));
        QVERIFY2(panel.value(1).contains(QStringLiteral("Нет связи с базой данных термометрии")), qPrintable(panel.join('\n')));
    }

    // A NULL reading and the archive's 0 beyond a suspension's sensors print as empty
    // cells; neither fails the report.
    void archiveReportPrintsNoValueWhereNoneWasRead()
    {
        ThermoArchiveRows rows;
        QVERIFY2(rows.open(), qPrintable(rows.thermo.file.errorText()));
        DpTermoDB &provider = rows.provider();

        VisTermoReport page;
        page.setReportsPath(demoReports());
        page.setDataBase(WemLink(&provider));
        page.setEquipment({WemLink(&rows.silo)});
        ProcessController controller;
        page.start(&controller);
        VisTermoReportWdg *widget = page.reportWidget();
        widget->dateEdit()->setDate(QDate(2024, 5, 10));
        widget->timeEdit()->setTime(QTime(8, 0));
        widget->archiveButton()->click();
        QVERIFY(wemtest::waitUntil([&] { return !widget->isLoading(); }));
        QVERIFY2(termoRedPanel(widget).isEmpty(), qPrintable(termoRedPanel(widget).join('\n')));

        const QString pdf = writePdf(widget, QStringLiteral("gaps.pdf"));
        const QString text = termoReportTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("П1\\s+10\\.05 08:05\\s+11\\.0\\s+13\\.0\\s+14\\.0\\s+15\\.0\\s+16\\.0"))),
                 qPrintable(text));
        const QRegularExpressionMatch b1 = QRegularExpression(QStringLiteral("Б1\\s+10\\.05 08:05([^\\n]*)")).match(text);
        QVERIFY2(b1.hasMatch(), qPrintable(text));
        QCOMPARE(b1.captured(1).simplified(), QStringLiteral("21.0 22.0 23.0"));
    }

    // The thermometry server falls silent after the provider attached, before or after the
    // report's own reads attached: "Архив" returns at once, the page says it is loading,
    // and once the server has had its time the red page names the database that does not
    // answer. The screen waits for nothing meanwhile.
    void archiveFromASilentServerNamesTheDatabase_data()
    {
        QTest::addColumn<bool>("readBefore");
        QTest::newRow("silent before the report's first read") << false;
        QTest::newRow("silent after the report's first read") << true;
    }
    void archiveFromASilentServerNamesTheDatabase()
    {
        QFETCH(bool, readBefore);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        ArchiveThroughRelay archive;
        const QString failed = archive.open();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        std::unique_ptr<StallingProxy> &proxy = archive.proxy;
        VisTermoReportWdg *widget = archive.widget();
        if (readBefore) {
            widget->archiveButton()->click();
            QVERIFY(wemtest::waitUntil([&] { return !widget->isLoading(); }));
            QVERIFY2(termoRedPanel(widget).isEmpty(), qPrintable(termoRedPanel(widget).join('\n')));
            QVERIFY(widget->report()->pageCount() > 0);
        }

        proxy->stall();
        StallMeter meter;
        const qint64 clicked = StallMeter::longestStallOf([&] { widget->archiveButton()->click(); },
                                                          [&] { proxy.reset(); });
        QVERIFY2(clicked < StallMeter::silentPeerBoundMs, qPrintable(QString::number(clicked)));
        QVERIFY(termoRedPanel(widget).join('\n').contains(QStringLiteral("Чтение архива термометрии")));
        // The attachment's silence, then (once the report's reads have attached) the question
        // whether the server works left unanswered as long: 2 * connectTimeoutMs from the
        // read's last answer, which its worker marks on the clock when a loaded machine lets
        // it, the clock moving on meanwhile. A silent server taken for a slow one is waited
        // for readAnswerTimeoutMs.
        QVERIFY(wemtest::advanceUntil([&] { return termoRedPanel(widget).size() > 1; },
                                      3 * FbAttacher::connectTimeoutMs));
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        meter.stop();
        const QStringList panel = termoRedPanel(widget);
        QCOMPARE(panel.value(0), QStringLiteral("Ошибка формирования отчёта!"));
        QVERIFY2(panel.value(1).contains(QStringLiteral("База данных термометрии \"ThermoDb\"")), qPrintable(panel.join('\n')));
        QVERIFY2(panel.value(1).contains(QStringLiteral("не отвечает")), qPrintable(panel.join('\n')));
        QVERIFY2(panel.value(1).contains(archive.rows.thermo.file.path()), qPrintable(panel.join('\n')));

        // The server gone, what waited for it ends.
        proxy.reset();
        archive.rows.thermo.provider->close();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    // The archive's query takes long before its first row on a server that works (it takes
    // and answers a new attachment meanwhile): the report comes however long past the
    // attach's answer time; past the read bound the red page tells a query that took too
    // long on a server that works, not a database that does not answer.
    void archiveFromASlowServerIsWaitedForAndToldSlow_data()
    {
        QTest::addColumn<int>("firstAnswerMs");
        QTest::newRow("first row late: read") << 2 * FbAttacher::connectTimeoutMs + 1000;
        QTest::newRow("no first row within the read bound: told slow") << 24 * 3600 * 1000;
    }
    void archiveFromASlowServerIsWaitedForAndToldSlow()
    {
        QFETCH(int, firstAnswerMs);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        const bool read = firstAnswerMs < FbAttacher::readAnswerTimeoutMs;
        // A short read bound keeps a read past it short; it lies well past the answer time.
        FbAttacher::setReadAnswerBound(read ? 0 : 3 * FbAttacher::connectTimeoutMs);
        const auto boundBack = qScopeGuard([] { FbAttacher::setReadAnswerBound(0); });
        ArchiveThroughRelay archive;
        const QString failed = archive.open();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        std::unique_ptr<StallingProxy> &proxy = archive.proxy;
        const QString host = proxy->firebirdHost();
        VisTermoReportWdg *widget = archive.widget();
        // The report's reads attach first.
        widget->archiveButton()->click();
        QVERIFY(wemtest::waitUntil([&] { return !widget->isLoading(); }));
        QVERIFY2(termoRedPanel(widget).isEmpty(), qPrintable(termoRedPanel(widget).join('\n')));

        {
            StallingProxyRescue rescue(proxy);
            proxy->slowNextAnswerOfOpenConnections(firstAnswerMs);
            StallMeter meter;
            const qint64 askedMs = WemClock::elapsedMs();
            widget->refreshButton()->click();
            QVERIFY(widget->isLoading());
            // The clock stands while the server is asked (in real time) whether it works, and
            // once the held first answer has passed.
            QVERIFY(wemtest::advanceUntilHeld(
                [&] { return !widget->isLoading(); },
                [&] {
                    return FbAttacher::probesOut() > 0
                           || (proxy && proxy->callsHeld() > 0 && !proxy->holdsAnswerAhead());
                },
                2 * FbAttacher::readAnswerBoundMs()));
            const qint64 answeredAfterMs = WemClock::elapsedMs() - askedMs;
            QVERIFY(wemtest::waitUntil([&] { return widget->report() && !widget->report()->isBusy(); }));
            QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
            meter.stop();
            const QStringList panel = termoRedPanel(widget);
            if (read) {
                QVERIFY2(panel.isEmpty(), qPrintable(panel.join('\n')));
                QVERIFY(widget->report()->pageCount() > 0);
                QVERIFY2(answeredAfterMs >= firstAnswerMs, qPrintable(QString::number(answeredAfterMs)));
            } else {
                QCOMPARE(panel.value(0), QStringLiteral("Ошибка формирования отчёта!"));
                QVERIFY2(panel.value(1).contains(FbAttacher::slowAnswerText(host, FbAttacher::readAnswerBoundMs())),
                         qPrintable(panel.join('\n')));
                QVERIFY2(!panel.value(1).contains(QStringLiteral("не отвечает")), qPrintable(panel.join('\n')));
                QVERIFY2(answeredAfterMs >= FbAttacher::readAnswerBoundMs(),
                         qPrintable(QString::number(answeredAfterMs)));
            }
        }
        proxy.reset();
        archive.rows.thermo.provider->close();
        QVERIFY(WorkerThreads::waitForAll(10000));
    }

    // An archive whose rows are more than the station's memory holds, though within the
    // run's bound, gives the red page that says so, naming the report and its data set: not
    // a failed query, nor a database that does not answer. The archive is read in a child
    // whose memory ends some tens of megabytes above the test's.
    void archiveThatRunsOutOfMemoryIsRefusedSayingSo()
    {
        FbProviderFixture<DpTermoDB> thermo(FbTestDb::thermoSchema(), QStringLiteral("thermo.fdb"));
        QVERIFY2(thermo.file.isValid(), qPrintable(thermo.file.errorText()));
        VisTermoReport page;
        page.setReportsPath(demoReports());
        page.setDataBase(WemLink(thermo.provider.get()));
        // Ten thousand rows of 30000 characters: 600 MB as texts.
        page.setQuery({QStringLiteral("WITH RECURSIVE D (N) AS (SELECT 0 FROM RDB$DATABASE UNION ALL "
                                      "SELECT N + 1 FROM D WHERE N < 99) "
                                      "SELECT A.N * 100 + B.N AS ID, LPAD('', 30000, 'x') AS NAME "
                                      "FROM D A CROSS JOIN D B")});
        ProcessController controller;
        QVERIFY(WorkerThreads::waitForAll(30000));
        const ForkedStep child = ForkedStep::run(
            [&] {
                if (!thermo.open(&DpTermoDB::setDataBase))
                    return QByteArray("the provider did not attach");
                page.start(&controller);
                VisTermoReportWdg *widget = page.reportWidget();
                widget->archiveButton()->click();
                if (!wemtest::waitUntil(
                        [&] { return !widget->isLoading() && widget->report() && !widget->report()->isBusy(); },
                        120000))
                    return QByteArray("the archive did not answer");
                return termoRedPanel(widget).join(QLatin1Char('\n')).toUtf8();
            },
            180000, qint64(64) << 20);
        QVERIFY2(child.returned(), qPrintable(child.description()));
        QCOMPARE(QString::fromUtf8(child.output()),
                 QStringLiteral("Ошибка формирования отчёта!\nОтчёт \"Архив температуры зерна\" не сформирован: "
                                "набор данных \"DS\" не прочитан (не хватило памяти)."));
    }

    // An archive link to something that is no thermometry database enables the button;
    // the archive then shows the red page naming the link, not an empty archive.
    void archiveWithoutThermometryDatabaseSaysWhy()
    {
        ReportSilo silo(1);
        silo.page.setDataBase(WemLink(silo.silo));
        ProcessController controller;
        silo.page.start(&controller);
        VisTermoReportWdg *widget = silo.page.reportWidget();
        QVERIFY(widget->archiveButton()->isEnabled());
        widget->archiveButton()->click();
        QVERIFY(wemtest::waitUntil([&] { return !widget->isLoading(); }));
        const QStringList panel = termoRedPanel(widget);
        QCOMPARE(panel.value(0), QStringLiteral("Ошибка формирования отчёта!"));
        QVERIFY2(panel.value(1).contains(QStringLiteral("Связь dataBase ведёт к \"%1\"").arg(silo.silo->fullName())),
                 qPrintable(panel.join('\n')));
    }

    void missingTemplateShowsTheRedPage()
    {
        VisTermoReport page;
        page.setReportsPath(folder->path());
        page.reportWidget()->currentButton()->click();
        const QStringList panel = termoRedPanel(page.reportWidget());
        QCOMPARE(panel.value(0), QStringLiteral("Ошибка загрузки отчёта!"));
        QVERIFY(!panel.value(1).isEmpty());
        for (QLabel *label : page.reportWidget()->pageArea()->findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // A template with a database of its own that never answers: the page goes on, and
    // says which database does not answer.
    void templateDatabaseThatNeverAnswersHoldsNothingUp()
    {
        SilentServer silent;
        QVERIFY(silent.isListening());
        const QString host = QStringLiteral("127.0.0.1/%1").arg(silent.port());
        std::unique_ptr<Report> report(reportbuild::listing());
        auto *db = new RpDbIBPP;
        db->setObjectName(QStringLiteral("Журнал"));
        db->setHostName(host);
        db->setDatabaseName(QStringLiteral("journal.fdb"));
        report->addChild(db);
        QVERIFY(LSFilter().save(folder->filePath(QStringLiteral("termo_cur.xml")), report.get()));
        VisTermoReport page;
        page.setReportsPath(folder->path());
        VisTermoReportWdg *widget = page.reportWidget();
        StallMeter meter;
        widget->currentButton()->click();
        QVERIFY(widget->report() && widget->report()->isBusy());
        QVERIFY(wemtest::advanceUntil([&] { return !widget->report()->isBusy(); }, FbAttacher::connectTimeoutMs * 2));
        QCoreApplication::processEvents();
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        const QStringList panel = termoRedPanel(widget);
        QCOMPARE(panel.value(0), QStringLiteral("Ошибка подготовки к формированию отчета!"));
        QVERIFY2(panel.value(1).contains(FbAttacher::noAnswerText(host)), qPrintable(panel.join('\n')));
        QVERIFY2(panel.value(1).endsWith(QStringLiteral("\n: Журнал")), qPrintable(panel.join('\n')));
        QCOMPARE(widget->report()->pageCount(), 0);
    }

    // A template that is a pipe is refused before it is opened, which would wait for ever:
    // the red page names it.
    void templateThatIsAPipeShowsTheRedPage()
    {
        QTemporaryDir reports;
        QVERIFY(reports.isValid());
        const QString path = reports.filePath(QStringLiteral("termo_cur.xml"));
        SpecialFile pipe(path, SpecialFile::Pipe);
        QVERIFY(pipe.isValid());
        VisTermoReport page;
        page.setReportsPath(reports.path());
        page.reportWidget()->currentButton()->click();
        const QStringList panel = termoRedPanel(page.reportWidget());
        QCOMPARE(panel.value(0), QStringLiteral("Ошибка загрузки отчёта!"));
        QVERIFY2(panel.value(1).contains(path), qPrintable(panel.join('\n')));
    }

    void pageFitsTheScreen()
    {
        VisTermoReport page;
        QWidget *widget = page.widget();
        const QSize size = screenfit::defaultSize(widget);
        QVERIFY2(size.width() <= 1280 && size.height() <= 1024,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        QVERIFY2(screenfit::cutCaptions(widget).isEmpty(), qPrintable(screenfit::cutCaptions(widget).join("\n")));
    }
};

WEM_TEST_MAIN(TestVisTermoReport)
#include "tst_vistermoreport.moc"
