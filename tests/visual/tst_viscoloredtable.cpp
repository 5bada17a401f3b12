// The coloured table: the colour map of its lines, the cells it fills from its variable
// sets (colours, texts, scaled values, alignment to the bottom, reverse order), its
// sizes, the copy and the project file.

#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/componentfilexml.h"
#include "tests/support/indicatorscreen.h"
#include "visual/viscoloredtable.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTableWidgetItem>

namespace {

// A second variable set of three variables W0 .. W2 in the screen's folder.
EqVarSet *addShortSet(IndicatorScreen &screen)
{
    auto *set = new EqVarSet;
    set->setVarNames({"W0", "W1", "W2"});
    // The tags start at 10, 11 and 12, so the cells of this set read "10.0" to "12.0" and cannot
    // be taken for the "0.0" that V0 shows in the long set.
    for (int i = 0; i < 3; ++i)
        screen.plant.provider.addTag(QStringLiteral("Line.W%1").arg(i), IWemCurrentTag::TagInt, 10 + i);
    screen.plant.addToFolder(set, "Short");
    return set;
}

// A cell without an item gives a marker instead of an empty string. Tests that expect "" therefore
// also demand that the table has put an item there.
QString cellText(VisColoredTable *table, int row, int column)
{
    QTableWidgetItem *item = table->table()->item(row, column);
    return item ? item->text() : QStringLiteral("<no item>");
}

// A missing item gives an invalid colour, which equals neither a named colour nor Qt::transparent.
// An item whose background was never set reads as black, the colour of a default brush.
QColor cellColor(VisColoredTable *table, int row, int column)
{
    QTableWidgetItem *item = table->table()->item(row, column);
    return item ? item->background().color() : QColor();
}

} // namespace

