/*
 * Checks the report template's objects: their defaults, which children a container takes and how
 * it orders them, who destroys an object after a removal or a clear, and when a change is
 * signalled. The structure tests build a tree through addChild and read it back through child(i),
 * adding in a different order from the one expected, so that the container's own order shows. The
 * later tests cover parameters, data sets and the draw box, which turns centimetres into pixels.
 * Each test builds its own objects, so no state passes between them.
 */
#include "tests/support/wemtest.h"

#include "reports/engine/irpdatasetext.h"
#include "reports/engine/report.h"
#include "reports/engine/reportdrawbox.h"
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
#include "tests/support/reportfakes.h"

#include <QPointer>
#include <QSignalSpy>

class TestReportModel : public QObject
{
    Q_OBJECT

private:
    // The object starts on the heap without a parent. A report or band that accepts it becomes its
    // parent and destroys it in the end.
    template<typename T>
    static T *named(const QString &name)
    {
        auto *object = new T;
        object->setObjectName(name);
        return object;
    }

    // Stops at the first null, so it relies on child() leaving no gaps. Comparing the whole list
    // checks order and number at once.
    static QStringList childNames(ILSFilterClass *parent)
    {
        QStringList names;
        for (int i = 0; QObject *child = parent->child(i); ++i)
            names << child->objectName();
        return names;
    }

private slots:
    void newObjectsHaveTheirDefaults()
    {
        Report report;
        QCOMPARE(report.objectName(), QStringLiteral("Новый отчёт"));
        QCOMPARE(report.maxPageCount(), 100);
        QVERIFY(!report.needTwoPasses());
        QCOMPARE(report.orientation(), Report::Portrait);
        QVERIFY(!report.isPrepared());
        QVERIFY(report.dataStorage());
        QCOMPARE(report.dataStorage()->parent(), &report);
        QCOMPARE(report.drawBox()->scale(), 1.0f);
        QCOMPARE(report.drawBox()->pixelsPerUnit(), 37.0f);
        QVERIFY(!report.child(0));

        RpPage page;
        QCOMPARE(page.objectName(), QStringLiteral("Страница"));
        QCOMPARE(page.width(), 21.0);
        QCOMPARE(page.height(), 29.7);
        QCOMPARE(page.marginLeft() + page.marginRight() + page.marginTop() + page.marginBottom(), 8.0);

        RpMainData band;
        QCOMPARE(band.height(), 2.0);
        QVERIFY(band.dataSetName().isEmpty());

        RpMemo memo;
        QCOMPARE(memo.size(), QSizeF(4.0, 1.0));
        QCOMPARE(memo.pos(), QPointF(0.0, 0.0));
        QCOMPARE(memo.data(), QStringList{"text"});
        // One empty line, which is not equal to an empty list.
        QCOMPARE(memo.script(), QStringList{QString()});
        QCOMPARE(memo.font().family(), QStringLiteral("Times"));
        QCOMPARE(memo.font().pointSize(), 12);
        QCOMPARE(memo.font().weight(), int(QFont::Normal));
        QVERIFY(!memo.font().italic());
        QCOMPARE(int(memo.alignment()), 0x21);
        QCOMPARE(int(memo.frameLine()), 15);
        QCOMPARE(memo.frameWidth(), 0.01);
        QCOMPARE(memo.marginLeft(), 0.1);
        QCOMPARE(memo.textColor(), QColor(Qt::black));
        QCOMPARE(memo.backgroundColor(), QColor(Qt::white));
        QVERIFY(memo.autoFillBackground());

        RpShape shape;
        QVERIFY(!shape.shapeColor().isValid());
        QCOMPARE(shape.shapeStyle(), RpShape::rectangle);
        QCOMPARE(shape.lineWidth(), 0.01);
        QVERIFY(shape.autoFillBackground());
        QCOMPARE(shape.backgroundColor(), QColor(Qt::white));

        RpDataSetTest dataSet;
        QCOMPARE(dataSet.count(), 10);
        RpPrmInt parameter;
        QCOMPARE(parameter.val(), 0);
        QVERIFY(parameter.needEditor());
        QVERIFY(parameter.options().isEmpty());
    }

