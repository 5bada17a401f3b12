// Bounds of report templates. A length, a font size or a page limit out of bounds is
// refused when the report is prepared, naming the object; every class a template holds,
// walked through the template reader with extreme numbers and texts of a megabyte,
// prepares, generates and prints in bounded time and memory; the failures that the report
// page shows quote names and paths cut.

#include "tests/support/wemtest.h"

#include "core/filetext.h"
#include "reports/engine/lsfilter.h"
#include "reports/engine/reportbounds.h"
#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rpclassfactory.h"
#include "reports/engine/rpdatasetcsv.h"
#include "reports/engine/rpdatasetext.h"
#include "reports/engine/rpdatasetsql.h"
#include "reports/engine/rpdatasettest.h"
#include "reports/engine/rpdbibpp.h"
#include "reports/engine/rpprmcombobox.h"
#include "reports/engine/rpprmdate.h"
#include "reports/engine/rpprmint.h"
#include "reports/engine/rpprmsqlcombobox.h"
#include "reports/engine/rpprmtime.h"
#include "reports/page/reportpageoutput.h"
#include "reports/page/visreportpage.h"
#include "reports/page/visreportpagewdg.h"
#include "tests/support/classlogspy.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/forkedstep.h"
#include "tests/support/longnamequote.h"
#include "tests/support/reportbuilder.h"
#include "tests/support/threadcputime.h"

#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMetaProperty>
#include <QPainter>
#include <QPrinter>
#include <QScriptEngine>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <malloc.h>
#include <memory>
#include <unistd.h>

using namespace reportbuild;

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// The processor time of its thread a step of the walk may take, which a loaded machine
// hardly changes. A sound step takes 75 ms at the most: printing five pages twice (an
// image and a PDF) with a memo of a megabyte in their header, cut to what a cell paints.
// Painted whole, the megabyte took 2.2 s. A band that took no room, with every row on
// one page until the run's memory was spent, took 1.0 to 1.4 s for two million rows; its
// failure, which names the memory rather than the page limit, tells it surely. A second
// keeps a machine four times slower clear of the bound, and the painting above it.
constexpr qint64 walkStepBoundNs = qint64(1000) * 1000 * 1000;
// Between the parts of a walk's answer: failures' texts hold line breaks.
const QChar walkSeparator(0x1f);
// Rows of the data set when the walk generates once more.
constexpr int walkManyRows = 2000000;
// The page limit of the walk's runs, set for the test: a template's limit above it runs
// as it, and the run of two million rows stops there rather than at the station's ten
// thousand pages, which took 0.4 s.
constexpr int walkPageLimit = 1000;
// The real time a run of runHoldsABoundedMemory may take in its child: a sound one takes
// 0.6 s at the most, a few seconds beside sixteen busy loops; one that is not stopped
// runs until its memory is spent, or for ever. Eight rows that all ran for ever would
// still end within the program's time limit.
constexpr int runChildMs = 60000;
// The processor time of laying out and painting the report page's panel. A panel of cut
// names takes 5 ms; one that quoted a name or a path of 4 MB whole, 2.6 s.
constexpr qint64 panelBoundNs = qint64(500) * 1000 * 1000;

// A name or a path of 4 MB, as longNameQuoteFault looks for it.
QString longName()
{
    return QString(4 << 20, QLatin1Char('n'));
}

// The listing over a test data set "Rows" of count rows, with a shape in its page header.
Report *boundsListing(int count)
{
    Report *report = listing();
    auto *rows = new RpDataSetTest;
    rows->setObjectName(QStringLiteral("Rows"));
    rows->setCount(count);
    report->addChild(rows);
    report->pageTemplate()->pageHeader()->addChild(shape(QStringLiteral("Frame"), RpShape::rectangle, {0, 0}, {17, 1}));
    return report;
}

// The thermometry report's shape: rows of a hanger's name and its six temperatures, each
// temperature with the demo's script, which names a sensor's fault or marks a reading
// past the thresholds; without the scripts when scripted is false. The test data set
// reads a field named like a number as that number: a fault, readings above, within and
// below the thresholds.
Report *thermometryListing(int rowCount, bool scripted)
{
    Report *report = boundsListing(rowCount);
    report->setNeedTwoPasses(false);
    report->setMaxPageCount(ReportBounds::maxPageLimit);
    auto *rows = report->findChild<RpMainData *>(QStringLiteral("RowBand"));
    rows->setHeight(0.6);
    report->findChild<RpMemo *>(QStringLiteral("RowText"))->setSize({3, 0.6});
    const QStringList readings{QStringLiteral("3010"), QStringLiteral("40"), QStringLiteral("20"),
                               QStringLiteral("3001"), QStringLiteral("36"), QStringLiteral("10")};
    for (int i = 0; i < readings.size(); ++i) {
        const QString field = QStringLiteral("Rows.%1").arg(readings.at(i));
        RpMemo *cell = memo(QStringLiteral("T%1").arg(i + 1), QStringLiteral("[%1]").arg(field), {3.0 + 2 * i, 0},
                            {2, 0.6});
        if (scripted)
            cell->setScript({QStringLiteral("var t = parseFloat(String(memo.getValue(\"%1\")));").arg(field),
                             QStringLiteral("if (isNaN(t)) {"),
                             QStringLiteral("} else if (t >= 3000) {"),
                             QStringLiteral("    memo.setText(t == 3010 ? \"КЗ\" : t == 3011 ? \"ОБР\" : "
                                            "t == 3012 ? \"?\" : t == 3013 ? \"Д?\" : t == 3001 ? \"ОС\" : "
                                            "t == 3000 ? \"М?\" : \"\");"),
                             QStringLiteral("} else if (t > 35) {"),
                             QStringLiteral("    memo.setBackgroundColor(0xff8080);"),
                             QStringLiteral("} else if (t < 15) {"),
                             QStringLiteral("    memo.setBackgroundColor(0x80c0ff);"),
                             QStringLiteral("}")});
        rows->addChild(cell);
    }
    return report;
}

// The bytes the process has in memory, once the allocator has given back what it holds
// free; 0 when they cannot be read.
qint64 residentBytes()
{
    malloc_trim(0);
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    long size = 0;
    long resident = 0;
    const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
    std::fclose(statm);
    return read == 2 ? qint64(resident) * sysconf(_SC_PAGESIZE) : 0;
}

