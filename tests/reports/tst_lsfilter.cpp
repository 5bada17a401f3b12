/*
 * Runs trees of report objects through LSFilter::save and LSFilter::load and checks what comes
 * back: the tree, the error text or the log. The trees are either built in memory by the helpers
 * at the top or read from XML written by hand, and a factory passed to load creates the objects
 * named in the file. buildShiftReport is the common expected tree: the stored files indented.xml
 * and compact.xml must describe the same one. Files made by the tests have relative names and land
 * in the current directory, while stored ones are found through dataFile. The error text comes
 * from the static LSFilter::errorString, so it belongs to no single filter object.
 */
#include "tests/reports/reporttree.h"
#include "tests/support/wemtest.h"

#include "reports/engine/lsfilter.h"
#include "reports/engine/report.h"
#include "reports/engine/rpdatafooter.h"
#include "reports/engine/rpdataheader.h"
#include "reports/engine/rpdatasettest.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rpmaindata.h"
#include "reports/engine/rpmemo.h"
#include "reports/engine/rppage.h"
#include "reports/engine/rppagefooter.h"
#include "reports/engine/rppageheader.h"
#include "reports/engine/rpprmint.h"
#include "reports/engine/rpshape.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/logcapture.h"
#include "tests/support/longnamequote.h"
#include "tests/support/reportfakes.h"
#include "tests/support/specialfile.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QPointer>
#include <QRegularExpression>

#include <memory>

using namespace reporttree;