    // Children are listed by kind: parameters, databases, data sets, then the page. The page goes
    // in first and comes out at index 4; the parameters go in last and take 0 and 1, in their
    // order of adding.
    void reportKeepsItsChildrenInStoredOrder()
    {
        Report report;
        // Added out of their stored order: the page first, the parameters last.
        QVERIFY(report.addChild(named<RpPage>("page")));
        QVERIFY(report.addChild(named<RpDataSetTest>("set")));
        QVERIFY(report.addChild(named<FakeReportDb>("db")));
        QVERIFY(report.addChild(named<RpPrmInt>("first")));
        QVERIFY(report.addChild(named<RpPrmInt>("second")));
        QVERIFY(!report.addChild(named<RpMemo>("memo")));

        QCOMPARE(childNames(&report), (QStringList{"first", "second", "db", "set", "page"}));
        // Five children fill the indexes 0 to 4, so 5 is the first past the end; the null given
        // there is what ends the loop in childNames.
        QVERIFY(!report.child(5));
        QVERIFY(!report.child(-1));
        QCOMPARE(report.parameterCount(), 2);
        QCOMPARE(report.parameter(1)->objectName(), QStringLiteral("second"));
        QVERIFY(!report.parameter(2));
        QCOMPARE(report.dataStorage()->dataSet("set")->parent(), &report);
        QCOMPARE(report.dataStorage()->database("db")->parent(), &report);
    }