// The texts of the labels of a widget, in their order.
QStringList labelTexts(QWidget *widget)
{
    QStringList texts;
    for (QLabel *label : widget->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

// The template a walk row changes: every class of the factory in a report that prepares
// and generates five pages, each of which repeats what its page header prints. The
// database classes, which reach for a server, and the outside data set, which fails
// without a source, stand in it only for their own rows, each over a database that does
// not exist.
Report *walkTemplate(const QString &className, const QString &folder)
{
    Report *report = boundsListing(100);
    auto *number = new RpPrmInt;
    number->setObjectName(QStringLiteral("Number"));
    report->addChild(number);
    auto *day = new RpPrmDate;
    day->setObjectName(QStringLiteral("Day"));
    report->addChild(day);
    auto *moment = new RpPrmTime;
    moment->setObjectName(QStringLiteral("Moment"));
    report->addChild(moment);
    auto *choice = new RpPrmComboBox;
    choice->setObjectName(QStringLiteral("Choice"));
    choice->setItems({QStringLiteral("a"), QStringLiteral("b")});
    report->addChild(choice);
    QFile csvFile(folder + QStringLiteral("/rows.csv"));
    if (csvFile.open(QIODevice::WriteOnly))
        csvFile.write("Name;Weight\nA;1\nB;2\n");
    csvFile.close();
    auto *csv = new RpDataSetCsv;
    csv->setObjectName(QStringLiteral("Csv"));
    csv->setFileName(csvFile.fileName());
    report->addChild(csv);
    RpPage *page = report->pageTemplate();
    auto *csvBand = band<RpMainData>(QStringLiteral("CsvBand"), 1.0, {memo(QStringLiteral("CsvText"), "[Csv.Name]")});
    csvBand->setDataSetName(QStringLiteral("Csv"));
    page->addChild(csvBand);

    const QString missing = folder + QStringLiteral("/missing.fdb");
    if (className == QLatin1String("RpDbIBPP")) {
        auto *db = new RpDbIBPP;
        db->setObjectName(QStringLiteral("Db"));
        db->setDatabaseName(missing);
        report->addChild(db);
    } else if (className == QLatin1String("RpDataSetSql")) {
        auto *sql = new RpDataSetSql;
        sql->setObjectName(QStringLiteral("Sql"));
        sql->setDatabaseName(missing);
        sql->setQuery({QStringLiteral("SELECT 1 AS ONE FROM RDB$DATABASE")});
        report->addChild(sql);
        auto *sqlBand =
            band<RpMainData>(QStringLiteral("SqlBand"), 1.0, {memo(QStringLiteral("SqlText"), "[Sql.ONE]")});
        sqlBand->setDataSetName(QStringLiteral("Sql"));
        page->addChild(sqlBand);
    } else if (className == QLatin1String("RpPrmSqlComboBox")) {
        auto *list = new RpPrmSqlComboBox;
        list->setObjectName(QStringLiteral("SqlChoice"));
        list->setDbName(QStringLiteral("Db"));
        report->addChild(list);
    } else if (className == QLatin1String("RpDataSetExt")) {
        auto *ext = new RpDataSetExt;
        ext->setObjectName(QStringLiteral("Ext"));
        report->addChild(ext);
        auto *extBand = band<RpMainData>(QStringLiteral("ExtBand"), 1.0, {memo(QStringLiteral("ExtText"), "[Ext.A]")});
        extBand->setDataSetName(QStringLiteral("Ext"));
        page->addChild(extBand);
    }
    return report;
}

// Sets one value in a template file as a file would hold it: the property of the first
// object of the class, or a part of it (a font's size, a size's width), or the object's
// name for "@name". False when the file cannot be read or written.
bool walkSetValue(const QString &file, const QString &className, const QString &property, const QString &part,
                  const QString &value)
{
    QFile in(file);
    QDomDocument document;
    if (!in.open(QIODevice::ReadOnly) || !document.setContent(&in))
        return false;
    in.close();
    QDomElement target;
    const QDomNodeList objects = document.elementsByTagName(QStringLiteral("object"));
    for (int i = 0; i < objects.size() && target.isNull(); ++i) {
        const QDomElement object = objects.at(i).toElement();
        if (object.attribute(QStringLiteral("class")) == className)
            target = object;
    }
    if (target.isNull())
        return false;
    if (property == QLatin1String("@name")) {
        target.setAttribute(QStringLiteral("name"), value);
    } else {
        QDomElement element;
        for (QDomElement child = target.firstChildElement(QStringLiteral("property")); !child.isNull();
             child = child.nextSiblingElement(QStringLiteral("property"))) {
            if (child.attribute(QStringLiteral("propname")) == property)
                element = child;
        }
        if (element.isNull()) {
            element = document.createElement(QStringLiteral("property"));
            element.setAttribute(QStringLiteral("propname"), property);
            target.insertBefore(element, target.firstChildElement(QStringLiteral("object")));
        }
        if (!part.isEmpty()) {
            QDomElement sub = element.firstChildElement(part);
            if (sub.isNull())
                sub = element.appendChild(document.createElement(part)).toElement();
            element = sub;
        }
        while (element.hasChildNodes())
            element.removeChild(element.firstChild());
        element.appendChild(document.createTextNode(value));
    }
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    out.write(document.toByteArray());
    return out.error() == QFileDevice::NoError;
}

// The steps of a walk's run, in their order.
const char *const walkSteps[] = {"loading", "preparing", "generating", "printing", "two million rows"};

// Loads, prepares, generates and prints the template, then generates it once more over
// two million rows, as far as the steps succeed: for each step run, whether it succeeded,
// its failure's text and its processor time, and then the page limit the template holds.
QByteArray walkRun(const QString &file, const QString &folder)
{
    Report report;
    RpClassFactory factory;
    LSFilter filter;
    QStringList parts;
    const auto step = [&parts](const std::function<bool()> &work, const std::function<QString()> &failure) {
        const qint64 start = threadCpuTime();
        const bool done = work();
        const qint64 spent = threadCpuTime() - start;
        parts << QString::number(done) << (done ? QString() : failure()) << QString::number(spent);
        return done;
    };
    const auto reportError = [&report] { return report.errorString(); };
    const auto ran = [&] {
        step([&] { return filter.load(file, &report, &factory); }, [] { return LSFilter::errorString(); })
            && step([&] { return report.prepare(); }, reportError)
            && step([&] { return report.generate(); }, reportError)
            && step(
                [&] {
                    QImage image(600, 850, QImage::Format_ARGB32);
                    for (int i = 0; i < report.pageCount(); ++i) {
                        image.fill(Qt::white);
                        QPainter painter(&image);
                        report.page(i)->paint(&painter, report.drawBox());
                    }
                    QPrinter pdf(QPrinter::ScreenResolution);
                    pdf.setOutputFormat(QPrinter::PdfFormat);
                    pdf.setOutputFileName(folder + QStringLiteral("/walk.pdf"));
                    prepareReportPrinter(&report, &pdf);
                    return paintReportPages(&report, &pdf);
                },
                [] { return QStringLiteral("not printed"); })
            && step(
                [&] {
                    if (auto *rows = report.findChild<RpDataSetTest *>(QStringLiteral("Rows")))
                        rows->setCount(walkManyRows);
                    return report.generate();
                },
                reportError);
    };
    ran();
    parts << QString::number(report.maxPageCount());
    return parts.join(walkSeparator).toUtf8();
}

// The classes of a walk that stand over a database that does not exist: each fails when
// its database is reached, naming it.
bool walkOverMissingDatabase(const QString &className)
{
    return className == QLatin1String("RpDbIBPP") || className == QLatin1String("RpPrmSqlComboBox")
           || className == QLatin1String("RpDataSetSql");
}

// The database is named by its file, by the report's name for it ("Db"), or, when the
// value changed is its name, by that value, cut.
bool walkNamesMissingDatabase(const QString &value, const QString &error)
{
    return error.contains(QStringLiteral("missing.fdb")) || error.contains(QStringLiteral("Db"))
           || error.startsWith(QStringLiteral("Ошибка подключения к базе данных."))
           || (value.size() >= 100 && error.startsWith(value.left(100)));
}

// Whether a walk's template was refused when prepared for a reason its value gives: a
// number out of bounds, refused naming its object; a date or time format too long; the
// database a class stands over.
bool walkPreparationRefusal(const QString &className, const QString &value, const QString &error)
{
    if (value.size() < 100)
        return error.startsWith(QStringLiteral("Объект отчёта \""))
               && error.contains(QStringLiteral("(%1)").arg(className));
    if (className == QLatin1String("RpPrmDate") || className == QLatin1String("RpPrmTime"))
        return error.contains(QStringLiteral("формат даты и времени длиннее 256 знаков"));
    return walkOverMissingDatabase(className) && walkNamesMissingDatabase(value, error);
}

// Whether a walk's first run, of a hundred rows, failed for a reason its value gives: rows
// without end that reach the page limit, a data file that does not open, the database a
// data set stands over.
bool walkGenerationRefusal(const QString &className, const QString &property, const QString &value, int pageLimit,
                           const QString &error)
{
    if (className == QLatin1String("RpDataSetTest") && property == QLatin1String("count"))
        return error == QStringLiteral("Ограничение количества страниц %1...").arg(pageLimit);
    if (className == QLatin1String("RpDataSetCsv") && property == QLatin1String("fileName"))
        return error == QStringLiteral("Ошибка открытия файла!");
    return walkOverMissingDatabase(className) && walkNamesMissingDatabase(value, error);
}

// Rows of a query that never end, a thousand to the third power, each with a text of two
// thousand characters, so that few of them fill the memory a run may hold.
const char *const endlessRowsQuery =
    "WITH RECURSIVE R (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL SELECT N + 1 FROM R WHERE N < 1000) "
    "SELECT 1 AS N, CAST(LPAD('', 2000, 'x') AS VARCHAR(2000)) AS T FROM R A, R B, R C";
// Lines of ten short values: a line of the file holds thirty times its length as rows.
constexpr int csvManyLines = 1500000;
// What a child of a read may take beyond the test program: the run's memory and the
// database engine's, with room to spare; the rows of a read without bounds pass it.
constexpr qint64 readChildMemory = qint64(1) << 30;

// The listing "Архив" over the data set "S" of the field N summed, a page limit of a
// hundred; a band of no height without cells makes it a report of totals only. A report
// of one pass makes its texts as it lays its cells out.
Report *readListing(bool totalsOnly, bool twoPasses)
{
    Listing spec;
    spec.dataSet = QStringLiteral("S");
    spec.rowText = QStringLiteral("[S.N]");
    spec.sumField = QStringLiteral("N");
    spec.twoPasses = twoPasses;
    Report *report = listing(spec);
    report->setObjectName(QStringLiteral("Архив"));
    if (totalsOnly) {
        auto *rows = report->findChild<RpMainData *>(QStringLiteral("RowBand"));
        rows->setHeight(0);
        delete rows->takeGraphicObject(report->findChild<RpMemo *>(QStringLiteral("RowText")));
    }
    return report;
}

// Prepares and generates the report in a child process: whether it was made, its pages,
// its error, and its last page's last text.
ForkedStep readRun(const std::function<Report *()> &build)
{
    return ForkedStep::run(
        [&] {
            std::unique_ptr<Report> report(build());
            const bool made = report->prepare() && report->generate();
            const QStringList last = report->pageCount() > 0 ? pageTexts(report->page(report->pageCount() - 1))
                                                             : QStringList();
            return QStringLiteral("%1%2%3%2%4%2%5")
                .arg(made)
                .arg(walkSeparator)
                .arg(report->pageCount())
                .arg(report->errorString().left(1000), last.value(last.size() - 1))
                .toUtf8();
        },
        120000, readChildMemory);
}

} // namespace

class TestReportBounds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The script engine reserves a gigabyte of address space for its code when it is
        // first used: reserved here, it is part of what the walk's children start from,
        // not of the memory their steps may take.
        QScriptEngine engine;
        engine.evaluate(QStringLiteral("1 + 1"));
    }

    void cleanup() { ReportBounds::setRunLimits(0, 0); }

    // The data set of the listing never ends: a template that got past preparation with
    // such a band would fill one page for ever.
    void lengthOutOfBoundsIsRefusedWhenPrepared_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("named");
        const QList<QPair<const char *, double>> heights{{"-1", -1.0},
                                                         {"NaN", notANumber},
                                                         {"inf", infinity},
                                                         {"-inf", -infinity},
                                                         {"1e308", 1e308},
                                                         {"just below nought", -0.001}};
        for (const char *bandName : {"RowBand", "PageHeader", "PageFooter", "DataHeader", "DataFooter"}) {
            for (const auto &height : heights)
                QTest::addRow("%s height %s", bandName, height.first)
                    << bandName << QByteArray("height") << QVariant(height.second) << "height";
        }
        QTest::newRow("page width 0") << "Лист" << QByteArray("width") << QVariant(0.0) << "width";
        QTest::newRow("page height NaN") << "Лист" << QByteArray("height") << QVariant(notANumber) << "height";
        QTest::newRow("page height 1e308") << "Лист" << QByteArray("height") << QVariant(1e308) << "height";
        QTest::newRow("page margin -inf") << "Лист" << QByteArray("marginTop") << QVariant(-infinity) << "marginTop";
        QTest::newRow("page margin beyond ten metres")
            << "Лист" << QByteArray("marginLeft") << QVariant(ReportBounds::maxLength * 2) << "marginLeft";
        QTest::newRow("memo position NaN")
            << "RowText" << QByteArray("pos") << QVariant(QPointF(notANumber, 0)) << "pos.x";
        QTest::newRow("memo position 1e308")
            << "RowText" << QByteArray("pos") << QVariant(QPointF(0, 1e308)) << "pos.y";
        QTest::newRow("memo size inf") << "Title" << QByteArray("size") << QVariant(QSizeF(infinity, 1))
                                       << "size.width";
        QTest::newRow("memo size -1e308")
            << "Title" << QByteArray("size") << QVariant(QSizeF(1, -1e308)) << "size.height";
        QTest::newRow("memo margin NaN") << "Total" << QByteArray("marginBottom") << QVariant(notANumber)
                                         << "marginBottom";
        QTest::newRow("memo frame 1e308") << "Total" << QByteArray("frameWidth") << QVariant(1e308) << "frameWidth";
        QFont huge(QStringLiteral("Times"));
        huge.setPointSize(ReportBounds::maxFontPointSize + 1);
        QTest::newRow("memo font too large") << "Columns" << QByteArray("font") << QVariant(huge) << "font.size";
        QTest::newRow("shape line inf") << "Frame" << QByteArray("lineWidth") << QVariant(infinity) << "lineWidth";
        QTest::newRow("shape size NaN") << "Frame" << QByteArray("size") << QVariant(QSizeF(17, notANumber))
                                        << "size.height";
        QTest::newRow("page width below half a millimetre")
            << "Лист" << QByteArray("width") << QVariant(ReportBounds::minHeight / 2) << "width";
        QTest::newRow("page limit 0") << "Новый отчёт" << QByteArray("maxPageCount") << QVariant(0) << "maxPageCount";
    }

    void lengthOutOfBoundsIsRefusedWhenPrepared()
    {
        QFETCH(QString, objectName);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        QFETCH(QString, named);
        std::unique_ptr<Report> report(boundsListing(INT_MAX));
        QObject *object = report->objectName() == objectName ? report.get() : report->findChild<QObject *>(objectName);
        QVERIFY(object);
        QVERIFY(object->setProperty(property.constData(), value));
        const QString expected = QStringLiteral("Объект отчёта \"%1\" (%2): %3 = ")
                                     .arg(objectName, QString::fromLatin1(object->metaObject()->className()), named);
        QVERIFY2(!report->prepare(), "prepared");
        QVERIFY2(report->errorString().startsWith(expected), qPrintable(report->errorString()));
        QVERIFY(!report->isPrepared());
        // The screen's preparation refuses it the same, before any database.
        bool answered = false;
        bool ok = true;
        QObject context;
        report->prepareOffThread(&context, [&](bool prepared) {
            answered = true;
            ok = prepared;
        });
        QVERIFY(answered);
        QVERIFY(!ok);
        QVERIFY2(report->errorString().startsWith(expected), qPrintable(report->errorString()));
    }

    void lengthsAtTheBoundsArePrepared_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("the lowest band") << "RowBand" << QByteArray("height") << QVariant(ReportBounds::minHeight);
        QTest::newRow("the highest page") << "Лист" << QByteArray("height") << QVariant(ReportBounds::maxLength);
        QTest::newRow("a memo far left") << "RowText" << QByteArray("pos")
                                         << QVariant(QPointF(-ReportBounds::maxLength, 0));
        QTest::newRow("a line of no height") << "Frame" << QByteArray("size") << QVariant(QSizeF(17, 0));
        QTest::newRow("a font sized in pixels") << "Title" << QByteArray("font") << QVariant([] {
            QFont font;
            font.setPixelSize(12);
            return font;
        }());
        QTest::newRow("the largest font") << "Title" << QByteArray("font") << QVariant([] {
            QFont font;
            font.setPointSize(ReportBounds::maxFontPointSize);
            return font;
        }());
        QTest::newRow("the highest page limit")
            << "Новый отчёт" << QByteArray("maxPageCount") << QVariant(ReportBounds::maxPageLimit);
    }

    void lengthsAtTheBoundsArePrepared()
    {
        QFETCH(QString, objectName);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        std::unique_ptr<Report> report(boundsListing(3));
        QObject *object = report->objectName() == objectName ? report.get() : report->findChild<QObject *>(objectName);
        QVERIFY(object);
        QVERIFY(object->setProperty(property.constData(), value));
        QVERIFY2(report->prepare(), qPrintable(report->errorString()));
        QVERIFY2(report->generate(), qPrintable(report->errorString()));
    }

    // A page limit above what one run may make is kept in the template and runs as that
    // bound: a template that made a few hundred pages under it still makes them, and one
    // whose rows never end stops at the bound.
    void pageLimitAboveTheBoundIsClampedWhenRun_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("pages");
        // 22 rows on the first page, 23 on each further one.
        const int rowsOf244Pages = 22 + 23 * 242 + 10;
        QTest::newRow("100000, 244 pages") << 100000 << rowsOf244Pages << 244;
        QTest::newRow("INT_MAX, 244 pages") << INT_MAX << rowsOf244Pages << 244;
        QTest::newRow("100000, rows without end") << 100000 << INT_MAX << 0;
    }

    void pageLimitAboveTheBoundIsClampedWhenRun()
    {
        QFETCH(int, limit);
        QFETCH(int, rowCount);
        QFETCH(int, pages);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("limit.xml"));
        {
            std::unique_ptr<Report> built(boundsListing(rowCount));
            built->setMaxPageCount(limit);
            LSFilter filter;
            QVERIFY2(filter.save(file, built.get()), qPrintable(LSFilter::errorString()));
        }
        Report report;
        RpClassFactory factory;
        LSFilter filter;
        QVERIFY2(filter.load(file, &report, &factory), qPrintable(LSFilter::errorString()));
        QCOMPARE(report.maxPageCount(), limit);
        QVERIFY2(report.prepare(), qPrintable(report.errorString()));
        const bool generated = report.generate();
        if (pages > 0) {
            QVERIFY2(generated, qPrintable(report.errorString()));
            QCOMPARE(report.pageCount(), pages);
        } else {
            QVERIFY(!generated);
            QCOMPARE(report.errorString(),
                     QStringLiteral("Ограничение количества страниц %1...").arg(ReportBounds::maxPageLimit));
            QCOMPARE(report.pageCount(), 0);
        }
        // The template keeps its own number, and saves it again.
        QCOMPARE(report.maxPageCount(), limit);
        const QString again = folder.filePath(QStringLiteral("again.xml"));
        QVERIFY2(filter.save(again, &report), qPrintable(LSFilter::errorString()));
        Report reloaded;
        QVERIFY2(filter.load(again, &reloaded, &factory), qPrintable(LSFilter::errorString()));
        QCOMPARE(reloaded.maxPageCount(), limit);
    }

    // A band of no height takes no room: a page or data header or footer of nought runs
    // as if it were not there, while printing what it holds, and a rows' band of nought
    // puts every row on the page it starts on, as a report of totals only wants it.
    void bandsOfNoHeightTakeNoRoom_data()
    {
        QTest::addColumn<QString>("bandName");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QList<int>>("rowsPerPage");
        // 951 px of printable height; 877 px between the page header and footer, 840 of
        // them below the data header: 22 rows, then 23 on every further page, and the data
        // footer on a page of its own after 45 rows.
        QTest::newRow("every band a centimetre") << QString() << 45 << QList<int>{22, 23, 0};
        QTest::newRow("page header") << "PageHeader" << 45 << QList<int>{23, 22};
        QTest::newRow("page footer") << "PageFooter" << 45 << QList<int>{23, 22};
        QTest::newRow("data header") << "DataHeader" << 45 << QList<int>{23, 22};
        QTest::newRow("data footer") << "DataFooter" << 45 << QList<int>{22, 23};
        QTest::newRow("rows' band: totals only") << "RowBand" << 10000 << QList<int>{10000};
    }

    void bandsOfNoHeightTakeNoRoom()
    {
        QFETCH(QString, bandName);
        QFETCH(int, rowCount);
        QFETCH(QList<int>, rowsPerPage);
        Listing spec;
        // The test data set reads a field named like a number as that number.
        spec.sumField = QStringLiteral("2");
        std::unique_ptr<Report> report(listing(spec));
        auto *rows = new RpDataSetTest;
        rows->setObjectName(QStringLiteral("Rows"));
        rows->setCount(rowCount);
        report->addChild(rows);
        if (!bandName.isEmpty()) {
            auto *zero = report->findChild<RpBand *>(bandName);
            QVERIFY(zero);
            zero->setHeight(0);
        }
        QVERIFY2(report->prepare(), qPrintable(report->errorString()));
        QVERIFY2(report->generate(), qPrintable(report->errorString()));
        QCOMPARE(report->pageCount(), rowsPerPage.size());
        for (int i = 0; i < rowsPerPage.size(); ++i) {
            QHash<QString, int> printed;
            for (RpGraphicObjectFix *object : report->page(i)->objects()) {
                if (auto *text = qobject_cast<RpMemoFix *>(object))
                    ++printed[text->memo()->objectName()];
            }
            QCOMPARE(printed.value(QStringLiteral("RowText")), rowsPerPage.at(i));
            // The band of no height still prints where it stands.
            QCOMPARE(printed.value(QStringLiteral("Title")), 1);
            QCOMPARE(printed.value(QStringLiteral("PageNumber")), 1);
            QCOMPARE(printed.value(QStringLiteral("Columns")), i == 0 ? 1 : 0);
            QCOMPARE(printed.value(QStringLiteral("Total")), i == rowsPerPage.size() - 1 ? 1 : 0);
        }
        const QStringList last = pageTexts(report->page(rowsPerPage.size() - 1));
        QCOMPARE(last.last(), QStringLiteral("Итого: %1").arg(2 * rowCount));
    }

    // What one run holds is bounded: a template within every other bound whose pages
    // would take gigabytes is refused once they hold more than the run may, naming the
    // report and what to change; the longest listing the page limit allows is still made.
    // Each run goes in a child process of bounded memory: without the bound a row runs
    // out of it, or for minutes. The refusals run under a bound of 64 MB set for the test,
    // an eighth of the station's, which keeps them short on a slow machine; the longest
    // listing runs under the station's.
    void runHoldsABoundedMemory_data()
    {
        QTest::addColumn<double>("pageSide");
        QTest::addColumn<double>("rowHeight");
        QTest::addColumn<int>("memos");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("twoPasses");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("budgetMb");
        QTest::addColumn<bool>("refused");
        // pageSide 0: A4. The texts are made anew for every row, as a database's are.
        const QString name = QStringLiteral("[Rows.Name]");
        const QString longField = QStringLiteral("[Rows.%1].").arg(QString(10000, QLatin1Char('n')));
        const QString longText = QString(10000, QLatin1Char('n')) + name;
        const int testMb = 64;
        QTest::newRow("A4, rows of half a millimetre, one memo")
            << 0.0 << 0.05 << 1 << name << true << INT_MAX << testMb << true;
        QTest::newRow("ten memos a row") << 0.0 << 0.05 << 10 << name << true << INT_MAX << testMb << true;
        QTest::newRow("a page of ten metres square")
            << 1000.0 << 0.05 << 10 << name << false << INT_MAX << testMb << true;
        QTest::newRow("rows' band of no height") << 0.0 << 0.0 << 1 << name << true << INT_MAX << testMb << true;
        QTest::newRow("values of ten thousand characters, one pass")
            << 0.0 << 1.0 << 1 << longField << false << INT_MAX << testMb << true;
        QTest::newRow("values of ten thousand characters, two passes")
            << 0.0 << 1.0 << 1 << longField << true << INT_MAX << testMb << true;
        // The values kept for the second pass are short: the texts grow only in it. The
        // rows of 500 pages hold 6 MB after the first pass, 230 MB of texts after the
        // second.
        const int rowsOf500Pages = 22 + 23 * 498 + 10;
        QTest::newRow("texts of ten thousand characters made in the second pass")
            << 0.0 << 1.0 << 1 << longText << true << rowsOf500Pages << testMb << true;
        const int longestListing = 22 + 23 * (ReportBounds::maxPageLimit - 2) + 10;
        QTest::newRow("the longest listing the page limit allows")
            << 0.0 << 1.0 << 1 << name << true << longestListing << int(ReportBounds::maxRunBytes >> 20) << false;
    }

    void runHoldsABoundedMemory()
    {
        QFETCH(double, pageSide);
        QFETCH(double, rowHeight);
        QFETCH(int, memos);
        QFETCH(QString, text);
        QFETCH(bool, twoPasses);
        QFETCH(int, rowCount);
        QFETCH(int, budgetMb);
        QFETCH(bool, refused);
        const qint64 budget = qint64(budgetMb) << 20;
        ReportBounds::setRunLimits(0, budget);
        QCOMPARE(ReportBounds::runBytes(), budget);
        std::unique_ptr<Report> report(boundsListing(rowCount));
        report->setObjectName(QStringLiteral("Архив"));
        report->setNeedTwoPasses(twoPasses);
        report->setMaxPageCount(ReportBounds::maxPageLimit);
        if (pageSide > 0) {
            report->pageTemplate()->setWidth(pageSide);
            report->pageTemplate()->setHeight(pageSide);
        }
        auto *rows = report->findChild<RpMainData *>(QStringLiteral("RowBand"));
        rows->setHeight(rowHeight);
        report->findChild<RpMemo *>(QStringLiteral("RowText"))->setData({text});
        for (int i = 1; i < memos; ++i)
            rows->addChild(memo(QStringLiteral("Column%1").arg(i), text, {i * 1.5, 0}, {1.5, rowHeight}));
        QVERIFY2(report->prepare(), qPrintable(report->errorString()));
        // A run not stopped at its bound runs out of memory at four times the bound.
        const ForkedStep child = ForkedStep::run(
            [&] {
                const bool generated = report->generate();
                return QStringLiteral("%1%2%3%2%4")
                    .arg(generated)
                    .arg(walkSeparator)
                    .arg(report->pageCount())
                    .arg(report->errorString().left(1000))
                    .toUtf8();
            },
            runChildMs, qMax(qint64(512) << 20, 4 * budget));
        QVERIFY2(child.returned(), qPrintable(child.description()));
        const QStringList answer = QString::fromUtf8(child.output()).split(walkSeparator);
        QCOMPARE(answer.size(), 3);
        const QString error = answer.at(2);
        if (!refused) {
            QVERIFY2(answer.at(0) == QLatin1String("1"), qPrintable(error));
            QCOMPARE(answer.at(1).toInt(), ReportBounds::maxPageLimit);
            return;
        }
        QVERIFY2(answer.at(0) == QLatin1String("0"), qPrintable(QStringLiteral("%1 pages").arg(answer.at(1))));
        QCOMPARE(answer.at(1).toInt(), 0);
        QVERIFY2(error.startsWith(QStringLiteral("Отчёт \"Архив\" не сформирован")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("больше %1 МБ").arg(budgetMb)), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("maxPageCount")), qPrintable(error));
    }

    // A script in every temperature cell of a thermometry listing: what the run holds
    // beyond the same run without scripts, measured in a child process, is no more than
    // what its estimate adds for the scripts. Each script once left the engine a record
    // of its cell that the estimate did not count: such a run estimated at 484 MB held
    // 976 MB.
    void scriptedCellsHoldNoMoreThanTheEstimateCounts()
    {
        const int rowCount = 6000;
        qint64 held[2] = {0, 0};
        qint64 estimated[2] = {0, 0};
        for (const bool scripted : {false, true}) {
            std::unique_ptr<Report> report(thermometryListing(rowCount, scripted));
            QVERIFY2(report->prepare(), qPrintable(report->errorString()));
            const ForkedStep child = ForkedStep::run([&] {
                // A short run of another report first brings in the code that runs, which
                // is no part of what a run holds; it keeps its pages and engines, so that
                // the run measured takes no memory it freed.
                std::unique_ptr<Report> first(thermometryListing(100, scripted));
                if (first->prepare())
                    first->generate();
                const qint64 before = residentBytes();
                const bool generated = report->generate();
                const qint64 grown = residentBytes() - before;
                qint64 estimate = 0;
                for (int i = 0; i < report->pageCount(); ++i)
                    estimate += report->page(i)->heldBytes();
                const QStringList texts = reportTexts(report.get());
                return QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(generated)
                    .arg(texts.count(QStringLiteral("КЗ")))
                    .arg(texts.count(QStringLiteral("ОС")))
                    .arg(grown)
                    .arg(estimate)
                    .toUtf8();
            });
            QVERIFY2(child.returned(), qPrintable(child.description()));
            const QStringList answer = QString::fromUtf8(child.output()).split(QLatin1Char(' '));
            QCOMPARE(answer.size(), 5);
            QCOMPARE(answer.at(0), QStringLiteral("1"));
            // The scripts ran in every cell.
            QCOMPARE(answer.at(1).toInt(), scripted ? rowCount : 0);
            QCOMPARE(answer.at(2).toInt(), scripted ? rowCount : 0);
            held[scripted] = answer.at(3).toLongLong();
            estimated[scripted] = answer.at(4).toLongLong();
        }
        QVERIFY2(held[0] > 0, "no memory measured");
        const qint64 scriptsHold = held[1] - held[0];
        const qint64 scriptsCounted = estimated[1] - estimated[0];
        const QString measured =
            QStringLiteral("the scripts held %1 KB, their estimate %2 KB (a run of %3 KB, estimated at %4 KB)")
                .arg(scriptsHold >> 10)
                .arg(scriptsCounted >> 10)
                .arg(held[1] >> 10)
                .arg(estimated[1] >> 10);
        qInfo("%s", qPrintable(measured));
        QVERIFY2(scriptsHold <= scriptsCounted, qPrintable(measured));
    }

    // Every stored number of every class, set through the reader to the ends of int, to
    // 1e308, NaN and the infinities, and every text to a megabyte: the report is refused
    // naming the object, or it prepares, generates, prints, and ends a run of two million
    // rows at its page limit, each step in bounded time and memory. Every step's result
    // counts: one that fails is the last, fails for a reason the changed value gives, and
    // says so in a text of a bounded length. The run goes in a child process: without its
    // repair a row crashes, runs out of memory or runs for minutes.
    void everyValueOfEveryClassStaysBounded_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("value");
        const QStringList numbers{QString::number(INT_MIN), QStringLiteral("-1"),  QString::number(INT_MAX),
                                  QStringLiteral("1e308"),  QStringLiteral("nan"), QStringLiteral("inf"),
                                  QStringLiteral("-inf")};
        const QString megabyte(1 << 20, QLatin1Char('n'));
        for (const QString &className : reportObjectClassNames()) {
            std::unique_ptr<QObject> object(createReportObject(className));
            QVERIFY(object);
            QTest::addRow("%s name of a megabyte", qPrintable(className)) << className << "@name"
                                                                          << "" << megabyte;
            const QMetaObject *meta = object->metaObject();
            for (int i = 0; i < meta->propertyCount(); ++i) {
                const QMetaProperty property = meta->property(i);
                const QString name = QString::fromLatin1(property.name());
                if (!property.isStored(object.get()) || property.isEnumType() || name == QLatin1String("objectName"))
                    continue;
                QStringList numberParts;
                bool text = false;
                switch (property.userType()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::Double:
                case QMetaType::Float:
                    numberParts << QString();
                    break;
                case QMetaType::QSizeF:
                    numberParts << QStringLiteral("width") << QStringLiteral("height");
                    break;
                case QMetaType::QPointF:
                    numberParts << QStringLiteral("x") << QStringLiteral("y");
                    break;
                case QMetaType::QFont:
                    numberParts << QStringLiteral("size");
                    QTest::addRow("%s %s family of a megabyte", qPrintable(className), qPrintable(name))
                        << className << name << "family" << megabyte;
                    break;
                case QMetaType::QString:
                case QMetaType::QStringList:
                case QMetaType::QColor:
                case QMetaType::QDate:
                case QMetaType::QTime:
                    text = true;
                    break;
                default:
                    break;
                }
                for (const QString &part : qAsConst(numberParts)) {
                    for (const QString &number : numbers)
                        QTest::addRow("%s %s%s%s = %s", qPrintable(className), qPrintable(name),
                                      part.isEmpty() ? "" : ".", qPrintable(part), qPrintable(number))
                            << className << name << part << number;
                }
                if (text)
                    QTest::addRow("%s %s of a megabyte", qPrintable(className), qPrintable(name))
                        << className << name << "" << megabyte;
            }
        }
    }

    void everyValueOfEveryClassStaysBounded()
    {
        QFETCH(QString, className);
        QFETCH(QString, property);
        QFETCH(QString, part);
        QFETCH(QString, value);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("walk.xml"));
        {
            std::unique_ptr<Report> report(walkTemplate(className, folder.path()));
            LSFilter filter;
            QVERIFY2(filter.save(file, report.get()), qPrintable(LSFilter::errorString()));
        }
        QVERIFY(walkSetValue(file, className, property, part, value));
        ReportBounds::setRunLimits(walkPageLimit, 0);
        const ForkedStep child = ForkedStep::run([&] { return walkRun(file, folder.path()); }, 60000);
        QVERIFY2(child.returned(), qPrintable(child.description()));
        QStringList answer = QString::fromUtf8(child.output()).split(walkSeparator);
        QVERIFY2(answer.size() % 3 == 1 && answer.size() > 1, qPrintable(answer.join(QLatin1Char('|')).left(300)));
        const int pageLimit = ReportBounds::pageLimit(answer.takeLast().toInt());
        // The steps ran until one failed: it failed for a reason the template gave.
        for (int i = 0; i < answer.size() / 3; ++i) {
            const QString name = QString::fromLatin1(walkSteps[i]);
            const bool done = answer.at(3 * i) == QLatin1String("1");
            const QString error = answer.at(3 * i + 1);
            const qint64 spent = answer.at(3 * i + 2).toLongLong();
            QVERIFY2(spent <= walkStepBoundNs,
                     qPrintable(QStringLiteral("%1 took %2 ms").arg(name).arg(spent / 1000000)));
            if (done)
                continue;
            const QString why =
                QStringLiteral("%1 failed (%2 characters): %3").arg(name).arg(error.size()).arg(error.left(300));
            QVERIFY2(error.size() < 1000, qPrintable(why));
            if (i == 1) {
                QVERIFY2(walkPreparationRefusal(className, value, error), qPrintable(why));
            } else if (i == 2) {
                QVERIFY2(walkGenerationRefusal(className, property, value, pageLimit, error), qPrintable(why));
            } else {
                // Two million rows are more than the page limit lets a run make.
                QVERIFY2(i == 4 && error == QStringLiteral("Ограничение количества страниц %1...").arg(pageLimit),
                         qPrintable(why));
            }
        }
    }

    // Each failure the report page shows on its red panel or logs, with the name or path
    // it quotes 4 MB long: the panel and the log quote it cut, and the panel is laid out
    // in bounded time.
    void panelQuotesNamesCut_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("memo that does not parse") << "memo";
        QTest::newRow("memo script that fails, in the log") << "script";
        QTest::newRow("band with no room on the page") << "band";
        QTest::newRow("page whose header takes no room") << "page";
        QTest::newRow("date parameter of a format too long") << "date";
        QTest::newRow("time parameter of a format too long") << "time";
        QTest::newRow("list parameter over a database it lacks") << "sqllist";
        QTest::newRow("length out of bounds") << "bounds";
        QTest::newRow("template file that does not exist") << "template";
    }

    void panelQuotesNamesCut()
    {
        QFETCH(QString, fault);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        std::unique_ptr<Report> report(boundsListing(3));
        const QString name = longName();
        if (fault == QLatin1String("memo")) {
            RpMemo *text = report->findChild<RpMemo *>(QStringLiteral("RowText"));
            text->setObjectName(name);
            text->setData({QStringLiteral("[2++]")});
        } else if (fault == QLatin1String("script")) {
            RpMemo *text = report->findChild<RpMemo *>(QStringLiteral("RowText"));
            text->setObjectName(name);
            // The engine's message quotes the name it cannot find.
            text->setScript({QStringLiteral("x") + name});
        } else if (fault == QLatin1String("band")) {
            RpMainData *rows = report->findChild<RpMainData *>(QStringLiteral("RowBand"));
            rows->setObjectName(name);
            rows->setHeight(100);
        } else if (fault == QLatin1String("page")) {
            report->pageTemplate()->setObjectName(name);
            report->pageTemplate()->pageHeader()->setHeight(100);
        } else if (fault == QLatin1String("date") || fault == QLatin1String("time")) {
            RpParameter *parameter = nullptr;
            if (fault == QLatin1String("date")) {
                auto *date = new RpPrmDate;
                date->setFormat(QString(1000, QLatin1Char('d')));
                parameter = date;
            } else {
                auto *time = new RpPrmTime;
                time->setFormat(QString(1000, QLatin1Char('h')));
                parameter = time;
            }
            parameter->setObjectName(name);
            report->addChild(parameter);
        } else if (fault == QLatin1String("sqllist")) {
            auto *list = new RpPrmSqlComboBox;
            list->setObjectName(QStringLiteral("List"));
            list->setDbName(name);
            report->addChild(list);
        } else if (fault == QLatin1String("bounds")) {
            RpMainData *rows = report->findChild<RpMainData *>(QStringLiteral("RowBand"));
            rows->setObjectName(name);
            rows->setHeight(-1);
        }
        QString file = folder.filePath(QStringLiteral("report.xml"));
        LSFilter filter;
        QVERIFY2(filter.save(file, report.get()), qPrintable(LSFilter::errorString()));
        // Relative, as the name stands first in what the panel quotes.
        if (fault == QLatin1String("template"))
            file = name;

        ClassLogSpy log;
        Report shown;
        QObject context;
        std::unique_ptr<QWidget> panel;
        loadReportTemplate(&shown, file, &context, [&](bool ok, const QString &title, const QString &text) {
            if (!ok) {
                panel.reset(createReportErrorPanel(title, text));
                return;
            }
            generateReportView(&shown, &context, [&](QWidget *view) { panel.reset(view); });
        });
        QVERIFY(panel);
        const qint64 start = threadCpuTime();
        panel->grab();
        const qint64 spent = threadCpuTime() - start;
        const QString fault2 = wemtest::longNameQuoteFault(labelTexts(panel.get()) + log.entries());
        QVERIFY2(fault2.isEmpty(), qPrintable(fault2));
        QVERIFY2(spent <= panelBoundNs, qPrintable(QStringLiteral("%1 ms").arg(spent / 1000000)));
    }

    // What a run reads and makes counts in what it may hold. A data set whose rows never end
    // (a journal's query without its date filter) stops reading once its band could print
    // no more of them within the page limit, or, under a band of no height, once they hold
    // the run's memory; a CSV file larger than that is not read at all; a cell that names a
    // long field a thousand times stops before its text outgrows the run. Each refusal names
    // the report, and what to change. A report of totals still totals many rows. Each run
    // goes in a child process of bounded memory: without the bounds a row runs out of it.
    void readsStayWithinTheRun_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("totalsOnly");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("naming");
        const QString pastRows = QStringLiteral("Отчёт \"Архив\" не сформирован: в наборе данных \"S\" больше ");
        const QString pastBytes =
            QStringLiteral("Отчёт \"Архив\" не сформирован: строки набора данных \"S\" заняли бы в памяти больше ");
        const QString changes = QStringLiteral("Ограничьте выборку запроса набора, например по дате.");
        const QString smallerFile = QStringLiteral("Возьмите файл набора меньше.");
        QTest::newRow("query without end, listing") << "sql" << "endless" << false << pastRows << "maxPageCount";
        QTest::newRow("query without end, totals only") << "sql" << "endless" << true << pastBytes << changes;
        QTest::newRow("query without end, list of a parameter")
            << "list" << "endless" << false << QStringLiteral("Список параметра \"Grain\" занял бы в памяти больше ")
            << "Ограничьте его запрос.";
        QTest::newRow("query of 300000 rows, totals only") << "sql" << "300000" << true << QString() << QString();
        QTest::newRow("file of many lines, listing") << "csv" << "many" << false << pastRows << "maxPageCount";
        QTest::newRow("file of many lines, totals only") << "csv" << "many" << true << pastBytes << smallerFile;
        QTest::newRow("file larger than the run's memory") << "csv" << "sparse" << true << pastBytes << smallerFile;
        // The cell that stopped is named after the refusal.
        QTest::newRow("memo naming a field of a megabyte 1024 times")
            << "csv" << "memo" << false
            << QStringLiteral("Отчёт \"Архив\" не сформирован: его страницы и строки данных заняли бы в памяти больше ")
            << ":: RowText ::";
    }

    void readsStayWithinTheRun()
    {
        QFETCH(QString, source);
        QFETCH(QString, rows);
        QFETCH(bool, totalsOnly);
        QFETCH(QString, refusal);
        QFETCH(QString, naming);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString csvPath = folder.filePath(QStringLiteral("rows.csv"));
        if (source == QLatin1String("csv")) {
            QFile csv(csvPath);
            QVERIFY(csv.open(QIODevice::WriteOnly));
            if (rows == QLatin1String("many")) {
                QByteArray lines("N;B;C;D;E;F;G;H;I;J\n");
                for (int i = 0; i < csvManyLines; ++i)
                    lines += "1;2;3;4;5;6;7;8;9;0\n";
                QCOMPARE(csv.write(lines), qint64(lines.size()));
            } else if (rows == QLatin1String("sparse")) {
                // Holes read as NUL bytes, and take no room on the disk.
                QVERIFY(csv.resize(ReportBounds::maxRunBytes + (qint64(64) << 20)));
            } else {
                QVERIFY(csv.write("N\n" + QByteArray(1 << 20, 'x') + "\n") > 0);
            }
        }
        const QString query = rows == QLatin1String("endless")
                                  ? QString::fromLatin1(endlessRowsQuery)
                                  : QStringLiteral("WITH RECURSIVE R (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL "
                                                   "SELECT N + 1 FROM R WHERE N < 1000) "
                                                   "SELECT 1 AS N FROM R A, R B ROWS 300000");
        // The database is made in the child: the engine must not run in the test program
        // that forks.
        std::unique_ptr<FbTestDb> database;
        const ForkedStep child = readRun([&]() -> Report * {
            // The values a first pass keeps for the second are counted as if each held its
            // text alone: a memo of one pass makes its text at once.
            Report *report = readListing(totalsOnly, rows != QLatin1String("memo"));
            if (source == QLatin1String("csv")) {
                auto *csv = new RpDataSetCsv;
                csv->setObjectName(QStringLiteral("S"));
                csv->setFileName(csvPath);
                report->addChild(csv);
                if (rows == QLatin1String("memo"))
                    report->findChild<RpMemo *>(QStringLiteral("RowText"))
                        ->setData({QStringLiteral("[S.N]").repeated(1024)});
                return report;
            }
            database = std::make_unique<FbTestDb>(QStringList());
            auto *db = new RpDbIBPP;
            db->setObjectName(QStringLiteral("Db"));
            db->setHostName(database->host());
            db->setDatabaseName(database->path());
            db->setUserName(database->user());
            db->setPassword(database->password());
            report->addChild(db);
            if (source == QLatin1String("list")) {
                auto *list = new RpPrmSqlComboBox;
                list->setObjectName(QStringLiteral("Grain"));
                list->setDbName(QStringLiteral("Db"));
                list->setQuery({QStringLiteral("SELECT T, T FROM (%1)").arg(query)});
                report->addChild(list);
            }
            auto *set = new RpDataSetSql;
            set->setObjectName(QStringLiteral("S"));
            set->setDatabaseName(QStringLiteral("Db"));
            set->setQuery({query});
            report->addChild(set);
            return report;
        });
        QVERIFY2(child.returned(), qPrintable(child.description()));
        const QStringList answer = QString::fromUtf8(child.output()).split(walkSeparator);
        QCOMPARE(answer.size(), 4);
        const QString error = answer.at(2);
        if (refusal.isEmpty()) {
            QVERIFY2(answer.at(0) == QLatin1String("1"), qPrintable(error));
            QCOMPARE(answer.at(1).toInt(), 1);
            QCOMPARE(answer.at(3), QStringLiteral("Итого: 300000"));
            return;
        }
        QVERIFY2(answer.at(0) == QLatin1String("0"), qPrintable(QStringLiteral("%1 pages").arg(answer.at(1))));
        QCOMPARE(answer.at(1).toInt(), 0);
        QVERIFY2(error.startsWith(refusal), qPrintable(error));
        QVERIFY2(error.contains(naming), qPrintable(error));
    }

    // A template named in "reports.ini" outside the reports folder: the page refuses it
    // on its panel, the path and the title quoted cut.
    void reportOutsideTheFolderIsQuotedCut()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile ini(folder.filePath(QStringLiteral("reports.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[reports]\nOutside=/" + longName().toUtf8() + "\n");
        ini.close();
        VisReportPage page;
        page.setReportsPath(folder.path());
        auto *widget = qobject_cast<VisReportPageWdg *>(page.widget());
        QVERIFY(widget);
        QCOMPARE(widget->reportTree()->topLevelItemCount(), 1);
        widget->reportTree()->setCurrentItem(widget->reportTree()->topLevelItem(0));
        QWidget *shownPanel = widget->findChild<QScrollArea *>()->widget();
        QVERIFY(shownPanel);
        const qint64 start = threadCpuTime();
        shownPanel->grab();
        const qint64 spent = threadCpuTime() - start;
        const QString fault = wemtest::longNameQuoteFault(labelTexts(shownPanel));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY2(spent <= panelBoundNs, qPrintable(QStringLiteral("%1 ms").arg(spent / 1000000)));
    }
};

WEM_TEST_MAIN(TestReportBounds)
#include "tst_reportbounds.moc"