namespace {

// WEM_TEST_DATA, when set, replaces the folder compiled in as WEM_TEST_DATA_DIR. The default
// applies only to an unset variable: one set to an empty text gives a path straight under the
// root, such as "/cases.xml".
QString dataFile(const QString &name)
{
    return qEnvironmentVariable("WEM_TEST_DATA", QStringLiteral(WEM_TEST_DATA_DIR)) + QStringLiteral("/") + name;
}

// A file that does not open gives the same empty array as an empty file, so a test sees the
// failure as a difference in content, not as an open error.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY leaves only this helper when it fails, not the test that called it: the test is marked
// as failed but runs on. It also needs a function returning void, so the helper cannot report
// success to its caller.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file of one report root holding the given content.
QString reportFile(const QString &name, const QByteArray &content)
{
    writeBytes(name, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<object class=\"Report\" name=\"Отчёт\">"
                         + content + "</object>\n");
    return name;
}

// T needs a default constructor and setObjectName, and has to be a kind the parent accepts. The
// name is set before the object joins the tree. A refusal ends the whole run, because a tree with
// a missing object would make the later comparisons meaningless.
template<typename T>
T *addNamed(ILSFilterClass *parent, const QString &name)
{
    auto *object = new T;
    object->setObjectName(name);
    if (!parent->addChild(object))
        qFatal("refused");
    return object;
}

// Each item of data is meant as one line of the memo. An item with a line break inside does not
// survive a save and load as one item, see stringListsReadBackByLines.
RpMemo *addMemo(RpBand *band, const QString &name, const QStringList &data)
{
    auto *memo = addNamed<RpMemo>(band, name);
    memo->setData(data);
    return memo;
}

// A shift report with every kind of object and non-default values throughout.
void buildShiftReport(Report &report)
{
    // These values are also written down in indented.xml and compact.xml, against which
    // writerFormatIsKeptExactly compares this tree. A change of a value, a name or the order of
    // the objects here needs the same change in both files.
    report.setObjectName(QStringLiteral("Сменный отчёт"));
    report.setMaxPageCount(40);
    report.setNeedTwoPasses(true);
    report.setOrientation(Report::Landscape);

    auto *shift = addNamed<RpPrmInt>(&report, QStringLiteral("Смена"));
    shift->setVal(3);
    shift->setNeedEditor(false);
    shift->setOptions({QStringLiteral("min=1"), QStringLiteral("max=3")});
    // One empty line is a value that comes back as itself. An empty list would not: the rows of
    // stringListsReadBackByLines show it returning as one empty line, and the trees would then
    // differ.
    addNamed<RpPrmInt>(&report, QStringLiteral("Линия"))->setOptions({QStringLiteral("")});
    // The database is a fake from the test support, so files holding this tree are loaded with
    // TestReportFactory and not with RpClassFactory.
    addNamed<FakeReportDb>(&report, QStringLiteral("Элеватор"))->setPath(QStringLiteral("/data/elevator.fdb"));
    addNamed<RpDataSetTest>(&report, QStringLiteral("Arrivals"))->setCount(4);
    addNamed<RpDataSetTest>(&report, QStringLiteral("Shipments"))->setCount(0);

    auto *page = addNamed<RpPage>(&report, QStringLiteral("Лист"));
    page->setWidth(29.7);
    page->setHeight(21.0);
    page->setMarginLeft(1.5);
    page->setMarginBottom(0.75);

    auto *header = addNamed<RpPageHeader>(page, QStringLiteral("Шапка"));
    header->setHeight(1.25);
    RpMemo *title = addMemo(header, QStringLiteral("Заголовок"), {QStringLiteral("Сменный отчёт"), QStringLiteral("за [DATE]")});
    QFont font(QStringLiteral("DejaVu Sans"), 14);
    font.setBold(true);
    font.setItalic(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Two flags joined, so that a set with more than one key goes through the file; the memo in
    // the arrivals band below has the empty set.
    title->setFrameLime(RpMemo::Left | RpMemo::RightToLeft);
    title->setFrameWidth(0.05);
    title->setTextColor(QColor(200, 0, 0));
    title->setBackgroundColor(QColor(240, 240, 255));
    // The fill is switched off although a background colour is set: the two are separate values,
    // and the colour has to be kept even while it is not used for filling.
    title->setAutoFillBackground(false);
    title->setDisplayFormat(QStringLiteral("d dd.MM.yyyy"));
    title->setMarginLeft(0.2);
    // The script is only stored here, never run. Its text is chosen to be awkward for XML: the
    // "greater than" sign and the four leading spaces of the second line have to come back
    // unchanged.
    title->setScript({QStringLiteral("if (memo.result() > 10)"), QStringLiteral("    memo.setTextColor(0xff0000);")});
    title->setPos(QPointF(1.3, 0.25));
    title->setSize(QSizeF(17.5, 0.8));
    auto *rule = addNamed<RpShape>(header, QStringLiteral("Черта"));
    rule->setShapeStyle(RpShape::horizontalLine);
    rule->setShapeColor(QColor(0, 0, 128));
    rule->setLineWidth(0.03);
    rule->setPos(QPointF(0.0, 1.2));

    auto *arrivals = addNamed<RpMainData>(page, QStringLiteral("Строки приёмки"));
    arrivals->setDataSetName(QStringLiteral("Arrivals"));
    arrivals->setHeight(0.6);
    // The empty item in the middle of the memo's text has to stay a line of its own, otherwise the
    // column text would come back as two lines in place of three.
    addMemo(addNamed<RpDataHeader>(arrivals, QStringLiteral("Шапка приёмки")), QStringLiteral("Колонки"),
            {QStringLiteral("Машина"), QStringLiteral(""), QStringLiteral("Вес")});
    addMemo(arrivals, QStringLiteral("Вес"), {QStringLiteral("[Arrivals.Weight #n 2]")})->setFrameLime(0);
    auto *box = addNamed<RpShape>(arrivals, QStringLiteral("Рамка"));
    box->setShapeStyle(RpShape::circle);
    box->setAutoFillBackground(false);
    addMemo(addNamed<RpDataFooter>(arrivals, QStringLiteral("Итог приёмки")), QStringLiteral("Сумма"),
            {QStringLiteral("[SUM(Arrivals.Weight, Arrivals)]")});

    // The second main data band has a footer but no header, and its footer holds no memo, so both
    // a partly filled band and an empty one are part of the comparison.
    auto *shipments = addNamed<RpMainData>(page, QStringLiteral("Строки отгрузки"));
    shipments->setDataSetName(QStringLiteral("Shipments"));
    addNamed<RpDataFooter>(shipments, QStringLiteral("Итог отгрузки"));

    addMemo(addNamed<RpPageFooter>(page, QStringLiteral("Подвал")), QStringLiteral("Номер"),
            {QStringLiteral("Страница [PAGE] из [PAGECOUNT]")});
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data runs before the one it
// is named after and fills a table; the test then runs once for each row and fetches the columns
// with QFETCH. Reports, factories and filters are made anew inside each run. The files in the
// current directory do outlive a test, which is why the tests use different file names and the
// rows of one test overwrite their common file.
class TestLSFilter : public QObject
{
    Q_OBJECT

private slots:
    // Checks writer and reader against each other without a stored file. A mistake made the same
    // way in both would pass here; writerFormatIsKeptExactly is the test that ties the format to a
    // file.
    void savedTemplateLoadsAsTheSameTree()
    {
        Report built;
        buildShiftReport(built);
        LSFilter filter;
        QVERIFY2(filter.save(QStringLiteral("shift.xml"), &built), qPrintable(LSFilter::errorString()));

        Report loaded;
        // The load starts from a report that has been cleared, a state the other tests, which load
        // into a new report, do not cover.
        loaded.clear();
        TestReportFactory factory;
        QVERIFY2(filter.load(QStringLiteral("shift.xml"), &loaded, &factory), qPrintable(LSFilter::errorString()));
        compareTrees(&loaded, &built);
        // Each object went to its place, not just into the file's order.
        QCOMPARE(loaded.pageTemplate()->objectName(), QStringLiteral("Лист"));
        // The counts follow buildShiftReport: Arrivals and Shipments are the two data sets, the
        // fake database is the only one, and the two RpPrmInt objects are the parameters. They are
        // asked for through the report's own lists, so an object that was created but not
        // registered there would be noticed.
        QCOMPARE(loaded.dataStorage()->dataSets().size(), 2);
        QCOMPARE(loaded.dataStorage()->databases().size(), 1);
        QCOMPARE(loaded.parameterCount(), 2);
        QCOMPARE(loaded.pageTemplate()->mainData().at(0)->dataFooter()->objectName(), QStringLiteral("Итог приёмки"));
    }

    void writerFormatIsKeptExactly_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("indented, as written") << "indented.xml";
        QTest::newRow("compact, no whitespace between elements") << "compact.xml";
    }

    // Loads a stored file, compares it with the tree built in code and saves it again. The result
    // is compared with indented.xml for both rows, so the compact source also proves that the
    // whitespace between elements comes from the writer and is not carried over from the file
    // read.
    void writerFormatIsKeptExactly()
    {
        QFETCH(QString, source);
        Report report;
        TestReportFactory factory;
        LSFilter filter;
        QVERIFY2(filter.load(dataFile(source), &report, &factory), qPrintable(LSFilter::errorString()));
        Report built;
        buildShiftReport(built);
        compareTrees(&report, &built);
        QVERIFY(filter.save(QStringLiteral("again.xml"), &report));
        // Both sides are decoded from UTF-8 so that a failure prints readable Cyrillic text rather
        // than escaped bytes.
        QCOMPARE(QString::fromUtf8(readBytes(QStringLiteral("again.xml"))),
                 QString::fromUtf8(readBytes(dataFile(QStringLiteral("indented.xml")))));
    }

    // Every row looks at one property of one object in the same cases.xml. The expected value is
    // given in the text form that storedValues produces, which is why sizes, colours and lists
    // appear here as strings.
    void formatCasesRead_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("expected");
        QTest::newRow("report after an unknown element") << "Report" << "maxPageCount" << "12";
        QTest::newRow("property after an unknown property") << "Report" << "needTwoPasses" << "true";
        QTest::newRow("enumeration key") << "Report" << "orientation" << "1";
        // Bold and italic are switched on by the presence of their elements; the text inside them
        // does not count.
        QTest::newRow("bold and italic, whatever their text") << "Жирный" << "font" << "Liberation Serif 10 true true";
        // The size is taken from a default QFont when the table is built, because it depends on
        // the platform and its settings and no fixed number would hold everywhere.
        QTest::newRow("family alone keeps the default size")
            << "Простой" << "font" << QStringLiteral("Liberation Sans %1 false false").arg(QFont().pointSize());
        QTest::newRow("empty flag set") << "Жирный" << "frameLine" << "0";
        // The unknown key is passed over and does not spoil the flags given by the known keys of
        // the same set.
        QTest::newRow("flag set with an unknown key") << "Простой" << "frameLine" << "9";
        // Each line is shown in parentheses so that empty ones can be seen: this text is three
        // lines with an empty one in the middle.
        QTest::newRow("string list keeps empty lines") << "Жирный" << "data" << "(первая)()(третья)";
        QTest::newRow("empty string list is one empty line") << "Простой" << "data" << "()";
        // A missing part keeps what the default value has. A default QSizeF has -1 for both sides,
        // while a default QPointF is 0, 0, so the next row expects 0 for the missing y and not -1.
        QTest::newRow("size without height") << "Жирный" << "size" << "5 x -1";
        QTest::newRow("point without y") << "Жирный" << "pos" << "(2.5, 0)";
        QTest::newRow("point with unknown sub-element") << "Простой" << "pos" << "(0.25, 1.5)";
        QTest::newRow("value that does not convert leaves the default") << "Простой" << "marginLeft" << "0.1";
        // The colour is printed with its alpha first: ff is fully opaque, followed by 008000, the
        // value Qt gives to the name green.
        QTest::newRow("colour by name") << "Простой" << "textColor" << "#ff008000";
        QTest::newRow("empty colour is no colour") << "Простой" << "backgroundColor" << "no colour";
        QTest::newRow("shape style key") << "Линия" << "shapeStyle" << "1";
        // The expected -1 is what QMetaEnum::keyToValue returns for a key it does not know.
        QTest::newRow("unknown enumeration key") << "Круг" << "shapeStyle" << "-1";
        QTest::newRow("alignment flags") << "Жирный" << "alignment" << QString::number(int(Qt::AlignRight | Qt::AlignBottom));
    }

    void formatCasesRead()
    {
        QFETCH(QString, object);
        QFETCH(QString, property);
        QFETCH(QString, expected);
        Report report;
        RpClassFactory factory;
        LogCapture log;
        LSFilter filter;
        filter.setLogger(&log.logger);
        QVERIFY2(filter.load(dataFile(QStringLiteral("cases.xml")), &report, &factory), qPrintable(LSFilter::errorString()));
        // The word "Report" stands for the root. findChild searches only below the object it is
        // called on and would not find the report itself, whose name in the file is a different
        // one.
        QObject *target = object == "Report" ? &report : report.findChild<QObject *>(object);
        QVERIFY(target);
        const QStringList values = storedValues(target);
        QVERIFY2(values.contains(property + "=" + expected), qPrintable(values.join("\n")));
        // Checked for each row, as they share the file: an unknown property does not fail the
        // load, it is skipped with a log line that names the object, its class and the property.
        QVERIFY2(log.has(QStringLiteral("Загрузка компонента: Набросок(Report). Свойство не найдено: pageCount. Пропущено...")),
                 qPrintable(log.entries.join("\n")));
    }

    // An unknown element has to be skipped up to its own end tag. Stopping too early or too late
    // would drop the elements after it or hang them on the wrong parent, which the counts of bands
    // and of objects in the first band would show.
    void unknownElementsDoNotBreakTheTree()
    {
        Report report;
        RpClassFactory factory;
        LSFilter filter;
        QVERIFY(filter.load(dataFile(QStringLiteral("cases.xml")), &report, &factory));
        QCOMPARE(report.objectName(), QStringLiteral("Набросок"));
        RpPage *page = report.pageTemplate();
        QVERIFY(page);
        QCOMPARE(page->bandCount(), 2);
        // The memo after the unknown element inside the band is still the band's.
        auto *band = qobject_cast<RpBand *>(page->band(0));
        QCOMPARE(band->graphicObjectCount(), 2);
        QCOMPARE(band->graphicObject(1)->objectName(), QStringLiteral("Простой"));
    }

    // Each row is the XML of one property, the name of the property and the value it must have
    // after loading. The rows cover types that TestFilterObject has as properties, such as
    // characters, dates and integer sizes.
    void valueCodecs_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        // 0x0416 is the capital letter that begins the word; the other two letters are dropped,
        // because the property holds a single character.
        QTest::newRow("character: the first one") << QByteArray("<property propname=\"letter\">Жук</property>") << "letter" << QVariant(QChar(0x0416));
        QTest::newRow("character: empty is null") << QByteArray("<property propname=\"letter\"></property>") << "letter" << QVariant(QChar());
        // Day first, then month: 05.03.2024 is the fifth of March.
        QTest::newRow("date") << QByteArray("<property propname=\"day\">05.03.2024</property>") << "day" << QVariant(QDate(2024, 3, 5));
        QTest::newRow("date: empty is null") << QByteArray("<property propname=\"day\"/>") << "day" << QVariant(QDate());
        QTest::newRow("time") << QByteArray("<property propname=\"moment\">07:45:30</property>") << "moment" << QVariant(QTime(7, 45, 30));
        QTest::newRow("size") << QByteArray("<property propname=\"box\"><width>3</width><height>4</height></property>") << "box" << QVariant(QSize(3, 4));
        // The line break and the spaces between the parts must not be taken for a value.
        QTest::newRow("size without height") << QByteArray("<property propname=\"box\">\n <width>3</width>\n</property>") << "box" << QVariant(QSize(3, -1));
        QTest::newRow("point without y") << QByteArray("<property propname=\"spot\"><x>-7</x></property>") << "spot" << QVariant(QPoint(-7, 0));
        QTest::newRow("number") << QByteArray("<property propname=\"number\">-12</property>") << "number" << QVariant(-12);
        // 99 is the number valueCodecs puts into the object before loading, so expecting it means
        // that the property was left as it was. "12x" must not be read as 12.
        QTest::newRow("number that is no number") << QByteArray("<property propname=\"number\">12x</property>") << "number" << QVariant(99);
        // Cut to an int these were other numbers: -2147483648 and 1.
        QTest::newRow("number one past the int") << QByteArray("<property propname=\"number\">2147483648</property>") << "number" << QVariant(99);
        QTest::newRow("number 2^32 + 1") << QByteArray("<property propname=\"number\">4294967297</property>") << "number" << QVariant(99);
        // The lower end needs its own row: cut to 32 bits, -2147483649 would turn into the
        // harmless looking 2147483647.
        QTest::newRow("number one below the int") << QByteArray("<property propname=\"number\">-2147483649</property>") << "number" << QVariant(99);
        // The smallest int still has to be accepted. It is written as a subtraction because C++
        // reads 2147483648 as a literal of its own, too big for an int, before the minus is
        // applied.
        QTest::newRow("number at the int's end") << QByteArray("<property propname=\"number\">-2147483648</property>") << "number" << QVariant(-2147483647 - 1);
        QTest::newRow("text with a line break") << QByteArray("<property propname=\"label\">a\nb</property>") << "label" << QVariant(QStringLiteral("a\nb"));
        QTest::newRow("enumeration key") << QByteArray("<property propname=\"kind\">Fancy</property>") << "kind" << QVariant(1);
    }