// Qt Test runs the private slots as tests, once per row where a slot of the same name ending in
// _data supplies rows. The class has no fields; screens and tables are locals of a single run.
class TestVisColoredTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerComponentClasses(); }

    // A key is the inclusive upper end of its band: the entry taken is the one with the smallest
    // key not below the value. With keys 0, 10 and 100, the value 1 goes to 10 and 11 goes to 100.
    // Values above the largest key keep the entry of that key.
    void valuesTakeTheEntryOfTheirKey_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("value");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("text");
        const QStringList bands{"0;green", "10;yellow", "100;red"};
        // The colour name "green" means the SVG colour with 128 in the green channel, while
        // Qt::green has 255, so the constant would not match here.
        const QColor green(0, 128, 0);
        QTest::newRow("below the smallest key") << bands << -5 << green << "none";
        QTest::newRow("at the smallest key") << bands << 0 << green << "none";
        QTest::newRow("just above it") << bands << 1 << QColor(Qt::yellow) << "none";
        QTest::newRow("at a key") << bands << 10 << QColor(Qt::yellow) << "none";
        QTest::newRow("above a key") << bands << 11 << QColor(Qt::red) << "none";
        QTest::newRow("at the largest key") << bands << 100 << QColor(Qt::red) << "none";
        QTest::newRow("above the largest key") << bands << 5000 << QColor(Qt::red) << "none";
        QTest::newRow("no lines: light grey") << QStringList{} << 42 << QColor(Qt::lightGray) << "none";
        // With three fields the text stands in the middle and the colour last; with two fields the
        // text becomes "none".
        QTest::newRow("three fields: the text") << QStringList{"0;Пусто;white", "1;Полон;#ff0000"} << 1
                                                << QColor(Qt::red) << "Полон";
        // The line is kept under key 0 and not dropped. For -1 the smallest key not below it is
        // then 0, giving blue; without that entry key 5 would give red.
        QTest::newRow("a key that is no number is 0") << QStringList{"x;blue", "5;red"} << -1 << QColor(Qt::blue)
                                                      << "none";
        // Both parts of the entry are replaced, so the text of the later line arrives together
        // with its colour.
        QTest::newRow("a later line replaces its key") << QStringList{"0;blue", "0;Ноль;red"} << 0 << QColor(Qt::red)
                                                       << "Ноль";
        QTest::newRow("unknown colour is invalid") << QStringList{"0;nocolour"} << 0 << QColor() << "none";
        QTest::newRow("blanks around the colour") << QStringList{" 3 ; navy "} << 3 << QColor(0, 0, 128) << "none";
    }
    void valuesTakeTheEntryOfTheirKey()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, value);
        QFETCH(QColor, color);
        QFETCH(QString, text);
        const auto map = VisColoredTable::parseColorMap(lines);
        const VisColoredTable::ColorEntry entry = VisColoredTable::entryFor(map, value);
        // Validity is compared first and the colour only when one is expected, so the row with the
        // unknown name asks for an invalid colour and nothing more.
        QCOMPARE(entry.color.isValid(), color.isValid());
        if (color.isValid())
            QCOMPARE(entry.color, color);
        QCOMPARE(entry.text, text);
    }

    void cellsShowTheSetsValues_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("divisor");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        // The entry text "none" stands for the number itself: the value divided by the divisor,
        // with one decimal. An empty colour list ends up here too, on light grey.
        QTest::newRow("number on light grey") << QStringList{} << 1 << 42 << "42.0" << QColor(Qt::lightGray);
        QTest::newRow("divisor 10") << QStringList{"0;white"} << 10 << 123 << "12.3" << QColor(Qt::white);
        QTest::newRow("negative value") << QStringList{"0;white"} << 10 << -7 << "-0.7" << QColor(Qt::white);
        QTest::newRow("divisor 0 is 1") << QStringList{"0;white"} << 0 << 5 << "5.0" << QColor(Qt::white);
        // The value 3 lies between the keys 0 and 9 and takes the entry of 9, whose text replaces
        // the number completely.
        QTest::newRow("text of the entry") << QStringList{"0;Пусто;white", "9;Полон;red"} << 1 << 3 << "Полон"
                                           << QColor(Qt::red);
        // The division keeps its fraction: 3 divided by 2 shows as "1.5", not "1.0".
        QTest::newRow("text None in any case shows the number")
            << QStringList{"0;NoNe;white", "9;nONE;red"} << 2 << 3 << "1.5" << QColor(Qt::red);
    }
    void cellsShowTheSetsValues()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, divisor);
        QFETCH(int, value);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        IndicatorScreen screen;
        auto *table = screen.add(new VisColoredTable, "T1");
        table->setEqVarSets({WemLink(screen.vars)});
        table->setLstValColor(lines);
        table->setDivisor(divisor);
        // Variable 2 of the set belongs to row 2, as the table is neither reversed nor aligned to
        // the bottom. The other five variables only add to the row count.
        screen.setVar(2, value);
        screen.run();
        QCOMPARE(table->table()->columnCount(), 1);
        QCOMPARE(table->table()->rowCount(), 6);
        QCOMPARE(cellText(table, 2, 0), text);
        QCOMPARE(cellColor(table, 2, 0), color);
        QTableWidgetItem *item = table->table()->item(2, 0);
        QCOMPARE(item->textAlignment(), int(Qt::AlignCenter));
        QVERIFY(!(item->flags() & Qt::ItemIsEditable));
        // Neither size is set in this test, so 20 and 40 are the defaults for row height and
        // column width.
        QCOMPARE(table->table()->rowHeight(2), 20);
        QCOMPARE(table->table()->columnWidth(0), 40);
    }

    void divisorZeroIsStoredAsOne()
    {
        VisColoredTable table;
        table.setDivisor(0);
        QCOMPARE(table.divisor(), 1);
        // Writing through the property system must apply the same rule as the setter. setProperty
        // returns false for a name that is not a declared property, so this also checks the
        // declaration.
        QVERIFY(table.setProperty("divisor", 0));
        QCOMPARE(table.divisor(), 1);
    }

    void cellsFollowTheValues()
    {
        IndicatorScreen screen;
        auto *table = screen.add(new VisColoredTable, "T1");
        table->setEqVarSets({WemLink(screen.vars)});
        table->setLstValColor({"0;white", "50;red"});
        screen.run();
        QCOMPARE(cellText(table, 0, 0), QString("0.0"));
        QCOMPARE(cellColor(table, 0, 0), QColor(Qt::white));
        screen.setVar(0, 60);
        // The new value is looked for after a tick. 60 lies above the largest key, 50, and so
        // takes its red, while the text follows the number.
        IndicatorScreen::tick();
        QCOMPARE(cellText(table, 0, 0), QString("60.0"));
        QCOMPARE(cellColor(table, 0, 0), QColor(Qt::red));
    }

    void shorterSetsAlign_data()
    {
        QTest::addColumn<bool>("prepend");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<QStringList>("column"); // rows 0 .. 4 of the short set's column
        QTest::addColumn<QList<bool>>("transparent");
        // The short set has three variables for five rows. The two rows left over hold empty items
        // with a background that is not transparent.
        QTest::newRow("top down") << false << false << QStringList{"10.0", "11.0", "12.0", "", ""}
                                  << QList<bool>{false, false, false, false, false};
        // Alignment to the bottom shifts the set by 5 - 3 = 2 rows, and the rows above it turn
        // transparent.
        QTest::newRow("at the bottom") << true << false << QStringList{"", "", "10.0", "11.0", "12.0"}
                                       << QList<bool>{true, true, false, false, false};
        QTest::newRow("at the bottom, reversed") << true << true << QStringList{"", "", "12.0", "11.0", "10.0"}
                                                 << QList<bool>{true, true, false, false, false};
        // Reversing mirrors the column over all five rows, so variable i lands in row 4 - i: W0 in
        // row 4, W2 in row 2. The texts equal those of the row before; only the background of the
        // two empty rows tells the cases apart.
        QTest::newRow("reversed only") << false << true << QStringList{"", "", "12.0", "11.0", "10.0"}
                                       << QList<bool>{false, false, false, false, false};
    }
    void shorterSetsAlign()
    {
        QFETCH(bool, prepend);
        QFETCH(bool, reverse);
        QFETCH(QStringList, column);
        QFETCH(QList<bool>, transparent);
        IndicatorScreen screen;
        // Five variables in the long set: V0 .. V4.
        screen.vars->setVarNames({"V0", "V1", "V2", "V3", "V4"});
        EqVarSet *shortSet = addShortSet(screen);
        auto *table = screen.add(new VisColoredTable, "T1");
        table->setEqVarSets({WemLink(screen.vars), WemLink(shortSet)});
        table->setPrependRows(prepend);
        table->setTagsInReverse(reverse);
        screen.run();
        // The longest set decides the number of rows.
        QCOMPARE(table->table()->rowCount(), 5);
        QCOMPARE(table->table()->columnCount(), 2);
        for (int row = 0; row < 5; ++row) {
            QCOMPARE(cellText(table, row, 1), column.at(row));
            QCOMPARE(cellColor(table, row, 1) == QColor(Qt::transparent), transparent.at(row));
        }
        // The long set fills its column whatever the alignment.
        const int firstRowOfV0 = reverse ? 4 : 0;
        QCOMPARE(cellText(table, firstRowOfV0, 0), QString("0.0"));
    }

    void runningSizeFollowsTheSets_data()
    {
        QTest::addColumn<int>("links"); // 0 none, 1 the set, 2 the set and a dead link
        QTest::addColumn<QSize>("tableSize");
        QTest::addColumn<QSize>("outerSize");
        // While running, the table measures 40 per column plus 3 by 20 per row plus 2, and the
        // outer widget adds 9 and 8. One set of 6 gives 43 by 122 inside 52 by 130; with no link
        // only the margins remain.
        QTest::newRow("no link") << 0 << QSize(3, 2) << QSize(12, 10);
        QTest::newRow("one set of 6") << 1 << QSize(43, 122) << QSize(52, 130);
        QTest::newRow("a link to no set adds no width") << 2 << QSize(43, 122) << QSize(52, 130);
    }
    void runningSizeFollowsTheSets()
    {
        QFETCH(int, links);
        QFETCH(QSize, tableSize);
        QFETCH(QSize, outerSize);
        IndicatorScreen screen;
        auto *table = screen.add(new VisColoredTable, "T1");
        WemLinkList list;
        if (links >= 1)
            list << WemLink(screen.vars);
        if (links >= 2)
            list << WemLink(screen.params);
        table->setEqVarSets(list);
        screen.run();
        QCOMPARE(table->table()->size(), tableSize);
        QCOMPARE(table->widget()->size(), outerSize);
        // Columns are counted by links, not by sets found: with the dead link there are two
        // columns, though the width is that of one.
        QCOMPARE(table->table()->columnCount(), list.size());
    }

    void designSizeFollowsTheCounts()
    {
        VisColoredTable table;
        table.setColwidth(30);
        table.setRowheight(15);
        table.setRowcount(4);
        QCOMPARE(table.table()->rowCount(), 4);
        // In design the width margin is 1, not the 3 used while running: 30 * 1 + 1 = 31 and 15 *
        // 4 + 2 = 62. The outer widget again adds 9 and 8.
        QCOMPARE(table.table()->size(), QSize(31, 62));
        QCOMPARE(table.widget()->size(), QSize(40, 70));
        table.setColcount(3);
        QCOMPARE(table.table()->columnCount(), 3);
        // The height stays that of the rows.
        QCOMPARE(table.table()->size(), QSize(91, 62));
        QCOMPARE(table.widget()->size(), QSize(100, 70));
    }

    void theTableLooksPlain()
    {
        VisColoredTable table;
        QVERIFY(table.table()->horizontalHeader()->isHidden());
        QVERIFY(table.table()->verticalHeader()->isHidden());
        QVERIFY(!table.table()->showGrid());
        QCOMPARE(table.table()->frameStyle(), 0);
        QCOMPARE(table.table()->parentWidget(), table.widget());
        QVERIFY(qobject_cast<QLabel *>(table.widget()));
    }

    void copyTakesWhatTheStationCopies()
    {
        // Declared before both tables, so it is destroyed after them and their links never outlive
        // it.
        EqVarSet set;
        VisColoredTable table;
        table.setPos(QPoint(5, 6));
        table.setEqVarSets({WemLink(&set)});
        table.setDivisor(10);
        table.setColwidth(33);
        table.setRowheight(12);
        table.setLstValColor({"0;red"});
        table.setPrependRows(true);
        table.setTagsInReverse(true);
        table.setRowcount(7);
        VisColoredTable copy;
        table.copyContentTo(&copy);
        QCOMPARE(copy.pos(), QPoint(5, 6));
        QCOMPARE(copy.eqVarSets().size(), 1);
        // The copy links to the very same set; the set is not duplicated.
        QCOMPARE(copy.eqVarSets().first().object(), &set);
        QCOMPARE(copy.divisor(), 10);
        QCOMPARE(copy.colwidth(), 33);
        QCOMPARE(copy.rowheight(), 12);
        QCOMPARE(copy.lstValColor(), QStringList{"0;red"});
        // Alignment, order and row count are not copied, so the target keeps its defaults here.
        QVERIFY(!copy.prependRows());
        QVERIFY(!copy.tagsInReverse());
        QCOMPARE(copy.rowcount(), 1);
    }

    void tableSurvivesTheProjectFile()
    {
        IndicatorScreen screen;
        auto *table = screen.add(new VisColoredTable, "T1");
        // The same set is linked twice, and both links must come back as separate entries.
        table->setEqVarSets({WemLink(screen.vars), WemLink(screen.vars)});
        table->setLstValColor({"0;Пусто;white", "100;red"});
        table->setDivisor(10);
        // Unlike copyContentTo, the project file does carry the alignment and the reverse order.
        table->setPrependRows(true);
        table->setTagsInReverse(true);
        table->setColcount(2);
        {
            ComponentFileXml writer;
            QVERIFY(writer.save(QStringLiteral("page.xml"), screen.page, -1));
        }
        VisPanel read;
        {
            ComponentFileXml reader;
            QVERIFY(reader.load(QStringLiteral("page.xml"), &read));
            reader.resolveLinks();
        }
        auto *back = qobject_cast<VisColoredTable *>(read.child(0));
        // The cast gives null if the first child is missing or of another class; stopping here
        // keeps the lines below from using a null pointer.
        QVERIFY(back);
        QCOMPARE(back->lstValColor(), table->lstValColor());
        QCOMPARE(back->divisor(), 10);
        QVERIFY(back->prependRows());
        QVERIFY(back->tagsInReverse());
        QCOMPARE(back->colcount(), 2);
        QCOMPARE(back->eqVarSets().size(), 2);
    }
};

// The class with Q_OBJECT is defined in a source file, so its moc output is included below, after
// the definition it depends on.
WEM_TEST_MAIN(TestVisColoredTable)
#include "tst_viscoloredtable.moc"