    // The test branches on kind, so a new row needs its own branch there: an unknown kind falls
    // into the last one and is tested as a data footer.
    void secondSingletonsAreRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("page of a report") << "page";
        QTest::newRow("page header") << "pageHeader";
        QTest::newRow("page footer") << "pageFooter";
        QTest::newRow("data header") << "dataHeader";
        QTest::newRow("data footer") << "dataFooter";
    }

    void secondSingletonsAreRefused()
    {
        QFETCH(QString, kind);
        Report report;
        RpPage page;
        RpMainData band;
        // Gives the second object a parent to lose, so a refusal that changes the parent can be
        // told from one that does not. Declared after the holders, it is destroyed before them and
        // takes a refused band with it.
        QObject formerParent;
        ILSFilterClass *holder = &page;
        QObject *first = nullptr;
        QObject *second = nullptr;
        if (kind == "page") {
            holder = &report;
            first = new RpPage;
            second = new RpPage;
        } else if (kind == "pageHeader") {
            first = new RpPageHeader;
            second = new RpPageHeader;
        } else if (kind == "pageFooter") {
            first = new RpPageFooter;
            second = new RpPageFooter;
        } else {
            holder = &band;
            // Pointers to two different classes give the conditional no common type, so one side
            // is cast.
            first = kind == "dataHeader" ? static_cast<QObject *>(new RpDataHeader) : new RpDataFooter;
            second = kind == "dataHeader" ? static_cast<QObject *>(new RpDataHeader) : new RpDataFooter;
        }
        second->setParent(&formerParent);

        QVERIFY(holder->addChild(first));
        QVERIFY(!holder->addChild(second));
        QCOMPARE(holder->child(0), first);
        QVERIFY(!holder->child(1));
        // A refused page stays with the report; a refused band keeps its former parent.
        QCOMPARE(second->parent(), kind == "page" ? static_cast<QObject *>(&report) : &formerParent);
    }

    // The header comes first and the footer last, with the main data bands between them in their
    // order of adding. The footer, added first, is therefore band(3).
    void pageGivesBandsInPrintingOrder()
    {
        RpPage page;
        auto *footer = named<RpPageFooter>("footer");
        QVERIFY(page.addChild(footer));
        QVERIFY(page.addChild(named<RpMainData>("rows1")));
        QVERIFY(page.addChild(named<RpPageHeader>("header")));
        QVERIFY(page.addChild(named<RpMainData>("rows2")));
        QVERIFY(!page.addChild(named<RpMemo>("memo")));
        QVERIFY(!page.addChild(named<RpDataHeader>("dataHeader")));

        QCOMPARE(childNames(&page), (QStringList{"header", "rows1", "rows2", "footer"}));
        QCOMPARE(page.bandCount(), 4);
        QCOMPARE(page.band(3), footer);
        QVERIFY(!page.band(4));
    }

    // removeBand only detaches a main data band but destroys a page header. The QPointers show the
    // difference, since they turn null once their object is destroyed.
    void removingBands()
    {
        RpPage page;
        QPointer<RpPageHeader> header = named<RpPageHeader>("header");
        QPointer<RpMainData> rows = named<RpMainData>("rows");
        page.addChild(header);
        page.addChild(rows);

        QVERIFY(page.removeBand(rows));
        QVERIFY(rows);
        QVERIFY(!page.removeBand(rows));
        QVERIFY(page.removeBand(header));
        QVERIFY(!header);
        QVERIFY(!page.pageHeader());
        QCOMPARE(page.bandCount(), 0);
        QVERIFY(!page.removeBand(&page));
        // A detached band is left to the caller. Deleting a QObject also takes it off any parent
        // it still has, so the page cannot destroy it again.
        delete rows;
    }

    // The footer is added first and the header last, yet they are listed at 3 and 0, around the
    // memo and the shape. Only those two count as graphic objects, and an object of the base class
    // RpGraphicObject is refused.
    void mainDataGivesHeaderObjectsFooter()
    {
        RpMainData band;
        QVERIFY(band.addChild(named<RpDataFooter>("footer")));
        QVERIFY(band.addChild(named<RpMemo>("memo")));
        QVERIFY(band.addChild(named<RpShape>("shape")));
        QVERIFY(band.addChild(named<RpDataHeader>("header")));
        QVERIFY(!band.addChild(named<RpMainData>("nested")));
        QVERIFY(!band.addChild(named<RpGraphicObject>("bare")));
        QCOMPARE(childNames(&band), (QStringList{"header", "memo", "shape", "footer"}));
        QCOMPARE(band.graphicObjectCount(), 2);

        // Held in a QPointer because the removal destroys the header and would leave a plain
        // pointer dangling.
        QPointer<RpDataHeader> header = band.dataHeader();
        band.removeDataHeader();
        QVERIFY(!header);
        band.removeDataFooter();
        QCOMPARE(childNames(&band), (QStringList{"memo", "shape"}));
    }

    // The band becomes the parent of what it takes, while a memo is a leaf that accepts no
    // children.
    void bandTakesOnlyMemosAndShapes()
    {
        RpPageHeader band;
        auto *memo = named<RpMemo>("memo");
        QVERIFY(band.addChild(memo));
        QVERIFY(band.addChild(named<RpShape>("shape")));
        QVERIFY(!band.addChild(named<RpPageHeader>("band")));
        QCOMPARE(memo->parent(), &band);
        QCOMPARE(childNames(&band), (QStringList{"memo", "shape"}));
        QVERIFY(!memo->child(0));
        QVERIFY(!memo->addChild(named<RpShape>("inner")));

        RpMemo stranger;
        QVERIFY(!band.takeGraphicObject(&stranger));
        QVERIFY(!band.removeGraphicObject(&stranger));
        QCOMPARE(band.graphicObjectCount(), 2);
        // take hands the memo back to the caller alive. The band no longer knows it, so the remove
        // below returns false and the test has to delete it.
        QCOMPARE(band.takeGraphicObject(memo), memo);
        QCOMPARE(band.graphicObjectCount(), 1);
        QVERIFY(!band.removeGraphicObject(memo));
        delete memo;
    }

    // The first two calls repeat the memo's defaults, (0, 0) and 4 by 1, so neither signal comes;
    // the next two change both values and bring one signal each.
    void positionAndSizeSignalOnlyChanges()
    {
        RpMemo memo;
        QSignalSpy moved(&memo, &RpGraphicObject::posChanged);
        QSignalSpy resized(&memo, &RpGraphicObject::sizeChanged);
        memo.setPos(QPointF(0.0, 0.0));
        memo.setSize(QSizeF(4.0, 1.0));
        QCOMPARE(moved.count(), 0);
        QCOMPARE(resized.count(), 0);
        memo.setPos(QPointF(1.5, 2.0));
        memo.setSize(QSizeF(3.0, 0.5));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).toPointF(), QPointF(1.5, 2.0));
        QCOMPARE(resized.count(), 1);
        QCOMPARE(memo.pos(), QPointF(1.5, 2.0));
    }

    // Portrait is the default, so of the three calls only the second changes anything.
    void orientationSignalsOnlyChanges()
    {
        Report report;
        QSignalSpy spy(&report, &Report::orientationChanged);
        report.setOrientation(Report::Portrait);
        report.setOrientation(Report::Landscape);
        report.setOrientation(Report::Landscape);
        QCOMPARE(spy.count(), 1);
    }

    // clear destroys the children and sets the page limit back from 7 to 100 and the two-pass flag
    // to false, but keeps the name and the orientation. The report still has a storage and a draw
    // box afterwards.
    void clearEmptiesTheReportAndDestroysWhatItHeld()
    {
        Report report;
        report.setObjectName("kept name");
        report.setOrientation(Report::Landscape);
        report.setMaxPageCount(7);
        report.setNeedTwoPasses(true);
        // The second page is refused as a template, yet the report becomes its parent, so clear
        // has to destroy it too.
        const QList<QObject *> held{named<RpPage>("page"), named<RpPage>("refused"), named<FakeReportDb>("db"),
                                    named<RpDataSetTest>("set"), named<RpPrmInt>("parameter")};
        QList<QPointer<QObject>> watched;
        for (QObject *object : held) {
            report.addChild(object);
            watched << object;
        }

        report.clear();

        QVERIFY(!report.pageTemplate());
        QVERIFY(!report.child(0));
        QCOMPARE(report.parameterCount(), 0);
        QVERIFY(report.dataStorage()->databases().isEmpty());
        QVERIFY(report.dataStorage()->dataSets().isEmpty());
        for (const QPointer<QObject> &gone : watched)
            QVERIFY2(!gone, "destroyed by clear");
        QCOMPARE(report.maxPageCount(), 100);
        QVERIFY(!report.needTwoPasses());
        QCOMPARE(report.orientation(), Report::Landscape);
        QCOMPARE(report.objectName(), QStringLiteral("kept name"));
        QVERIFY(report.dataStorage());
        QVERIFY(report.drawBox());
    }

    // A removal takes the object off the report's lists only. The report stays its parent and
    // destroys it in the end, so the test deletes nothing.
    void removingDataObjectsDestroysNothing()
    {
        Report report;
        auto *db = named<FakeReportDb>("db");
        auto *set = named<RpDataSetTest>("set");
        auto *parameter = named<RpPrmInt>("parameter");
        report.addChild(db);
        report.addChild(set);
        report.addChild(parameter);
        QVERIFY(report.removeDatabase(db));
        QVERIFY(!report.removeDatabase(db));
        QVERIFY(report.removeDataSet(set));
        QVERIFY(report.removeParameter(parameter));
        QVERIFY(!report.removeParameter(parameter));
        QVERIFY(!report.child(0));
        QCOMPARE(db->parent(), &report);
        QCOMPARE(parameter->parent(), &report);
        QCOMPARE(set->parent(), &report);
    }

    // The column "first" is the value expected in the first of two parameters of the same name: 5
    // if the name matches to the letter, otherwise the 1 it started with.
    void parameterValueIsSetByExactName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("first");
        QTest::newRow("exact name") << "Смена" << true << 5;
        QTest::newRow("other letter case") << "смена" << false << 1;
        QTest::newRow("no such name") << "Линия" << false << 1;
    }

    void parameterValueIsSetByExactName()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        QFETCH(int, first);
        Report report;
        auto *shift = named<RpPrmInt>("Смена");
        // Shows that only the first match is written: the twin keeps 1 in every row.
        auto *twin = named<RpPrmInt>("Смена");
        shift->setVal(1);
        twin->setVal(1);
        report.addChild(shift);
        report.addChild(twin);
        QCOMPARE(report.setParameterValue(name, 5), found);
        QCOMPARE(shift->val(), first);
        QCOMPARE(twin->val(), 1);
    }

    // The call succeeds only if a data set of that name exists and accepts the source. The fake
    // accepts because of takesSource; plain exists but declines, and the caller gets the same
    // false as for a missing name.
    void outsideSourceReachesTheDataSetOfThatName()
    {
        Report report;
        auto *plain = named<RpDataSetTest>("plain");
        auto *outside = new FakeRowSet;
        outside->setObjectName("outside");
        outside->takesSource = true;
        report.addChild(plain);
        report.addChild(outside);
        struct NoRows : IRpDataSetExt
        {
            void first(QString &) override {}
            bool next(QString &) override { return false; }
            bool eof(QString &) override { return true; }
            QVariant value(const QString &, QString &) override { return QVariant(); }
        } noRows;
        IRpDataSetExt *source = &noRows;
        QVERIFY(report.setExtDataSource("outside", source));
        QCOMPARE(outside->source, source);
        QVERIFY(!report.setExtDataSource("plain", source));
        QVERIFY(!report.setExtDataSource("missing", source));
    }

    void intParameterConvertsItsValue()
    {
        RpPrmInt parameter;
        QSignalSpy changed(&parameter, &RpPrmInt::valChanged);
        parameter.setValue(QStringLiteral("42"));
        QCOMPARE(parameter.value(), QVariant(42));
        QCOMPARE(parameter.valueText(), QStringLiteral("42"));
        parameter.setVal(42);
        // One signal for two calls: setValue went from 0 to 42, and setVal(42) then changed
        // nothing.
        QCOMPARE(changed.count(), 1);
        // Text that is no number becomes 0, and prepare does not report it as an error.
        parameter.setValue(QStringLiteral("no number"));
        QCOMPARE(parameter.val(), 0);
        QString error;
        QVERIFY(parameter.prepare(nullptr, error));
        QVERIFY(error.isEmpty());
    }

    void testDataSetCountsRowsAndEchoesFieldNames_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("three") << 3 << 3;
    }

    // The values come from the field name alone: "12" gives the double 12.0 and "Name" gives
    // itself.
    void testDataSetCountsRowsAndEchoesFieldNames()
    {
        QFETCH(int, count);
        QFETCH(int, rows);
        RpDataSetTest set;
        set.setObjectName("DS");
        set.setCount(count);
        QString error;
        set.first(nullptr, error);
        int seen = 0;
        while (!set.eof(error)) {
            QCOMPARE(set.value("12", error), QVariant(12.0));
            QCOMPARE(set.value("Name", error), QVariant(QStringLiteral("Name")));
            // The step off the last row still returns true, and eof turns true after it: with 3
            // rows next succeeds three times, and a fourth call returns false.
            QVERIFY(set.next(error));
            ++seen;
        }
        QCOMPARE(seen, rows);
        QVERIFY(!set.next(error));
        QVERIFY(error.isEmpty());
        QCOMPARE(set.name(), QStringLiteral("DS"));
        QVERIFY(!set.setExtDataSource(nullptr));
        // Going back must work after a full run: with 3 rows the set leaves its end, with 0 it is
        // still there.
        set.first(nullptr, error);
        QCOMPARE(set.eof(error), count == 0);
    }

    // At 37 pixels per centimetre 29.7 is 1098.9, rounded to 1099, and 0.01 is 0.37, rounded to 0.
    // The columns part only at -0.5, which is -18.5: toPixels gives -19, the coordinate functions
    // -18.
    void drawBoxConvertsCentimetres_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("coordinate");
        QTest::newRow("frame width") << 0.01 << 0 << 0;
        QTest::newRow("two centimetres") << 2.0 << 74 << 74;
        QTest::newRow("half, upwards") << 0.5 << 19 << 19;
        QTest::newRow("minus half: away from zero, qRound upwards") << -0.5 << -19 << -18;
        QTest::newRow("page width") << 21.0 << 777 << 777;
        QTest::newRow("page height") << 29.7 << 1099 << 1099;
    }

    void drawBoxConvertsCentimetres()
    {
        QFETCH(double, length);
        QFETCH(int, pixels);
        QFETCH(int, coordinate);
        ReportDrawBox box;
        QCOMPARE(box.toPixels(float(length)), pixels);
        QCOMPARE(box.toPoint(length, length), QPoint(coordinate, coordinate));
        QCOMPARE(box.toSize(length, length), QSize(coordinate, coordinate));
    }

    void drawBoxScales()
    {
        ReportDrawBox box;
        box.setScale(2.0f);
        // The factor is scale times pixels per unit, 2 × 37 = 74: 21 becomes 1554, and 29.7
        // becomes 2197.8, rounded to 2198.
        QCOMPARE(box.toSize(21.0, 29.7), QSize(1554, 2198));
        // The scale of 2 still holds, so a unit is now 20 pixels and 1.25 gives 25.
        box.setPixelsPerUnit(10.0f);
        QCOMPARE(box.toPixels(1.25f), 25);
        QCOMPARE(box.toPoint(-0.25, 0.25), QPoint(-5, 5));
    }

    void memoMarginsInPixels()
    {
        RpMemo memo;
        memo.setMarginLeft(0.5);
        memo.setMarginTop(1.0);
        memo.setMarginRight(0.0);
        ReportDrawBox box;
        // Left, top, right, bottom: 0.5 is 18.5 pixels, rounded to 19, and 1.0 is 37. The bottom
        // margin keeps its default, and its 4 is what 0.1 cm gives, 3.7 rounded.
        QCOMPARE(memo.margins(&box), QMargins(19, 37, 0, 4));
    }
};

WEM_TEST_MAIN(TestReportModel)
#include "tst_reportmodel.moc"