    void valueCodecs()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        // A property after the one under test shows that reading went on behind it.
        const bool label = property == "label";
        // The second property is normally label, but a property cannot be the marker behind
        // itself, so number takes over that part when label is the one under test.
        writeBytes(QStringLiteral("codec.xml"),
                   "<?xml version=\"1.0\"?><object class=\"TestFilterObject\" name=\"probe\">" + xml
                       + (label ? "<property propname=\"number\">5</property>" : "<property propname=\"label\">after</property>")
                       + "</object>");
        TestFilterObject probe;
        // Set before the load so that a number left alone (99) can be told from one read as zero.
        probe.number = 99;
        TestReportFactory factory;
        LSFilter filter;
        QVERIFY2(filter.load(QStringLiteral("codec.xml"), &probe, &factory), qPrintable(LSFilter::errorString()));
        QVariant actual = probe.property(property.toLatin1().constData());
        // The variant of an enumeration property can carry the enumeration's own type and would
        // then not compare equal to the plain int in the table.
        if (property == "kind")
            actual = actual.toInt();
        QCOMPARE(actual, expected);
        if (label)
            QCOMPARE(probe.number, 5);
        else
            QCOMPARE(probe.label, QStringLiteral("after"));
    }

    // A property of a type defined by the program is passed over: token keeps the 8 set beforehand
    // and does not take the 5 from the file. Its nested code element has to be skipped whole, as
    // number, which follows it, must still be read as 4.
    void valuesOfProgramTypesAreNotRead()
    {
        writeBytes(QStringLiteral("token.xml"), "<?xml version=\"1.0\"?><object class=\"TestFilterObject\" name=\"t\">"
                                                "<property propname=\"token\"><code>5</code></property>"
                                                "<property propname=\"number\">4</property></object>");
        TestFilterObject probe;
        probe.token.code = 8;
        TestReportFactory factory;
        LSFilter filter;
        QVERIFY(filter.load(QStringLiteral("token.xml"), &probe, &factory));
        QCOMPARE(probe.token.code, 8);
        QCOMPARE(probe.number, 4);
    }

    // Takes the same types as valueCodecs in both directions, so that whatever the writer produces
    // for them is understood by the reader.
    void codecValuesRoundTrip()
    {
        TestFilterObject probe;
        probe.setObjectName(QStringLiteral("probe"));
        probe.letter = QChar(0x042F);
        probe.day = QDate(2023, 12, 31);
        probe.moment = QTime(23, 59, 58);
        probe.box = QSize(640, 480);
        probe.spot = QPoint(-3, 9);
        probe.number = 17;
        // Angle brackets, an ampersand and quotation marks have a meaning in XML; they have to be
        // escaped on writing and restored on reading.
        probe.label = QStringLiteral("метка <&> \"кавычки\"");
        probe.kind = TestFilterObject::Fancy;
        // The inner object keeps its default values apart from its name, so unset dates and
        // characters have to come back equal as well.
        auto *inner = new TestFilterObject;
        inner->setObjectName(QStringLiteral("inner"));
        probe.addChild(inner);

        LSFilter filter;
        QVERIFY(filter.save(QStringLiteral("probe.xml"), &probe));
        TestFilterObject loaded;
        TestReportFactory factory;
        QVERIFY(filter.load(QStringLiteral("probe.xml"), &loaded, &factory));
        compareTrees(&loaded, &probe);
    }

    // Only line breaks divide a list in the file, so the limits of the items are lost where an
    // item holds a break itself: "a\nb" and "c" come back as a, b and c. An empty list and a list
    // of one empty line cannot be told apart after reading; both give one empty line.
    void stringListsReadBackByLines_data()
    {
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("lines") << QStringList{"a", "", "c"} << QStringList{"a", "", "c"};
        QTest::newRow("item with a line break reads as two") << QStringList{"a\nb", "c"} << QStringList{"a", "b", "c"};
        QTest::newRow("empty list reads as one empty line") << QStringList{} << QStringList{""};
        QTest::newRow("one empty line") << QStringList{""} << QStringList{""};
    }

    void stringListsReadBackByLines()
    {
        QFETCH(QStringList, written);
        QFETCH(QStringList, read);
        Report report;
        auto *page = addNamed<RpPage>(&report, QStringLiteral("page"));
        // A memo lives in a band and a band on a page, so the shortest tree that can hold the list
        // under test has these two levels above the memo.
        addMemo(addNamed<RpPageHeader>(page, QStringLiteral("header")), QStringLiteral("memo"), written);
        LSFilter filter;
        QVERIFY(filter.save(QStringLiteral("lines.xml"), &report));
        Report loaded;
        RpClassFactory factory;
        QVERIFY(filter.load(QStringLiteral("lines.xml"), &loaded, &factory));
        auto *memo = loaded.findChild<RpMemo *>(QStringLiteral("memo"));
        QVERIFY(memo);
        QCOMPARE(memo->data(), read);
    }

    // The file has one page header, one data footer and one page more than their parents take. The
    // load still succeeds: a refused child is not an error, it only stays out of the tree.
    void refusedChildrenStayOutOfTheTree()
    {
        const QString file = reportFile(
            QStringLiteral("refused.xml"),
            "<object class=\"RpPage\" name=\"first\">"
            "<object class=\"RpPageHeader\" name=\"header1\"/>"
            "<object class=\"RpPageHeader\" name=\"header2\"><object class=\"RpMemo\" name=\"lost\"/></object>"
            "<object class=\"RpMainData\" name=\"rows\">"
            "<object class=\"RpDataFooter\" name=\"footer1\"/>"
            "<object class=\"RpDataFooter\" name=\"footer2\"/>"
            "</object></object>"
            "<object class=\"RpPage\" name=\"second\"><property propname=\"width\">10</property></object>");
        Report report;
        TestReportFactory factory;
        LSFilter filter;
        QVERIFY2(filter.load(file, &report, &factory), qPrintable(LSFilter::errorString()));

        // describeTree gives more lines than the objects' own, so the filter keeps those that
        // begin with a class name after their indentation. The indentation of two spaces a level
        // shows the parent of each object.
        QCOMPARE(describeTree(report.pageTemplate()).filter(QRegularExpression("^ *Rp")),
                 (QStringList{"RpPage \"first\"", "  RpPageHeader \"header1\"", "  RpMainData \"rows\"",
                              "    RpDataFooter \"footer1\""}));
        QVERIFY(!report.child(1));
        // TestReportFactory keeps a QPointer to what it created. Such a pointer becomes null when
        // its object is deleted, so the list shows afterwards which objects are still there.
        QPointer<QObject> secondPage;
        for (const QPointer<QObject> &made : factory.made) {
            if (!made)
                continue;
            if (made->objectName() == "second")
                secondPage = made;
        }
        // The refused page was read and stays with the report; refused bands are gone.
        QVERIFY(secondPage);
        QCOMPARE(secondPage->parent(), &report);
        QCOMPARE(secondPage->property("width").toDouble(), 10.0);
        int alive = 0;
        for (const QPointer<QObject> &made : factory.made)
            alive += made ? 1 : 0;
        // The file names eight objects below the root, so five have to be left: the page first,
        // header1, rows, footer1 and the page second.
        QCOMPARE(alive, factory.made.size() - 3); // header2 with its memo, footer2
    }

    // childrenRead is the number of parameters the report has after the failed load. It shows how
    // far reading got, since objects read before the fault are not taken back.
    void loadFailures_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("childrenRead");
        QTest::newRow("empty file") << QByteArray() << "Ошибка структуры файла! Строка 1." << 0;
        QTest::newRow("no element") << QByteArray("<?xml version=\"1.0\"?>\n") << "Ошибка структуры файла! Строка 2." << 0;
        // This file and the next one are well-formed XML with the wrong root, so the message names
        // no line.
        QTest::newRow("wrong root class") << QByteArray("<object class=\"RpPage\" name=\"p\"/>") << "Ошибка структуры файла!" << 0;
        QTest::newRow("root is no object element") << QByteArray("<report class=\"Report\"/>") << "Ошибка структуры файла!" << 0;
        // Reading stops at the class that is not found: parameter a before it counts, parameter b
        // after it is never reached.
        QTest::newRow("unknown class")
            << QByteArray("<object class=\"Report\" name=\"Отчёт\"><object class=\"RpPrmInt\" name=\"a\"/>"
                          "<object class=\"RpChart\" name=\"Диаграмма\"/><object class=\"RpPrmInt\" name=\"b\"/></object>")
            << "Загрузка компонента: Отчёт(Report). Класс не найден: RpChart. Объект Диаграмма." << 1;
        // Two parameters are counted although the second one never got its end tag: an object cut
        // off in the middle is still part of the report.
        QTest::newRow("truncated file")
            << QByteArray("<object class=\"Report\" name=\"Отчёт\">\n<object class=\"RpPrmInt\" name=\"a\"/>\n"
                          "<object class=\"RpPrmInt\" name=\"b\">\n<property propname=\"val\">1")
            << "Ошибка структуры файла! Строка 4." << 2;
        QTest::newRow("mismatched end tag")
            << QByteArray("<object class=\"Report\" name=\"Отчёт\">\n<object class=\"RpPrmInt\" name=\"a\">\n</property>\n</object>")
            << "Ошибка структуры файла! Строка 3." << 1;
        QTest::newRow("second root element")
            << QByteArray("<object class=\"Report\" name=\"Отчёт\"/>\n<object class=\"Report\" name=\"Ещё\"/>")
            << "Ошибка структуры файла! Строка 2." << 0;
        // The reader never reads what an entity names, and gave such an entity as empty text.
        QTest::newRow("document type declaring an entity")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE object [<!ENTITY x SYSTEM \"/etc/passwd\">]>\n"
                          "<object class=\"Report\" name=\"Отчёт\"><object class=\"RpPrmInt\" name=\"a\"/></object>")
            << "Ошибка структуры файла! Строка 2." << 0;
        // No entity is declared here; the document type alone is enough for the refusal. It stands
        // before the root, so nothing of the report has been read and the count is 0.
        QTest::newRow("document type naming an outside part")
            << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE object SYSTEM \"/etc/passwd\">\n"
                          "<object class=\"Report\" name=\"Отчёт\"><object class=\"RpPrmInt\" name=\"a\"/></object>")
            << "Ошибка структуры файла! Строка 2." << 0;
    }

    void loadFailures()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, error);
        QFETCH(int, childrenRead);
        writeBytes(QStringLiteral("broken.xml"), content);
        Report report;
        RpClassFactory factory;
        LogCapture log;
        LSFilter filter;
        filter.setLogger(&log.logger);
        QVERIFY(!filter.load(QStringLiteral("broken.xml"), &report, &factory));
        QCOMPARE(LSFilter::errorString(), error);
        // What was read before the failure stays.
        QCOMPARE(report.parameterCount(), childrenRead);
        // A message with a line number stems from the XML itself. The log then has to hold a place
        // as well, in its own English wording.
        if (error.contains(QStringLiteral("Строка")))
            QVERIFY2(log.has(QStringLiteral("line ")), qPrintable(log.entries.join("\n")));
    }

    // A name from the file is quoted cut in the text the report page shows and in every
    // log line: shown whole, a name of megabytes holds the page for seconds. In each row "@"
    // stands for a text of 100,000 letters, "#" for one of 4,000 where it is a name of the
    // XML itself (of an element or an entity), which the parser refuses past 4 KiB.
    void longTextsFromTheFileAreQuotedCut_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("unknown class") << QByteArray("<object class=\"Report\" name=\"R\"><object class=\"@\" name=\"X\"/></object>");
        QTest::newRow("object of an unknown class")
            << QByteArray("<object class=\"Report\" name=\"R\"><object class=\"RpChart\" name=\"@\"/></object>");
        QTest::newRow("parent of an unknown class")
            << QByteArray("<object class=\"Report\" name=\"@\"><object class=\"RpChart\" name=\"X\"/></object>");
        // An unknown property does not fail the load, so in this row the long names can appear
        // only in the log.
        QTest::newRow("unknown property")
            << QByteArray("<object class=\"Report\" name=\"@\"><property propname=\"@\">1</property></object>");
        QTest::newRow("entity the reader names in its error")
            << QByteArray("<object class=\"Report\" name=\"R\"><property propname=\"maxPageCount\">&#;</property></object>");
    }

    void longTextsFromTheFileAreQuotedCut()
    {
        QFETCH(QByteArray, content);
        // The signs are replaced before the XML is written, so the "&#;" of the last row reaches
        // the parser as a reference to an entity with a name of 4,000 letters and not as a
        // character number.
        writeBytes(QStringLiteral("long.xml"), content.replace('@', QByteArray(100000, 'n')).replace('#', QByteArray(4000, 'n')));
        Report report;
        RpClassFactory factory;
        LogCapture log;
        LSFilter filter;
        filter.setLogger(&log.logger);
        // The result is not checked, because the rows differ: an unknown class fails the load and
        // an unknown property does not. The error text is added to the texts under test only after
        // a failure, as it has no meaning for this load otherwise.
        const bool loaded = filter.load(QStringLiteral("long.xml"), &report, &factory);
        QStringList texts = log.entries;
        if (!loaded)
            texts << LSFilter::errorString();
        // The helper returns an empty text when no quoted name is too long, and otherwise a
        // description of what it found, which becomes the failure message.
        const QString fault = wemtest::longNameQuoteFault(texts);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A memo's font family longer than the bound is left out, with the rest of the font
    // kept and the memo named in the log: the font lookup compares the family over and
    // over, and one of a megabyte held the first paint of the memo for most of a minute.
    void fontFamilyOverTheBoundIsLeftOut_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("kept");
        // The first two rows are taken from the constant itself, so they stay on both sides of the
        // bound if it is changed. A family of exactly maxFontFamily letters is still accepted.
        QTest::newRow("at the bound") << filetext::maxFontFamily << true;
        QTest::newRow("one over") << filetext::maxFontFamily + 1 << false;
        QTest::newRow("a megabyte") << 1000000 << false;
    }

    void fontFamilyOverTheBoundIsLeftOut()
    {
        QFETCH(int, length);
        QFETCH(bool, kept);
        // Plain Latin letters take one byte each, so the length in bytes is also the number of
        // characters that the log line has to give.
        const QByteArray family(length, 'n');
        reportFile(QStringLiteral("font.xml"),
                   "<object class=\"RpPage\" name=\"Лист\"><object class=\"RpPageHeader\" name=\"Шапка\">"
                   "<object class=\"RpMemo\" name=\"Заголовок\"><property propname=\"font\"><family>"
                       + family
                       + "</family><size>17</size><bold/><italic/></property>"
                         "<property propname=\"data\">после</property></object></object></object>");
        Report report;
        RpClassFactory factory;
        LogCapture log;
        LSFilter filter;
        filter.setLogger(&log.logger);
        QVERIFY2(filter.load(QStringLiteral("font.xml"), &report, &factory), qPrintable(LSFilter::errorString()));
        auto *memo = report.findChild<RpMemo *>(QStringLiteral("Заголовок"));
        QVERIFY(memo);
        const QFont font = memo->font();
        // When the family is left out, the memo's font falls back to the family of a default
        // QFont.
        QCOMPARE(font.family(), kept ? QString::fromLatin1(family) : QFont().family());
        QCOMPARE(font.pointSize(), 17);
        QCOMPARE(font.weight(), int(QFont::Bold));
        QCOMPARE(font.style(), QFont::StyleItalic);
        // The text stands after the font in the file, so it shows that the reader got past the
        // long family and its element.
        QCOMPARE(memo->data(), QStringList{QStringLiteral("после")});
        if (kept) {
            QVERIFY2(log.entries.isEmpty(), qPrintable(log.entries.join("\n")));
            return;
        }
        // Exactly one line is expected, with the bound and the real length in it, 1000000 in the
        // last row. The family itself may not appear there in full, which the check at the end
        // makes sure of.
        QCOMPARE(log.entries.size(), 1);
        const QString entry = log.entries.first();
        QVERIFY2(entry.contains(QStringLiteral("Заголовок(RpMemo). Свойство font: имя шрифта длиннее %1 символов (%2)")
                                    .arg(filetext::maxFontFamily)
                                    .arg(length)),
                 qPrintable(entry));
        const QString fault = wemtest::longNameQuoteFault(log.entries);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void nestingDeeperThanTheLimitFailsTheLoad_data()
    {
        QTest::addColumn<QString>("rootClass");
        QTest::addColumn<QString>("levelClass");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("loads");
        // Depth counts the root as level 1. The limit itself still loads, and only the level after
        // it is refused.
        QTest::newRow("at the limit") << "TestFilterObject" << "TestFilterObject" << LSFilter::maxObjectNesting << true;
        QTest::newRow("one level more") << "TestFilterObject" << "TestFilterObject" << LSFilter::maxObjectNesting + 1
                                        << false;
        // About a megabyte of memos in memos, each refused by the one outside it: without
        // the limit the reader runs out of stack.
        QTest::newRow("37,500 levels of a report") << "Report" << "RpMemo" << 37500 << false;
    }

    void nestingDeeperThanTheLimitFailsTheLoad()
    {
        QFETCH(QString, rootClass);
        QFETCH(QString, levelClass);
        QFETCH(int, depth);
        QFETCH(bool, loads);
        // The root on line 2, each level on the next line.
        QByteArray content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        content += "<object class=\"" + rootClass.toLatin1() + "\" name=\"L1\">\n";
        for (int level = 2; level <= depth; ++level)
            content += "<object class=\"" + levelClass.toLatin1() + "\" name=\"L" + QByteArray::number(level) + "\">\n";
        // This loop starts at 1 and the one above at 2, because the root's start tag was written
        // separately but its end tag is written here with the others.
        for (int level = 1; level <= depth; ++level)
            content += "</object>\n";
        const QString file = QDir::current().filePath(QStringLiteral("deep.xml"));
        writeBytes(file, content);

        TestReportFactory factory;
        // The class of the root changes with the row, so the factory makes it by name. The object
        // has no other owner and is therefore held by the unique_ptr.
        std::unique_ptr<QObject> root(factory.create(rootClass));
        LogCapture log;
        LSFilter filter;
        filter.setLogger(&log.logger);
        QCOMPARE(filter.load(file, root.get(), &factory), loads);
        const int tooDeepLine = LSFilter::maxObjectNesting + 2;
        if (!loads) {
            QCOMPARE(LSFilter::errorString(),
                     QStringLiteral("Ошибка структуры файла! %1, строка %2: объекты вложены глубже %3 уровней.")
                         .arg(file)
                         .arg(tooDeepLine)
                         .arg(LSFilter::maxObjectNesting));
            const QString where = QStringLiteral("%1, line %2, column ").arg(file).arg(tooDeepLine);
            QVERIFY2(log.has(where), qPrintable(log.entries.join("\n")));
            QVERIFY(log.has(QStringLiteral("objects nested deeper than %1 levels").arg(LSFilter::maxObjectNesting)));
        }
        // Levels that were read stay, down to the limit.
        if (rootClass == QLatin1String("TestFilterObject")) {
            // Walks down the only child of each level, counting the root as the first. The casts
            // rely on the rows with this root class using the same class for the levels below. In
            // the report row the memos are refused by their parents, so there is no such chain to
            // count.
            int levels = 1;
            for (auto *node = static_cast<TestFilterObject *>(root.get()); node->children.size() == 1;
                 node = static_cast<TestFilterObject *>(node->children.first()))
                ++levels;
            QCOMPARE(levels, qMin(depth, LSFilter::maxObjectNesting));
        }
    }

    void loadNeedsAFactoryAndAFile()
    {
        Report report;
        LSFilter filter;
        // The file exists and loads in other tests, so the missing factory is the only reason left
        // for a failure. It has to be noticed before anything is put into the report, which still
        // has no page afterwards.
        QVERIFY(!filter.load(dataFile(QStringLiteral("indented.xml")), &report, nullptr));
        QCOMPARE(LSFilter::errorString(), QStringLiteral("Не задана фабрика классов отчёта!"));
        QVERIFY(!report.pageTemplate());

        RpClassFactory factory;
        QVERIFY(!filter.load(QStringLiteral("missing.xml"), &report, &factory));
        // The file name follows the exclamation mark without a space; the text is compared as it
        // is. No test may create missing.xml.
        QCOMPARE(LSFilter::errorString(), QStringLiteral("Ошибка открытия файла для чтения!missing.xml"));
    }

    // A template that is no regular file is refused before it is opened, naming it: the
    // open of a pipe would wait for ever, a device gives nothing or no end.
    void loadRefusesWhatIsNoRegularFile_data()
    {
        // The kind travels as an int, so the enumeration needs no registration as a meta type for
        // the column; the test casts it back.
        QTest::addColumn<int>("kind");
        QTest::newRow("pipe") << int(SpecialFile::Pipe);
        QTest::newRow("device") << int(SpecialFile::NullDevice);
        QTest::newRow("folder") << int(SpecialFile::Folder);
    }

    void loadRefusesWhatIsNoRegularFile()
    {
        QFETCH(int, kind);
        const QString path = QDir::current().filePath(QStringLiteral("special.xml"));
        SpecialFile special(path, SpecialFile::Kind(kind));
        QVERIFY(special.isValid());
        Report report;
        RpClassFactory factory;
        LogCapture log;
        LSFilter filter;
        filter.setLogger(&log.logger);
        QVERIFY(!filter.load(path, &report, &factory));
        QCOMPARE(LSFilter::errorString(), QStringLiteral("Ошибка открытия файла для чтения!") + path);
        // A file that does not exist gives the same error text, so only this log line proves that
        // the path was refused for its kind.
        QVERIFY2(log.has(path + QStringLiteral(": no regular file")), qPrintable(log.entries.join("\n")));
    }

    // The text the designer shows holds the system's reason.
    void saveFailureKeepsTheFormerFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        // Each fails as root too, whom permission bits do not stop.
        QTest::newRow("folder that is a file") << "folder" << "Ошибка открытия файла для записи! ";
        // This text is complete, while the folder row ends in a space because the system's own
        // reason is added to it in the test.
        QTest::newRow("text XML cannot carry")
            << "control" << "Ошибка записи файла! В тексте есть знаки, которых нет в XML.";
        QTest::newRow("file system takes no more") << "full" << "Ошибка записи файла! File too large";
    }

    void saveFailureKeepsTheFormerFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        const QByteArray former = "former template";
        writeBytes(QStringLiteral("kept.xml"), former);
        Report report;
        QString path = QStringLiteral("kept.xml");
        if (kind == "folder") {
            // kept.xml is an ordinary file, so a path that uses it as a folder can never be
            // opened.
            path = QStringLiteral("kept.xml/report.xml");
        } else if (kind == "control") {
            auto *page = addNamed<RpPage>(&report, QStringLiteral("page"));
            // The bell character has no place in XML 1.0, not even as a numeric reference, so the
            // writer cannot escape it the way it escapes an angle bracket.
            addMemo(addNamed<RpPageHeader>(page, QStringLiteral("header")), QStringLiteral("bell"), {QStringLiteral("ring\a")});
        } else {
            // The report has to need more than the 300 bytes allowed below, which an empty one
            // might not; the full shift report certainly does.
            buildShiftReport(report);
        }
        LogCapture log;
        LSFilter filter;
        filter.setLogger(&log.logger);
        {
            // No file grows past a few hundred bytes while it lives: the disk is full.
            std::unique_ptr<FileSizeLimit> limit(kind == "full" ? new FileSizeLimit(300) : nullptr);
            QVERIFY(!filter.save(path, &report));
        }
        QString reason;
        if (kind == "folder") {
            // Opens the same path with QFile to learn the system's wording for it, so the expected
            // text does not depend on the language or the platform of the machine.
            QFile probe(path);
            QVERIFY(!probe.open(QIODevice::WriteOnly));
            reason = probe.errorString();
            QVERIFY(!reason.isEmpty());
        }
        QCOMPARE(LSFilter::errorString(), error + reason);
        QVERIFY(!log.entries.isEmpty());
        QCOMPARE(readBytes(QStringLiteral("kept.xml")), former);
        // Besides the former content being intact, no partly written file may be left beside it.
        // The pattern and the Hidden flag would show one whose name begins with kept.xml.
        QCOMPARE(QDir().entryList(QStringList{"kept.xml*"}, QDir::Files | QDir::Hidden), QStringList{"kept.xml"});
    }

    void saveReplacesTheFormerFile()
    {
        // 5,000 letters of former content, so that writing over the start of the file without
        // cutting it would leave a run of them behind.
        writeBytes(QStringLiteral("replaced.xml"), QByteArray(5000, 'x'));
        Report report;
        LSFilter filter;
        QVERIFY(filter.save(QStringLiteral("replaced.xml"), &report));
        const QByteArray written = readBytes(QStringLiteral("replaced.xml"));
        QVERIFY(written.startsWith("<?xml"));
        // Looks for eleven x in a row. A single x is no sign of the old content, as the word xml
        // in the declaration has one too.
        QVERIFY(!written.contains('x' + QByteArray(10, 'x')));
    }

    // Saving an object without the ILSFilterClass interface counts as a success but writes the
    // declaration alone. Such a file has no root element and cannot be loaded again.
    void objectThatIsNoTemplateObjectWritesNothing()
    {
        QObject plain;
        LSFilter filter;
        QVERIFY(filter.save(QStringLiteral("plain.xml"), &plain));
        QCOMPARE(readBytes(QStringLiteral("plain.xml")), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
        RpClassFactory factory;
        QVERIFY(!filter.load(QStringLiteral("plain.xml"), &plain, &factory));
    }

    void factoryMakesTheReportClasses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("made");
        for (const char *name : {"Report", "RpPage", "RpMemo", "RpShape", "RpPageHeader", "RpPageFooter", "RpMainData",
                                 "RpDataHeader", "RpDataFooter", "RpDataSetTest", "RpPrmInt"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        // The rows from here on must give no object: names are compared exactly, and the base
        // classes are no classes a file may ask for.
        QTest::newRow("letter case counts") << "rpmemo" << false;
        QTest::newRow("abstract data set") << "RpDataSet" << false;
        QTest::newRow("band base") << "RpBand" << false;
        QTest::newRow("empty name") << "" << false;
    }

    void factoryMakesTheReportClasses()
    {
        QFETCH(QString, name);
        QFETCH(bool, made);
        RpClassFactory factory;
        std::unique_ptr<QObject> object(factory.create(name));
        // Compared as a bool, so a null pointer is the expected result for the refused names; the
        // checks below use the object only when there is one.
        QCOMPARE(bool(object), made);
        if (made) {
            QCOMPARE(QString::fromLatin1(object->metaObject()->className()), name);
            // A new object has no parent and belongs to the caller until it is added to a tree,
            // which is why the test holds it in a unique_ptr.
            QVERIFY(!object->parent());
            // The filter puts objects together through this interface, so a class without it could
            // be created but not be part of a report.
            QVERIFY(qobject_cast<ILSFilterClass *>(object.get()));
        }
    }
};

// The moc output is included after this line because a class with Q_OBJECT is declared in a source
// file and not in a header; without it the class's meta object would be missing at link time.
WEM_TEST_MAIN(TestLSFilter)
#include "tst_lsfilter.moc"
