// The report page of a running project against a real Firebird database: the list from
// "reports.ini", a report over an SQL data set with a date parameter, its editors, its
// pages, generating again after an edit, the red panels, printing and the PDF read back
// with poppler's tools. Runs embedded and as reports/visreportpage@server.

#include "tests/support/captioncheck.h"
#include "tests/support/classlogspy.h"
#include "tests/support/clockdrive.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/modalscript.h"
#include "tests/support/peerrescue.h"
#include "tests/support/reportbuilder.h"
#include "tests/support/screenfit.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"

#include "core/wemtimer.h"
#include "providers/db/fbattacher.h"
#include "reports/designer/reportinspector.h"
#include "reports/engine/lsfilter.h"
#include "reports/engine/rpdatasetsql.h"
#include "reports/engine/rpdatasettest.h"
#include "reports/engine/rpdbibpp.h"
#include "reports/engine/rppagewidget.h"
#include "reports/engine/rpprmdate.h"
#include "reports/engine/rpprmint.h"
#include "reports/engine/rpprmsqlcombobox.h"
#include "reports/page/visreportpage.h"
#include "reports/page/visreportpagewdg.h"
#include "visual/vistabpage.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace reportbuild;

namespace {

// The path is joined by the compiler from adjacent literals, so WEM_TEST_DATA_DIR has to expand to
// a string literal, not to a variable.
QString pageRowsSchema()
{
    return QStringLiteral(WEM_TEST_DATA_DIR "/reportrows.sql");
}

// The output of a poppler tool; empty when it failed.
QString pageRunTool(const QString &program, const QStringList &arguments)
{
    // Three failures end in the same empty string: a program that cannot be started, one that runs
    // longer than 60 seconds, and a non-zero exit code. A tool that succeeds without printing
    // gives an empty string too, so a caller expecting no output needs a second proof, as the
    // pdftoppm step below has in its picture file.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    // Decoded as UTF-8 because the texts looked for in the output are Cyrillic.
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Searches the first column at every level of the tree, so a title nested under another item is
// found as well. The text must match whole. With duplicates the first match wins; null means there
// is none, and passing that null on to setCurrentItem() leaves no report chosen.
QTreeWidgetItem *pageFindItem(QTreeWidget *tree, const QString &text)
{
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// Each test works in a database and a folder of its own. The helpers write templates and the list
// "reports.ini" into the folder, openReport() shows one of them in a page, and the test then reads
// the page's widgets, the report's texts or the written PDF. Pages are locals of the tests, so
// they are destroyed before cleanup() takes the folder and the database away.
class TestVisReportPage : public QObject
{
    Q_OBJECT

private:
    // Made anew by init() for every test and data row. It is null while a _data() function runs,
    // because Qt Test calls that before init().
    std::unique_ptr<FbTestDb> fixture;
    // Holds the templates, "reports.ini" and whatever a test prints or renders. File names can
    // repeat between tests since the folder does not outlive one.
    std::unique_ptr<QTemporaryDir> folder;

    // A listing of the deliveries' names, their tons summed: the fixture's database
    // "Deliveries" at the host given, the parameters, and the SQL data set "Rows" of the
    // query.
    std::unique_ptr<Report> deliveriesListing(const QString &title, const QString &host,
                                              const QList<RpParameter *> &parameters, const QString &query)
    {
        // The placeholder and the field name tie this layout to the query: it must return NAME and
        // TONS through a data set called "Rows", or the cells and the sum have nothing to show.
        Listing spec;
        spec.title = title;
        spec.rowText = QStringLiteral("[Rows.NAME]");
        spec.sumField = QStringLiteral("TONS");
        std::unique_ptr<Report> report(listing(spec));
        auto *db = new RpDbIBPP;
        // This object name is the link between the parts: the data set below and the choice list
        // of writeLots() refer to the database by it, and the red panel ends with it when the
        // database does not answer.
        db->setObjectName(QStringLiteral("Deliveries"));
        db->setHostName(host);
        db->setDatabaseName(fixture->path());
        report->addChild(db);
        // The parameters come as plain pointers made with new and are handed to the report here;
        // this function does not delete them. A parameter therefore belongs in one report, and
        // callers make fresh ones for each template.
        for (RpParameter *parameter : parameters)
            report->addChild(parameter);
        auto *rows = new RpDataSetSql;
        rows->setObjectName(QStringLiteral("Rows"));
        // The same setter name means two things here: for the database object it is the path of
        // the database file, for the data set it is the object name of that database.
        rows->setDatabaseName(QStringLiteral("Deliveries"));
        // The query is kept as a list of lines, so a text with line breaks is split: dayQuery()
        // becomes three lines.
        rows->setQuery(query.split(QLatin1Char('\n')));
        report->addChild(rows);
        return report;
    }

    // Writes the report as a template file of the folder.
    bool writeReport(const QString &fileName, Report *report)
    {
        // The report is only written here and freed by the caller. The page later reads the file
        // back, so each test also goes through saving and loading the template.
        LSFilter filter;
        return filter.save(folder->filePath(fileName), report);
    }

    // The deliveries listing: a date parameter and the SQL data set "Rows" of the day's
    // deliveries.
    bool writeDeliveries(const QString &fileName, const QString &host, const QString &query,
                         Report::Orientation orientation = Report::Portrait)
    {
        auto *day = new RpPrmDate;
        day->setObjectName(QStringLiteral("Day"));
        day->setDate(QDate(2024, 3, 5));
        // The format decides the text that replaces [Day] both in the title and in the SQL: 5
        // March 2024 becomes 2024-03-05, which the tests look for on the pages and which Firebird
        // accepts as a date literal.
        day->setFormat(QStringLiteral("yyyy-MM-dd"));
        // The spaces around the name and the number are deliberate: the editor must still come out
        // 120 wide.
        day->setOptions({QStringLiteral(" width = 120 ")});
        // A parameter without an editor, there to show that the row above the pages skips it: the
        // test of the pages expects the date editor alone.
        auto *hidden = new RpPrmInt;
        hidden->setObjectName(QStringLiteral("Hidden"));
        hidden->setNeedEditor(false);
        hidden->setVal(7);
        std::unique_ptr<Report> report = deliveriesListing(QStringLiteral("Поставки за [Day]"), host, {day, hidden}, query);
        report->setOrientation(orientation);
        // A landscape sheet needs its sides exchanged along with the orientation: A4 is 29.7 by
        // 21.0 cm when lying. The PDF test then expects 842 by 595 points.
        if (orientation == Report::Landscape) {
            report->pageTemplate()->setWidth(29.7);
            report->pageTemplate()->setHeight(21.0);
        }
        return writeReport(fileName, report.get());
    }

    // The listing of one delivery, chosen by its name from a list the database gives.
    bool writeLots(const QString &fileName)
    {
        // The list query returns a number and a name. The box shows the name, while [Lot] in the
        // listing's query is compared with N, so it has to stand for the number: choosing "Партия
        // 3" must run the query with N = 3.
        auto *lot = new RpPrmSqlComboBox;
        lot->setObjectName(QStringLiteral("Lot"));
        lot->setDbName(QStringLiteral("Deliveries"));
        lot->setQuery({QStringLiteral("SELECT N, NAME FROM DELIVERIES WHERE N <= 3 ORDER BY N")});
        std::unique_ptr<Report> report = deliveriesListing(QStringLiteral("Партия"), fixture->host(), {lot},
                                                           QStringLiteral("SELECT NAME, TONS FROM DELIVERIES WHERE N = [Lot]"));
        return writeReport(fileName, report.get());
    }

    // A listing of three rows of no database, with the parameters given.
    bool writeTestRows(const QString &fileName, const QString &rowText = QStringLiteral("[Rows.Row]"),
                       const QList<RpParameter *> &parameters = {})
    {
        Listing spec;
        spec.title = QStringLiteral("Проба");
        spec.rowText = rowText;
        spec.sumField = QStringLiteral("5");
        std::unique_ptr<Report> report(listing(spec));
        // The rows come from a test data set with a count, so this report needs no connection.
        // That makes it the one to choose while a database is silent, and the quick one for checks
        // of formats and editors.
        auto *rows = new RpDataSetTest;
        rows->setObjectName(QStringLiteral("Rows"));
        rows->setCount(3);
        report->addChild(rows);
        for (RpParameter *parameter : parameters)
            report->addChild(parameter);
        return writeReport(fileName, report.get());
    }

    // Replaces the whole list with the entries given, title as the key and file name as the value.
    // The return value is meaningful only because of the sync() before it: until then the entries
    // may be in memory alone and a write error would not show in status().
    bool writeIni(const QList<QPair<QString, QString>> &entries)
    {
        QSettings ini(folder->filePath(QStringLiteral("reports.ini")), QSettings::IniFormat);
        // The codec has to be set before the first access to the settings, since it governs how
        // the Cyrillic text of the file is read and written.
        ini.setIniCodec("UTF-8");
        ini.clear();
        ini.beginGroup(QStringLiteral("reports"));
        for (const auto &entry : entries)
            ini.setValue(entry.first, entry.second);
        ini.endGroup();
        ini.sync();
        return ini.status() == QSettings::NoError;
    }

    // The quotes around [Day] belong to the SQL: once the parameter is put in, the condition reads
    // DELIVERED = '2024-03-05'. The order by N fixes which delivery is the first and which the
    // last, and the tests rely on both.
    static QString dayQuery()
    {
        return QStringLiteral("SELECT NAME, TONS FROM DELIVERIES\nWHERE DELIVERED = '[Day]'\nORDER BY N");
    }

    // A page listing the folder, with the report of that title chosen and its run over.
    std::unique_ptr<VisReportPage> openReport(const QString &title)
    {
        // The steps depend on each other: the path fills the tree, the tree gives the item, and
        // making it current starts the load. Without a matching title nothing is chosen and a page
        // with no report comes back. The widget belongs with the page, so callers keep the
        // returned pointer for as long as they use the widget.
        auto page = std::make_unique<VisReportPage>();
        page->setReportsPath(folder->path());
        QTreeWidgetItem *item = pageFindItem(page->pageWidget()->reportTree(), title);
        if (item)
            page->pageWidget()->reportTree()->setCurrentItem(item);
        settle(page->pageWidget());
        return page;
    }

    // Waits for the report's databases, which answer on workers.
    static void settle(VisReportPageWdg *widget)
    {
        // QVERIFY leaves only this function when the wait runs out. The test is marked as failed
        // by then, but its caller goes on with the next line.
        QVERIFY(wemtest::waitUntil([widget] { return !widget->isBusy(); }));
    }

    // The title and details of the red panel, or nothing when the page shows none.
    static QStringList redPanel(VisReportPageWdg *widget)
    {
        // The labels come in the order of the widget tree, which puts the title at 0 and the
        // details at 1. Shown pages add no labels, so an empty list means there is no error.
        QStringList texts;
        for (QLabel *label : widget->pageArea()->findChildren<QLabel *>()) {
            // Error texts can carry markup from a template or a query, such as the <b> in the
            // failing SQL below. A label that might interpret it replaces the whole answer by one
            // odd entry, so that checks for the title or for two texts fail.
            if (label->textFormat() != Qt::PlainText)
                return {QStringLiteral("not plain text")};
            texts << label->text();
        }
        return texts;
    }

    // Clicks the PDF button, answers the file dialog with a name in the test's folder and returns
    // the path. It is empty unless exactly one dialog appeared and the file exists afterwards, so
    // a second message box also counts as a failure.
    QString writePdf(VisReportPageWdg *widget, const QString &name)
    {
        const QString path = folder->filePath(name);
        ModalScript modals;
        // The answer has to be prepared before the click, because click() comes back only after
        // the dialog is closed. A dialog of another kind is rejected, which leaves no file and so
        // an empty result.
        modals.answer([path](QDialog *dialog) {
            auto *files = qobject_cast<QFileDialog *>(dialog);
            if (!files)
                return int(QDialog::Rejected);
            files->selectFile(path);
            return int(QDialog::Accepted);
        });
        widget->pdfButton()->click();
        return modals.seen().size() == 1 && QFile::exists(path) ? path : QString();
    }

private slots:
    // Runs once, before any init(): the login is in place by the time the first test's page
    // connects.
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        QVERIFY(FbTestDb::writeStationLogin());
    }

    // Runs before every test and every data row. A fresh folder matters to tests that count files,
    // such as the one expecting exactly one "page*.png".
    void init()
    {
        fixture = std::make_unique<FbTestDb>(QStringList{pageRowsSchema()});
        QVERIFY2(fixture->isValid(), qPrintable(fixture->errorText()));
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }

    // Also runs after a failed test, so a database or folder does not stay behind for the next
    // one.
    void cleanup()
    {
        folder.reset();
        fixture.reset();
    }

    // The entries are written out of order on purpose. The tree shows them sorted by title: a
    // space sorts before a letter, so "А отчёт" precedes "Абсолютный", and "Вложенный" precedes
    // "Вне папки" because л comes before н.
    void listFollowsTheKeys()
    {
        QVERIFY(writeIni({{QStringLiteral("Б отчёт"), QStringLiteral("b.xml")},
                          {QStringLiteral("А отчёт"), QStringLiteral("a.xml")},
                          {QStringLiteral("Вне папки"), QStringLiteral("../secret.xml")},
                          {QStringLiteral("Абсолютный"), QStringLiteral("/etc/report.xml")},
                          {QStringLiteral("Вложенный"), QStringLiteral("sub/../c.xml")}}));
        VisReportPage page;
        // Spaces around the folder's path are dropped: the file paths compared below start with
        // the bare path.
        page.setReportsPath(QStringLiteral("  ") + folder->path() + QStringLiteral("  "));
        QTreeWidget *tree = page.pageWidget()->reportTree();
        QStringList titles;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            titles << tree->topLevelItem(i)->text(0);
        QCOMPARE(titles, (QStringList{"А отчёт", "Абсолютный", "Б отчёт", "Вложенный", "Вне папки"}));
        QCOMPARE(page.pageWidget()->reportPath(tree->topLevelItem(0)), folder->path() + QStringLiteral("/a.xml"));
        // The fourth entry goes down and up again but ends inside the folder, so it is accepted,
        // and its path is kept as written, not shortened.
        QCOMPARE(page.pageWidget()->reportPath(tree->topLevelItem(3)), folder->path() + QStringLiteral("/sub/../c.xml"));

        // Names that leave the folder are refused with the reason, nothing is read.
        for (const QString &title : {QStringLiteral("Вне папки"), QStringLiteral("Абсолютный")}) {
            // No settle() here: the refusal comes while the item is being made current, before any
            // database is asked, so the panel can be read at once.
            tree->setCurrentItem(pageFindItem(tree, title));
            const QStringList panel = redPanel(page.pageWidget());
            // value() gives an empty string where the panel has no such text, so a missing panel
            // ends in a failed comparison, not in an index out of range.
            QCOMPARE(panel.value(0), QStringLiteral("Ошибка загрузки отчёта!"));
            QVERIFY2(panel.value(1).contains(QStringLiteral("вне папки отчётов")), qPrintable(panel.join("\n")));
            QVERIFY(!page.pageWidget()->report());
        }
    }

    // The first half has no "reports.ini" at all, the second a file of zero bytes. Neither is an
    // error for the page: the tree is simply empty.
    void missingOrEmptyListGivesAnEmptyTree()
    {
        VisReportPage page;
        page.setReportsPath(folder->path());
        QCOMPARE(page.pageWidget()->reportTree()->topLevelItemCount(), 0);
        QFile empty(folder->filePath(QStringLiteral("reports.ini")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        // Emitting the page's own signal has the list read again without setting the path a second
        // time.
        emit page.reportsChanged();
        QCOMPARE(page.pageWidget()->reportTree()->topLevelItemCount(), 0);
    }

    // A tab page may hold the report page; another report page may not, and no parent at all is
    // refused as well. A page whose path was not set has none to save.
    void sitsOnlyInContainers()
    {
        VisReportPage page;
        VisTabPage tab;
        VisReportPage other;
        QVERIFY(page.canBeChildOf(&tab, 0));
        QVERIFY(!page.canBeChildOf(&other, 0));
        QVERIFY(!page.canBeChildOf(nullptr, 0));
        QCOMPARE(page.widget(), page.pageWidget());
        QVERIFY(!page.saveReportsPath());
    }

    // An entry has the form "title=path". Slashes divide the title alone, the path after the sign
    // keeps its own.
    void titlesWithSlashesMakeLevels()
    {
        VisReportPageWdg widget;
        widget.addReport(QStringLiteral("Склад/Остатки=/r/a.xml"));
        widget.addReport(QStringLiteral("Склад/Приход=/r/b.xml"));
        QTreeWidget *tree = widget.reportTree();
        // Two entries under the same first level are not merged: each gets its own "Склад" item
        // with one child.
        QCOMPARE(tree->topLevelItemCount(), 2);
        QTreeWidgetItem *inner = tree->topLevelItem(0);
        QCOMPARE(inner->text(0), QStringLiteral("Склад"));
        QCOMPARE(inner->childCount(), 1);
        QCOMPARE(widget.reportPath(inner->child(0)), QStringLiteral("/r/a.xml"));
        // A level in between stands for no file, so its path is empty, which is what keeps a click
        // on it from loading anything.
        QCOMPARE(widget.reportPath(inner), QString());
        // An inner item loads nothing.
        tree->setCurrentItem(inner);
        QVERIFY(!widget.report());
        widget.clearReports();
        QCOMPARE(tree->topLevelItemCount(), 0);
    }

    // Follows one report through three runs: the day saved in the template, another day with
    // deliveries and a day without. The editor and the report object found after the first run are
    // used to the end, which works because the button runs the loaded report again and does not
    // replace either.
    void reportShowsItsPagesAndGeneratesAgain()
    {
        QVERIFY(writeDeliveries(QStringLiteral("deliveries.xml"), fixture->host(), dayQuery()));
        QVERIFY(writeIni({{QStringLiteral("Поставки"), QStringLiteral("deliveries.xml")}}));
        std::unique_ptr<VisReportPage> page = openReport(QStringLiteral("Поставки"));
        VisReportPageWdg *widget = page->pageWidget();
        QVERIFY(widget->report());
        QVERIFY2(redPanel(widget).isEmpty(), qPrintable(redPanel(widget).join("\n")));

        // One editor, the date, 120 wide from its options; the hidden number has none.
        const QList<QWidget *> editors = widget->parameterRow()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(editors.size(), 1);
        auto *date = qobject_cast<QDateEdit *>(editors.first());
        QVERIFY(date);
        QCOMPARE(date->date(), QDate(2024, 3, 5));
        QCOMPARE(date->width(), 120);

        // 60 rows: 22, 23 and 15 with the SUM footer; the page header and footer on each.
        Report *report = widget->report();
        QCOMPARE(report->pageCount(), 3);
        QCOMPARE(widget->pageArea()->findChildren<RpPageWidget *>().size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The texts come in a fixed order: title and page number first, the sum at the very
            // end, the last row just before it.
            const QStringList texts = pageTexts(report->page(i));
            QCOMPARE(texts.at(0), QStringLiteral("Поставки за 2024-03-05"));
            QCOMPARE(texts.at(1), QStringLiteral("Страница %1 из 3").arg(i + 1));
        }
        const QStringList last = pageTexts(report->page(2));
        // 3660 is 2 + 4 + ... + 120, sixty even numbers, and 3600 of the next day is 1 + 3 + ... +
        // 119, sixty odd ones. Both days fill three pages, so it is the sum that shows whose rows
        // were read.
        QCOMPARE(last.last(), QStringLiteral("Итого: 3660"));
        QCOMPARE(last.at(last.size() - 2), QStringLiteral("Партия 120"));

        // Another day, then the button: no reload, the new date's rows.
        date->setDate(QDate(2024, 3, 6));
        widget->refreshButton()->click();
        settle(widget);
        // The same pointer proves that the template was not loaded again, which would also have
        // put the date back to 5 March.
        QCOMPARE(widget->report(), report);
        QCOMPARE(report->pageCount(), 3);
        QCOMPARE(pageTexts(report->page(0)).first(), QStringLiteral("Поставки за 2024-03-06"));
        QCOMPARE(pageTexts(report->page(2)).last(), QStringLiteral("Итого: 3600"));

        // A day without deliveries: one page with the headers and a zero sum.
        date->setDate(QDate(2024, 3, 7));
        widget->refreshButton()->click();
        settle(widget);
        QCOMPARE(report->pageCount(), 1);
        QCOMPARE(pageTexts(report->page(0)).last(), QStringLiteral("Итого: 0"));
    }

    // One row for each step that can fail: loading the template, preparing its database, running
    // its query. Each step has its own title on the panel.
    void redPanelForEachStep_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("missing template") << "" << "" << "" << "Ошибка загрузки отчёта!" << "";
        // The host is written as address/port. Port 1 of the own machine normally has no listener,
        // so the connection is refused. The detail ends with the object name the template gives
        // the database.
        QTest::newRow("database does not answer")
            << "deliveries.xml" << "127.0.0.1/1" << "SELECT 1 FROM RDB$DATABASE"
            << "Ошибка подготовки к формированию отчета!" << "\n: Deliveries";
        // "<server>" is a placeholder the test replaces with the fixture's host, which does not
        // exist yet while the rows are built. The tags in the query are there so that markup gets
        // into a failing statement.
        QTest::newRow("sql error") << "deliveries.xml" << "<server>" << "SELECT <b>NOPE</b> FROM DELIVERIES"
                                   << "Ошибка формирования отчёта!" << "Ошибка выполнения запроса.";
    }

    void redPanelForEachStep()
    {
        QFETCH(QString, file);
        QFETCH(QString, host);
        QFETCH(QString, query);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        // A row without a file name writes no template and lists "missing.xml", so the list is
        // valid and the load is what fails.
        if (!file.isEmpty())
            QVERIFY(writeDeliveries(file, host == QLatin1String("<server>") ? fixture->host() : host, query));
        QVERIFY(writeIni({{QStringLiteral("Отчёт"), file.isEmpty() ? QStringLiteral("missing.xml") : file}}));
        // Started after the files are written, so that only opening the page and its run are
        // measured.
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<VisReportPage> page = openReport(QStringLiteral("Отчёт"));
        // A refused connection fails at once; one that never answers within the
        // connection layer's timeout of 5 s.
        QVERIFY(clock.elapsed() < 6000);
        const QStringList panel = redPanel(page->pageWidget());
        QCOMPARE(panel.size(), 2);
        QCOMPARE(panel.at(0), title);
        QVERIFY2(panel.at(1).contains(detail), qPrintable(panel.at(1)));
        QCOMPARE(page->pageWidget()->pageArea()->findChildren<RpPageWidget *>().size(), 0);
        // No pages: print and PDF do nothing.
        ModalScript modals;
        page->pageWidget()->printButton()->click();
        page->pageWidget()->pdfButton()->click();
        QCOMPARE(modals.seen().size(), 0);
    }

    // A cell whose format asks for more places than a double has is refused before the
    // run, named on the red panel and in the log.
    void cellFormatBeyondWhatADoubleShowsGivesTheRedPanel()
    {
        QVERIFY(writeTestRows(QStringLiteral("rows.xml"), QStringLiteral("Строка [Rows.Row #n 1075]")));
        QVERIFY(writeIni({{QStringLiteral("Проба"), QStringLiteral("rows.xml")}}));
        // Created before the page, since the message is logged while the report is being opened.
        ClassLogSpy log;
        std::unique_ptr<VisReportPage> page = openReport(QStringLiteral("Проба"));
        // The comparison is exact, down to the trailing space after the cell's name "RowText". The
        // log has the same text after the panel's title, and once only.
        const QString why =
            QStringLiteral("Некорректный формат \"Rows.Row #n 1075\": после точки от 0 до 1074 знаков : RowText ");
        QCOMPARE(redPanel(page->pageWidget()),
                 (QStringList{QStringLiteral("Ошибка подготовки к формированию отчета!"), why}));
        QCOMPARE(page->pageWidget()->pageArea()->findChildren<RpPageWidget *>().size(), 0);
        QCOMPARE(log.count(QStringLiteral("Ошибка подготовки к формированию отчета! ") + why), 1);
    }

    // The width of a parameter's editor from the template's options: one the smallest
    // screen cannot show is not taken, and the log says so. The int maximum stretched the
    // page past what the painter could paint, and the program crashed.
    void parameterEditorWidthBeyondTheScreenIsNotTaken_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("width"); // -1: the editor's own
        QTest::addColumn<bool>("logged");
        QTest::newRow("a width") << " width = 120 " << 120 << false;
        QTest::newRow("the smallest screen's width") << "width=1280" << 1280 << false;
        QTest::newRow("one pixel more") << "width=1281" << -1 << true;
        QTest::newRow("the int maximum") << "width=2147483647" << -1 << true;
        QTest::newRow("zero") << "width=0" << -1 << true;
        QTest::newRow("negative") << "width=-5" << -1 << true;
        // A value that is no number at all also leaves the editor as it is, but without a line in
        // the log, unlike numbers outside the range.
        QTest::newRow("no number") << "width=wide" << -1 << false;
    }

    // Opens two reports that differ only in the parameter's options. The first gives the editor's
    // natural width, which is the expected one wherever the option is not taken.
    void parameterEditorWidthBeyondTheScreenIsNotTaken()
    {
        QFETCH(QString, option);
        QFETCH(int, width);
        QFETCH(bool, logged);
        // A new parameter for each file, as each report takes its own.
        const auto writeShift = [this](const QString &fileName, const QStringList &options) {
            auto *shift = new RpPrmInt;
            shift->setObjectName(QStringLiteral("Shift"));
            shift->setOptions(options);
            return writeTestRows(fileName, QStringLiteral("[Rows.Row]"), {shift});
        };
        QVERIFY(writeShift(QStringLiteral("plain.xml"), {}));
        QVERIFY(writeShift(QStringLiteral("sized.xml"), {option}));
        QVERIFY(writeIni({{QStringLiteral("Без ширины"), QStringLiteral("plain.xml")},
                          {QStringLiteral("С шириной"), QStringLiteral("sized.xml")}}));
        std::unique_ptr<VisReportPage> page = openReport(QStringLiteral("Без ширины"));
        VisReportPageWdg *widget = page->pageWidget();
        QList<QSpinBox *> editors = widget->parameterRow()->findChildren<QSpinBox *>();
        QCOMPARE(editors.size(), 1);
        const int own = editors.first()->width();
        // The natural width must be below 1280, or the row with the limit itself could not tell a
        // width that was taken from one that was ignored.
        QVERIFY(own > 0 && own < 1280);

        // Created after the first report is open, so its count covers the second report alone.
        ClassLogSpy log;
        widget->reportTree()->setCurrentItem(pageFindItem(widget->reportTree(), QStringLiteral("С шириной")));
        settle(widget);
        QVERIFY2(redPanel(widget).isEmpty(), qPrintable(redPanel(widget).join("\n")));
        // Looked up again: the row now holds the editor of the second report, and the pointers
        // found before belong to the first.
        editors = widget->parameterRow()->findChildren<QSpinBox *>();
        QCOMPARE(editors.size(), 1);
        QCOMPARE(editors.first()->width(), width < 0 ? own : width);
        QCOMPARE(log.count(QStringLiteral("Параметр отчёта \"Shift\": ширина редактора"),
                           QStringLiteral("вне пределов от 1 до 1280")),
                 logged ? 1 : 0);
        // The page shows and paints with the report.
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        QCOMPARE(widget->report()->pageCount(), 1);
        // grab() makes the whole widget paint itself, which is the step a far too wide editor
        // would break.
        QVERIFY(!widget->grab().isNull());
    }

    // A4 is 210 by 297 mm; at 72 points to the inch this gives 595 by 842 points, and the other
    // way round for a lying sheet.
    void pdfHoldsThePages_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("pageSize");
        QTest::newRow("portrait A4") << int(Report::Portrait) << "595 x 842";
        QTest::newRow("landscape A4") << int(Report::Landscape) << "842 x 595";
    }

    void pdfHoldsThePages()
    {
        QFETCH(int, orientation);
        QFETCH(QString, pageSize);
        QVERIFY(writeDeliveries(QStringLiteral("deliveries.xml"), fixture->host(), dayQuery(),
                                Report::Orientation(orientation)));
        QVERIFY(writeIni({{QStringLiteral("Поставки"), QStringLiteral("deliveries.xml")}}));
        std::unique_ptr<VisReportPage> page = openReport(QStringLiteral("Поставки"));
        // Taken from the report, not written as a number, because a lying sheet holds fewer rows
        // and needs more pages. The PDF must then have exactly as many as the screen.
        const int pages = page->pageWidget()->report()->pageCount();
        QVERIFY(pages >= 3);
        const QString pdf = writePdf(page->pageWidget(), QStringLiteral("report.pdf"));
        QVERIFY(!pdf.isEmpty());

        const QString info = pageRunTool(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages))), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+%1 pts").arg(pageSize))), qPrintable(info));
        for (int number = 1; number <= pages; ++number) {
            // The same number as first and last page limits the tool to one page, and "-" sends
            // the text to the standard output, where pageRunTool() reads it.
            const QString text = pageRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(number),
                                                                          QStringLiteral("-l"), QString::number(number),
                                                                          pdf, QStringLiteral("-")});
            QVERIFY2(text.contains(QStringLiteral("Поставки за 2024-03-05")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Страница %1 из %2").arg(number).arg(pages)), qPrintable(text));
            if (number == 1)
                QVERIFY(text.contains(QStringLiteral("Партия 2")));
            if (number == pages)
                QVERIFY(text.contains(QStringLiteral("Итого: 3660")));
        }

        // The first page rendered: the title's frame stands at the left margin (2 cm).
        const QString prefix = folder->filePath(QStringLiteral("page"));
        // At 72 dpi one pixel is one point, so positions in the picture can be compared with the
        // sheet directly. The tool writes a file and prints nothing, hence the check for empty
        // output; that the run succeeded is shown by the picture counted next.
        QVERIFY(pageRunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                         QStringLiteral("-png"), pdf, prefix})
                    .isEmpty());
        // A pattern, because the tool adds the page number to the prefix by itself.
        const QStringList rendered = QDir(folder->path()).entryList({QStringLiteral("page*.png")});
        QCOMPARE(rendered.size(), 1);
        const QImage image(folder->filePath(rendered.first()));
        QCOMPARE(image.size(), orientation == Report::Portrait ? QSize(595, 842) : QSize(842, 595));
        // 2 cm at 72 dpi: 57 points from the left and from the top, the title's frame; the
        // page footer's frame ends 2 cm above the bottom of the sheet.
        const auto darkNear = [&image](int x, int y) {
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    if (qGray(image.pixel(x + dx, y + dy)) < 160)
                        return true;
                }
            }
            return false;
        };
        // 2 cm / 2.54 * 72 = 56.7, rounded to 57. On a standing sheet the checks fall on (57, 67)
        // for the left edge, (157, 57) for the top one and (157, 785) for the footer's lower edge.
        // The points (157, 791) and (20, 20) lie in the margins and must be blank.
        const int margin = 57;
        QVERIFY(darkNear(margin, margin + 10));
        QVERIFY(darkNear(margin + 100, margin));
        QVERIFY(darkNear(margin + 100, image.height() - margin));
        QVERIFY(!darkNear(margin + 100, image.height() - margin + 6));
        QVERIFY(!darkNear(20, 20));
    }

    void printingHonoursThePageRange()
    {
        QVERIFY(writeDeliveries(QStringLiteral("deliveries.xml"), fixture->host(), dayQuery()));
        QVERIFY(writeIni({{QStringLiteral("Поставки"), QStringLiteral("deliveries.xml")}}));
        std::unique_ptr<VisReportPage> page = openReport(QStringLiteral("Поставки"));
        VisReportPageWdg *widget = page->pageWidget();

        // The dialog offers every page; cancelled, nothing is printed.
        ModalScript modals;
        // The zeros stay if the dialog is not a print dialog, and then the comparison with 1, 3,
        // 1, 3 fails. Capturing the variables by reference is fine because click() returns after
        // the dialog has closed.
        int from = 0, to = 0, min = 0, max = 0;
        modals.answer([&](QDialog *dialog) {
            auto *print = qobject_cast<QPrintDialog *>(dialog);
            if (print) {
                from = print->fromPage();
                to = print->toPage();
                min = print->minPage();
                max = print->maxPage();
            }
            return int(QDialog::Rejected);
        });
        widget->printButton()->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(QList<int>({from, to, min, max}), QList<int>({1, 3, 1, 3}));

        // Pages 2 to 3 of the range reach the device, on the template's A4.
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = folder->filePath(QStringLiteral("range.pdf"));
        printer.setOutputFileName(pdf);
        // Both settings are needed: the numbers count from 1 and include both ends, and the print
        // range says that they are to be used.
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        QVERIFY(widget->paintPages(&printer));
        const QString info = pageRunTool(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
        const QString text = pageRunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        // The pages keep their numbers in the whole report: the first sheet printed reads 2 of 3,
        // not 1 of 2.
        QVERIFY(!text.contains(QStringLiteral("Страница 1 из 3")));
        QVERIFY(text.contains(QStringLiteral("Страница 2 из 3")));
        QVERIFY(text.contains(QStringLiteral("Страница 3 из 3")));
    }

    // A blank button tells the operator nothing: refresh, print and PDF show pictures.
    void everyButtonShowsAPicture()
    {
        VisReportPageWdg bare;
        // The count guards the check after it: with no buttons found, the list of blank ones would
        // be empty as well.
        QCOMPARE(bare.findChildren<QPushButton *>().size(), 3);
        const QStringList blank = wemtest::blankButtons(&bare);
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QStringLiteral("; "))));
    }

    void pageFitsTheScreen()
    {
        QVERIFY(writeDeliveries(QStringLiteral("deliveries.xml"), fixture->host(), dayQuery()));
        QVERIFY(writeIni({{QStringLiteral("Поставки"), QStringLiteral("deliveries.xml")}}));
        std::unique_ptr<VisReportPage> page = openReport(QStringLiteral("Поставки"));
        QWidget *widget = page->widget();
        // Measured with a report loaded, so that the editors and the pages count towards the size.
        // 1280 by 1024 is the limit.
        const QSize size = screenfit::defaultSize(widget);
        QVERIFY2(size.width() <= 1280 && size.height() <= 1024,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        QVERIFY2(screenfit::cutCaptions(widget).isEmpty(), qPrintable(screenfit::cutCaptions(widget).join("\n")));

        // An error can be shown without any report, which is why a bare widget is enough here.
        VisReportPageWdg bare;
        bare.showError(QStringLiteral("Ошибка загрузки отчёта!"), QStringLiteral("<b>нет файла</b>"));
        // findChildren() lists a parent before what it contains, so the first widget is the panel
        // itself and not one of its labels.
        QWidget *panel = bare.pageArea()->findChildren<QWidget *>().value(0);
        QVERIFY(panel);
        QCOMPARE(panel->size(), QSize(400, 600));
        // The tags must come back as typed; redPanel() has also checked that the label shows them
        // as plain text.
        QCOMPARE(redPanel(&bare).value(1), QStringLiteral("<b>нет файла</b>"));
    }

    // The list of a parameter read from the database fills its box once the report is
    // prepared; the choice goes into the next run.
    void choiceListFillsItsBox()
    {
        QVERIFY(writeLots(QStringLiteral("lots.xml")));
        QVERIFY(writeIni({{QStringLiteral("Партия"), QStringLiteral("lots.xml")}}));
        std::unique_ptr<VisReportPage> page = openReport(QStringLiteral("Партия"));
        VisReportPageWdg *widget = page->pageWidget();
        QVERIFY2(redPanel(widget).isEmpty(), qPrintable(redPanel(widget).join("\n")));
        auto *box = widget->parameterRow()->findChild<QComboBox *>();
        QVERIFY(box);
        // The entries follow the order of the list's query, and the first is chosen by itself, so
        // the first run already has a value for [Lot].
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        QCOMPARE(items, (QStringList{"Партия 1", "Партия 2", "Партия 3"}));
        QCOMPARE(box->currentText(), QStringLiteral("Партия 1"));
        // Text 3 is the first row of the listing; the title and the page number come before it.
        QCOMPARE(pageTexts(widget->report()->page(0)).at(3), QStringLiteral("Партия 1"));

        box->setCurrentText(QStringLiteral("Партия 3"));
        widget->refreshButton()->click();
        settle(widget);
        QVERIFY2(redPanel(widget).isEmpty(), qPrintable(redPanel(widget).join("\n")));
        QCOMPARE(pageTexts(widget->report()->page(0)).at(3), QStringLiteral("Партия 3"));
        // One row is left, so the sum is the tons of the third delivery alone.
        QCOMPARE(pageTexts(widget->report()->page(0)).last(), QStringLiteral("Итого: 3"));
    }

    // The database falls silent after the attach (a relay stops passing anything) once
    // the report is shown: generating again, and loading the report again, never hold the
    // page; the ticks go on, print and PDF wait, and the operator reads which database
    // does not answer; no pages are shown as the report's. A report chosen meanwhile
    // replaces the run that is out.
    void aServerFallingSilentAfterTheAttachNeverHoldsThePage_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::newRow("generate again") << "refresh" << "Ошибка формирования отчёта!";
        QTest::newRow("load again") << "run" << "Ошибка подготовки к формированию отчета!";
        QTest::newRow("another report meanwhile") << "replace" << "";
    }

    void aServerFallingSilentAfterTheAttachNeverHoldsThePage()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        // Without a server there is no network connection that a relay could stand in.
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        // The relay stands between the page and the real server. The port is what follows the
        // slash in the fixture's host: a host ending in /3050 gives 3050.
        auto proxy = std::make_unique<StallingProxy>(quint16(fixture->host().section(QLatin1Char('/'), 1).toUInt()));
        QVERIFY(proxy->isListening());
        const QString host = proxy->firebirdHost();
        QVERIFY(writeDeliveries(QStringLiteral("deliveries.xml"), host, dayQuery()));
        QVERIFY(writeTestRows(QStringLiteral("rows.xml")));
        QVERIFY(writeIni({{QStringLiteral("Поставки"), QStringLiteral("deliveries.xml")},
                          {QStringLiteral("Проба"), QStringLiteral("rows.xml")}}));
        std::unique_ptr<VisReportPage> page = openReport(QStringLiteral("Поставки"));
        VisReportPageWdg *widget = page->pageWidget();
        QVERIFY2(redPanel(widget).isEmpty(), qPrintable(redPanel(widget).join("\n")));
        // The first run has to succeed through the relay: it shows that the connection works and
        // leaves three pages that must be gone as soon as the next run begins.
        QCOMPARE(widget->report()->pageCount(), 3);

        // Declared after the relay, so it is destroyed first and does not outlast the pointer it
        // was given.
        StallingProxyRescue rescue(proxy);
        proxy->stall();
        ModalScript modals;
        // Counts the seconds in which the event loop was really serving timers. A page that waited
        // on the database itself would let no ticks through.
        int ticks = 0;
        WemTimer tick;
        tick.setInterval(1000);
        connect(&tick, &WemTimer::timeout, [&ticks] { ++ticks; });
        tick.start();
        StallMeter meter;
        QTreeWidget *tree = widget->reportTree();
        if (action == QLatin1String("run")) {
            // Another report has to come in between: making the current item current again is no
            // change for the tree, and nothing would be loaded.
            tree->setCurrentItem(pageFindItem(tree, QStringLiteral("Проба")));
            tree->setCurrentItem(pageFindItem(tree, QStringLiteral("Поставки")));
        } else {
            widget->refreshButton()->click();
        }
        // Checked straight after the click, with no event loop between: the run was started and
        // left to a worker, and the old pages were already taken away so that they cannot be read
        // as the new result.
        QVERIFY(widget->isBusy());
        QCOMPARE(widget->pageArea()->findChildren<RpPageWidget *>().size(), 0);
        QCOMPARE(widget->report()->pageCount(), 0);
        // Clicked while the run is out. That neither opens a dialog is checked at the end, where
        // no modal may have been seen.
        widget->printButton()->click();
        widget->pdfButton()->click();
        if (action == QLatin1String("replace"))
            tree->setCurrentItem(pageFindItem(tree, QStringLiteral("Проба")));
        // With the timeout of 5 s the condition is more than 2 * 5000 / 1000 = 10 ticks, so it is
        // met at the eleventh, within the limit of 15 s. Going past two timeouts leaves time for
        // the silent run to give up, even one that has been replaced.
        QVERIFY(wemtest::advanceUntil([&] { return ticks > 2 * FbAttacher::connectTimeoutMs / 1000; },
                                      FbAttacher::connectTimeoutMs * 3));
        // Lets what is still queued reach the page before the panel and the meter are read.
        QCoreApplication::processEvents();
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        meter.stop();
        QVERIFY(!widget->isBusy());
        QCOMPARE(modals.seen().size(), 0);
        QVERIFY(widget->printButton()->isEnabled());
        QVERIFY(widget->pdfButton()->isEnabled());
        const QStringList panel = redPanel(widget);
        // A row without a title is the one where another report was chosen. The late failure of
        // the first run must leave no trace: no panel, one page, and the title of the report
        // chosen last.
        if (title.isEmpty()) {
            // The chosen report stands; the answer of the one replaced is not shown.
            QVERIFY2(panel.isEmpty(), qPrintable(panel.join("\n")));
            QCOMPARE(widget->report()->pageCount(), 1);
            QCOMPARE(pageTexts(widget->report()->page(0)).first(), QStringLiteral("Проба"));
            QCOMPARE(widget->pageArea()->findChildren<RpPageWidget *>().size(), 1);
            return;
        }
        QCOMPARE(panel.size(), 2);
        QCOMPARE(panel.at(0), title);
        // The details have to name the host, the database file and, at the end, the object name in
        // the template, so the operator can tell which database is meant.
        QVERIFY2(panel.at(1).contains(FbAttacher::noAnswerText(host)), qPrintable(panel.at(1)));
        QVERIFY2(panel.at(1).contains(fixture->path()), qPrintable(panel.at(1)));
        QVERIFY2(panel.at(1).endsWith(QStringLiteral("\n: Deliveries")), qPrintable(panel.at(1)));
        QCOMPARE(widget->pageArea()->findChildren<RpPageWidget *>().size(), 0);
        QCOMPARE(widget->report()->pageCount(), 0);
    }

    // The designer's test run of a template whose database never answers: the window
    // and the designer go on, and the run says which database does not answer.
    void designerRunOfASilentDatabaseHoldsNothingUp()
    {
        auto silent = std::make_unique<SilentServer>();
        QVERIFY(silent->isListening());
        const QString host = QStringLiteral("127.0.0.1/%1").arg(silent->port());
        QVERIFY(writeDeliveries(QStringLiteral("silent.xml"), host, dayQuery()));
        // The designer gets a settings file in the test's folder, so the test does not touch the
        // settings of whoever runs it.
        QSettings settings(folder->filePath(QStringLiteral("designer.ini")), QSettings::IniFormat);
        ReportInspector designer(nullptr, &settings, folder->filePath(QStringLiteral("silent.xml")));
        // Should the run wait on the server after all, the server goes and the test fails on
        // the stall (or on what the run then says) instead of hanging.
        const PeerRescue<SilentServer> rescue(silent);
        designer.action(QStringLiteral("Запуск проекта"))->trigger();
        // A guarded pointer, since the window is not owned by the test: it turns null should the
        // window be deleted.
        const QPointer<VisReportPageWdg> window = designer.lastRunWindow();
        QVERIFY(window);
        // Measured from the run's window standing: building and showing a window holds a
        // loaded machine's GUI thread for a second by itself, no wait on the server.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        StallMeter meter;
        window->reportTree()->setCurrentItem(window->reportTree()->topLevelItem(0));
        // Choosing the report must return at once with the run still out. Its end is then awaited
        // for up to two connection timeouts.
        QVERIFY(window->isBusy());
        QVERIFY(wemtest::advanceUntil([&] { return !window->isBusy(); }, FbAttacher::connectTimeoutMs * 2));
        QCoreApplication::processEvents();
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        const QStringList panel = redPanel(window);
        QCOMPARE(panel.value(0), QStringLiteral("Ошибка подготовки к формированию отчета!"));
        QVERIFY2(panel.value(1).contains(FbAttacher::noAnswerText(host)), qPrintable(panel.value(1)));
        QVERIFY2(panel.value(1).endsWith(QStringLiteral("\n: Deliveries")), qPrintable(panel.value(1)));
        window->close();
    }
};

WEM_TEST_MAIN(TestVisReportPage)
#include "tst_visreportpage.moc"
