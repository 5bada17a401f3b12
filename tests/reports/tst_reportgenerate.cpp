// Generation of reports into pages: paging with the page header and footer on every
// page, the data header once and the SUM footer after the last row, PAGECOUNT in two
// passes, the page limit and the no-space failures, generating again; the generated
// memos with their scripts under the watchdog; painting of pages and shapes into an
// image, and the page widget.

#include "tests/support/wemtest.h"

#include "core/classlogger.h"
#include "core/scriptwatchdog.h"
#include "reports/engine/irpdatasetext.h"
#include "reports/engine/reportdrawbox.h"
#include "reports/engine/rpdatasetext.h"
#include "reports/engine/rpdatasettest.h"
#include "reports/engine/rpdatastorage.h"
#include "reports/engine/rppagewidget.h"
#include "reports/engine/rpshapefix.h"
#include "tests/support/reportbuilder.h"
#include "tests/support/reportfakes.h"

#include <QImage>
#include <climits>
#include <limits>
#include <QPainter>
#include <QScriptEngine>
#include <QSignalSpy>
#include <QTimer>

using namespace reportbuild;

namespace {

QList<QVariantHash> generateRows(int count)
{
    QList<QVariantHash> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantHash{{QStringLiteral("Name"), QStringLiteral("Строка %1").arg(i)}, {QStringLiteral("Weight"), i}};
    return rows;
}

// A listing over count rows of FakeRowSet "Rows", prepared.
struct GenerateFixture
{
    std::unique_ptr<Report> report;
    FakeRowSet *rows = nullptr;

    explicit GenerateFixture(int count, Listing spec = Listing())
    {
        report.reset(listing(spec));
        rows = new FakeRowSet(generateRows(count));
        rows->setObjectName(QStringLiteral("Rows"));
        report->addChild(rows);
    }
    bool prepare() { return report->prepare(); }
    RpMemo *memoNamed(const QString &name) { return report->findChild<RpMemo *>(name); }
};

int countOf(const QStringList &texts, const QString &prefix)
{
    int n = 0;
    for (const QString &text : texts)
        n += text.startsWith(prefix) ? 1 : 0;
    return n;
}

// Black-ish: what the frame pen leaves.
bool generateDark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 100;
}

} // namespace

class TestReportGenerate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initClassLogger(QString());
        classLogger()->addSender(QStringLiteral("RpMemoFix"), WarningMessage);
        classLogger()->addSender(QStringLiteral("RpMemoFix"), ErrorMessage);
    }

    void cleanup() { ScriptWatchdog::setBudgetMs(ScriptWatchdog::DefaultBudgetMs); }

    void pagesRepeatHeaderAndFooter_data()
    {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<bool>("twoPasses");
        QTest::addColumn<QList<int>>("rowsPerPage");
        QTest::addColumn<QString>("pageCountText");
        // 877 px between page header and footer: 22 rows after the data header, then 23.
        QTest::newRow("no rows: headers and footers only") << 0 << true << QList<int>{0} << "1";
        QTest::newRow("one page") << 5 << true << QList<int>{5} << "1";
        QTest::newRow("footer moves to a page of its own") << 22 << true << QList<int>{22, 0} << "2";
        QTest::newRow("three pages") << 50 << true << QList<int>{22, 23, 5} << "3";
        QTest::newRow("one pass shows no page count") << 50 << false << QList<int>{22, 23, 5} << "0";
    }

    void pagesRepeatHeaderAndFooter()
    {
        QFETCH(int, rowCount);
        QFETCH(bool, twoPasses);
        QFETCH(QList<int>, rowsPerPage);
        QFETCH(QString, pageCountText);
        Listing spec;
        spec.twoPasses = twoPasses;
        GenerateFixture fixture(rowCount, spec);
        QVERIFY2(fixture.prepare(), qPrintable(fixture.report->errorString()));
        QVERIFY2(fixture.report->generate(), qPrintable(fixture.report->errorString()));
        QCOMPARE(fixture.report->pageCount(), rowsPerPage.size());
        int total = 0;
        for (int i = 0; i < rowsPerPage.size(); ++i) {
            const QStringList texts = pageTexts(fixture.report->page(i));
            QCOMPARE(texts.first(), QStringLiteral("Отчёт"));
            QCOMPARE(texts.at(1), QStringLiteral("Страница %1 из %2").arg(i + 1).arg(pageCountText));
            QCOMPARE(countOf(texts, QStringLiteral("Строка ")), rowsPerPage.at(i));
            QCOMPARE(countOf(texts, QStringLiteral("Наименование")), i == 0 ? 1 : 0);
            const bool last = i == rowsPerPage.size() - 1;
            QCOMPARE(countOf(texts, QStringLiteral("Итого")), last ? 1 : 0);
            total += rowsPerPage.at(i);
        }
        QCOMPARE(total, rowCount);
        const QStringList last = pageTexts(fixture.report->page(rowsPerPage.size() - 1));
        QCOMPARE(last.last(), QStringLiteral("Итого: %1").arg(rowCount * (rowCount + 1) / 2));
        QCOMPARE(fixture.rows->closed, 1);
    }

    void pagesHaveTheTemplateSizeAndPlaces()
    {
        GenerateFixture fixture(30);
        QVERIFY(fixture.prepare());
        QVERIFY(fixture.report->generate());
        RpPageFix *page = fixture.report->page(1);
        QCOMPARE(QSize(page->width(), page->height()), QSize(777, 1099));
        const QList<RpGraphicObjectFix *> &objects = page->objects();
        // Header at the top margin, footer at the bottom of the printable area, rows
        // right below the header.
        QCOMPARE(objects.at(0)->pos(), QPointF(74, 74));
        QCOMPARE(objects.at(1)->pos(), QPointF(74, 74 + 951 - 37));
        QCOMPARE(objects.at(2)->pos(), QPointF(74, 74 + 37));
        QCOMPARE(objects.at(2)->size(), QSizeF(629, 37));
        QCOMPARE(objects.at(2)->drawAreaRect(), QRectF(74, 111, 629, 37));
    }

    void generatingAgainGivesTheSamePages()
    {
        Listing spec;
        spec.rowText = QStringLiteral("[Rows.Name]");
        GenerateFixture fixture(40, spec);
        // A script keeping a global count: each run starts from fresh globals.
        fixture.memoNamed(QStringLiteral("RowText"))
            ->setScript({QStringLiteral("if (typeof seen == 'undefined') seen = 0;"), QStringLiteral("seen++;"),
                         QStringLiteral("memo.setText('#' + seen);")});
        QVERIFY(fixture.prepare());
        QVERIFY(fixture.report->generate());
        const QStringList first = reportTexts(fixture.report.get());
        QVERIFY2(first.contains(QStringLiteral("#40")), qPrintable(first.join(", ")));
        QVERIFY(!first.contains(QStringLiteral("#41")));
        QPointer<RpPageFix> earlier = fixture.report->page(0);
        QVERIFY(fixture.report->generate());
        QCOMPARE(reportTexts(fixture.report.get()), first);
        QVERIFY(earlier.isNull());
        QCOMPARE(fixture.rows->closed, 2);
    }

    // A length the designer shows before any preparation may be any float: each
    // conversion to pixels stays an int, none is made up from not-a-number or infinity.
    void lengthsBeyondPixelsAreBounded_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("pixels");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("1 cm") << 1.0 << 37;
        QTest::newRow("-1 cm") << -1.0 << -37;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
        QTest::newRow("inf") << inf << int(ReportDrawBox::maxPixels);
        QTest::newRow("-inf") << -inf << -int(ReportDrawBox::maxPixels);
        QTest::newRow("1e308") << 1e308 << int(ReportDrawBox::maxPixels);
        QTest::newRow("-1e30") << -1e30 << -int(ReportDrawBox::maxPixels);
        QTest::newRow("INT_MAX") << double(INT_MAX) << int(ReportDrawBox::maxPixels);
    }
    void lengthsBeyondPixelsAreBounded()
    {
        QFETCH(double, length);
        QFETCH(int, pixels);
        ReportDrawBox drawBox;
        QCOMPARE(drawBox.toPixels(float(length)), pixels);
        QCOMPARE(drawBox.toPoint(length, length), QPoint(pixels, pixels));
        QCOMPARE(drawBox.toSize(length, length), QSize(pixels, pixels));
    }

    void pageLimit_data()
    {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<bool>("fits");
        // Two pages hold 22 + 23 rows and the footer.
        QTest::newRow("exactly the limit") << 44 << true;
        QTest::newRow("one page more") << 45 << false;
    }

    void pageLimit()
    {
        QFETCH(int, rowCount);
        QFETCH(bool, fits);
        GenerateFixture fixture(rowCount);
        fixture.report->setMaxPageCount(2);
        QVERIFY(fixture.prepare());
        QCOMPARE(fixture.report->generate(), fits);
        if (fits) {
            QCOMPARE(fixture.report->pageCount(), 2);
            return;
        }
        QCOMPARE(fixture.report->errorString(), QStringLiteral("Ограничение количества страниц 2..."));
        QCOMPARE(fixture.report->pageCount(), 0);
        QCOMPARE(fixture.rows->closed, 1);
        QVERIFY(fixture.report->isPrepared());
    }

    // A run asked for while a read of the run out is still out tells that read to stop and
    // waits for it to come back before it reads: one read out at a time, however often a
    // run is asked for, also where the run replaced had read its first data set and reads
    // the next. The runs between, replaced while they waited, read nothing; only the last
    // run answers.
    void aRunWaitsForTheReadOfTheRunItReplaced_data()
    {
        QTest::addColumn<int>("presses");
        QTest::addColumn<bool>("firstSetRead");
        QTest::newRow("asked twice") << 2 << false;
        QTest::newRow("asked twelve times") << 12 << false;
        QTest::newRow("asked twelve times, the first data set read") << 12 << true;
    }

    void aRunWaitsForTheReadOfTheRunItReplaced()
    {
        QFETCH(int, presses);
        QFETCH(bool, firstSetRead);
        std::unique_ptr<Report> report(listing());
        auto *rows = new FakeReadAheadSet(generateRows(3));
        rows->setObjectName(QStringLiteral("Rows"));
        report->addChild(rows);
        auto *other = new FakeReadAheadSet(generateRows(2));
        other->setObjectName(QStringLiteral("Other"));
        report->addChild(other);
        auto *otherBand = band<RpMainData>(QStringLiteral("OtherBand"), 1.0,
                                           {memo(QStringLiteral("OtherText"), QStringLiteral("[Other.Name]"))});
        otherBand->setDataSetName(QStringLiteral("Other"));
        report->pageTemplate()->addChild(otherBand);
        QVERIFY2(report->prepare(), qPrintable(report->errorString()));
        const auto readsOut = [&] { return rows->readsOut() + other->readsOut(); };
        QVector<int> answers(presses, 0);
        bool made = false;
        const auto press = [&](int i) {
            report->generateOffThread(report.get(), [&answers, &made, i](bool ok) {
                ++answers[i];
                made = ok;
            });
        };
        press(0);
        QCOMPARE(rows->readsOut(), 1);
        if (firstSetRead) {
            QVERIFY(rows->comeBack());
            QCOMPARE(other->readsOut(), 1);
        }
        for (int i = 1; i < presses; ++i) {
            press(i);
            QCoreApplication::processEvents();
            QCOMPARE(readsOut(), 1);
        }
        // The reads come back one at a time, as the test lets them.
        for (int back = 0; back < 10 && answers.last() == 0; ++back) {
            QCOMPARE(readsOut(), 1);
            QVERIFY(rows->comeBack() || other->comeBack());
            QCoreApplication::processEvents();
        }
        QVERIFY2(made, qPrintable(report->errorString()));
        QCOMPARE(answers, QVector<int>(presses - 1, 0) << 1);
        QCOMPARE(rows->mostReadsOut, 1);
        QCOMPARE(other->mostReadsOut, 1);
        QCOMPARE(rows->readsAsked, 2);
        QCOMPARE(other->readsAsked, firstSetRead ? 2 : 1);
        // The read replaced came back stopped; those whose rows a run took did not.
        QCOMPARE(rows->stoppedWhenBack, firstSetRead ? (QVector<bool>{false, false}) : (QVector<bool>{true, false}));
        QCOMPARE(other->stoppedWhenBack, firstSetRead ? (QVector<bool>{true, false}) : (QVector<bool>{false}));
        QCOMPARE(readsOut(), 0);
        QVERIFY(!report->isBusy());
    }

    // A long run of the screen goes on between the other events of its thread: the call
    // returns before the answer, timers fire while the pages are built, and the pages are
    // those of a run made in one call. A run replaced on the way answers nothing, and the
    // one that replaced it runs as usual.
    void longScreenRunLetsEventsThrough_data()
    {
        QTest::addColumn<QString>("replacedBy");
        QTest::newRow("runs to its end") << QString();
        QTest::newRow("cleared") << "clear";
        QTest::newRow("nobody waits any more") << "context";
        QTest::newRow("another run") << "again";
        QTest::newRow("a run in one call") << "generate";
    }

    void longScreenRunLetsEventsThrough()
    {
        QFETCH(QString, replacedBy);
        // About 3900 pages: far more than a slice on any machine.
        std::unique_ptr<Report> report(listing());
        auto *rows = new RpDataSetTest;
        rows->setObjectName(QStringLiteral("Rows"));
        rows->setCount(90000);
        report->addChild(rows);
        report->setMaxPageCount(10000);
        QVERIFY2(report->prepare(), qPrintable(report->errorString()));
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start();
        auto context = std::make_unique<QObject>();
        int answers = 0;
        bool answeredOk = false;
        int ticksWhenAnswered = -1;
        report->generateOffThread(context.get(), [&](bool ok) {
            ++answers;
            answeredOk = ok;
            ticksWhenAnswered = ticks;
        });
        QCOMPARE(answers, 0);
        QVERIFY(report->isBusy());
        // Nothing half made is offered meanwhile.
        QCOMPARE(report->pageCount(), 0);
        if (replacedBy == QLatin1String("clear")) {
            report->clear();
            QVERIFY(!report->isBusy());
            QTest::qWait(200);
            QCOMPARE(answers, 0);
            QCOMPARE(report->pageCount(), 0);
            return;
        }
        if (replacedBy == QLatin1String("context")) {
            context.reset();
            // The run stops at its next slice and leaves the report free for the next.
            QTRY_VERIFY_WITH_TIMEOUT(!report->isBusy(), 120000);
            QCOMPARE(answers, 0);
            QCOMPARE(report->pageCount(), 0);
            QVERIFY2(report->generate(), qPrintable(report->errorString()));
            QVERIFY(report->pageCount() > 3000);
            return;
        }
        if (replacedBy == QLatin1String("generate")) {
            QVERIFY2(report->generate(), qPrintable(report->errorString()));
            QVERIFY(!report->isBusy());
            const int pages = report->pageCount();
            QVERIFY(pages > 3000);
            QTest::qWait(200);
            QCOMPARE(answers, 0);
            QCOMPARE(report->pageCount(), pages);
            return;
        }
        int replacingAnswers = 0;
        if (replacedBy == QLatin1String("again")) {
            report->generateOffThread(context.get(), [&](bool ok) {
                ++replacingAnswers;
                answeredOk = ok;
                ticksWhenAnswered = ticks;
            });
            QTRY_VERIFY_WITH_TIMEOUT(replacingAnswers > 0, 120000);
            QCOMPARE(answers, 0);
            QCOMPARE(replacingAnswers, 1);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(answers > 0, 120000);
            QCOMPARE(answers, 1);
        }
        QVERIFY2(answeredOk, qPrintable(report->errorString()));
        QVERIFY2(ticksWhenAnswered > 0, "no timer fired while the pages were built");
        QVERIFY(!report->isBusy());
        const int pages = report->pageCount();
        const QStringList lastPage = pageTexts(report->page(pages - 1));
        QVERIFY(report->generate());
        QCOMPARE(report->pageCount(), pages);
        QCOMPARE(pageTexts(report->page(pages - 1)), lastPage);
        QCOMPARE(lastPage.at(1), QStringLiteral("Страница %1 из %1").arg(pages));
    }

    void noSpace_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("error");
        QTest::newRow("row band") << "RowBand" << 30.0 << "Недостаточно места на странице.:: RowBand :: Лист";
        QTest::newRow("page header") << "PageHeader" << 30.0 << "Недостаточно места на странице.:: PageHeader :: Лист";
        QTest::newRow("page footer") << "PageFooter" << 25.0 << "Недостаточно места на странице.:: PageFooter :: Лист";
        QTest::newRow("header as high as the page") << "PageHeader" << 25.7
                                                    << "Недостаточно места на странице.:: RowBand :: Лист";
    }

    void noSpace()
    {
        QFETCH(QString, band);
        QFETCH(double, height);
        QFETCH(QString, error);
        GenerateFixture fixture(3);
        if (band == QLatin1String("PageHeader"))
            fixture.report->pageTemplate()->removeBand(fixture.report->pageTemplate()->pageFooter());
        fixture.report->findChild<RpBand *>(band)->setHeight(height);
        QVERIFY(fixture.prepare());
        QVERIFY(!fixture.report->generate());
        QCOMPARE(fixture.report->errorString(), error);
        QCOMPARE(fixture.report->pageCount(), 0);
    }

    void unpreparedAndEmptyReports()
    {
        GenerateFixture fixture(3);
        QVERIFY(!fixture.report->generate());
        QCOMPARE(fixture.report->errorString(), QStringLiteral("Шаблон отчёта не прошёл предварительную подготовку."));

        // A data band whose data set is missing prints nothing, not even its header.
        fixture.report->findChild<RpMainData *>()->setDataSetName(QStringLiteral("Nowhere"));
        QVERIFY(fixture.prepare());
        QVERIFY(fixture.report->generate());
        QCOMPARE(fixture.report->pageCount(), 0);

        Report empty;
        QVERIFY(!empty.prepare());
        QCOMPARE(empty.errorString(), QStringLiteral("Не определён шаблон страницы."));
    }

    void outsideDataSetWithoutSourceFailsTheRun()
    {
        std::unique_ptr<Report> report(listing());
        auto *outside = new RpDataSetExt;
        outside->setObjectName(QStringLiteral("Rows"));
        report->addChild(outside);
        QVERIFY(report->prepare());
        QVERIFY(!report->generate());
        QCOMPARE(report->errorString(), QStringLiteral("Не определён набор данных!"));
        QCOMPARE(report->pageCount(), 0);
    }

    void memoFailureNamesItsPath()
    {
        Listing spec;
        spec.rowText = QStringLiteral("[Rows.Missing]");
        GenerateFixture fixture(3, spec);
        QVERIFY(fixture.prepare());
        QVERIFY(!fixture.report->generate());
        // The memo, its band twice (its object loop and the data band), then the page.
        QVERIFY2(fixture.report->errorString().endsWith(QStringLiteral(" :: RowText :: RowBand :: RowBand :: Лист")),
                 qPrintable(fixture.report->errorString()));
    }

    void scriptColoursByValue()
    {
        Listing spec;
        spec.rowText = QStringLiteral("[Rows.Weight]");
        // One pass: the script reads the row it prints.
        spec.twoPasses = false;
        GenerateFixture fixture(4, spec);
        RpMemo *memo = fixture.memoNamed(QStringLiteral("RowText"));
        memo->setTextColor(Qt::black);
        memo->setScript({QStringLiteral("if (memo.result() > 2) memo.setTextColor(0x12ff0000);"),
                         QStringLiteral("memo.setBackgroundColor(memo.getValue('Rows.Weight') * 16);")});
        QVERIFY(fixture.prepare());
        QVERIFY2(fixture.report->generate(), qPrintable(fixture.report->errorString()));
        QStringList colours;
        for (RpGraphicObjectFix *object : fixture.report->page(0)->objects()) {
            auto *fix = qobject_cast<RpMemoFix *>(object);
            if (fix->memo() == memo)
                colours << fix->textColor().name() + QLatin1Char('/') + fix->backgroundColor().name();
        }
        QCOMPARE(colours, (QStringList{"#000000/#000010", "#000000/#000020", "#ff0000/#000030", "#ff0000/#000040"}));
    }

    // The engine of a memo's script keeps no record of a generated cell once the cell's
    // script has run. Such a record stayed until the cell was deleted, and every garbage
    // collection walked them all: a run of a script in every cell slowed down with each
    // page it made (12,000 rows 8.8 s, 48,000 rows 53.9 s) and held twice what it counted.
    // A record shows as the cell's connection to the engine. What the script sees as
    // "memo" is still the cell's wrapper, with the prototype of every wrapped object.
    void scriptEngineKeepsNoRecordOfTheCells_data()
    {
        QTest::addColumn<bool>("twoPasses");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("text");
        QTest::newRow("one pass") << false << "memo.setText(memo.getValue('Rows.Weight') > 0 ? 'да' : 'нет');"
                                  << "да";
        QTest::newRow("two passes") << true << "memo.setText(typeof memo.findChild + ' ' + String(memo).split('(')[0]);"
                                    << "function RpMemoFix";
        QTest::newRow("cells kept in a global") << true
                                                << "if (typeof cells == 'undefined') cells = [];"
                                                   "cells.push(memo); memo.setText(String(cells.length > 0));"
                                                << "true";
    }

    void scriptEngineKeepsNoRecordOfTheCells()
    {
        QFETCH(bool, twoPasses);
        QFETCH(QString, script);
        QFETCH(QString, text);
        Listing spec;
        spec.twoPasses = twoPasses;
        GenerateFixture fixture(100, spec);
        RpMemo *memo = fixture.memoNamed(QStringLiteral("RowText"));
        memo->setScript({script});
        QVERIFY(fixture.prepare());
        QVERIFY2(fixture.report->generate(), qPrintable(fixture.report->errorString()));
        QVERIFY(memo->hasScriptEngine());
        QScriptEngine *engine = memo->scriptEngine();
        int cells = 0;
        int recorded = 0;
        for (int i = 0; i < fixture.report->pageCount(); ++i) {
            for (RpGraphicObjectFix *object : fixture.report->page(i)->objects()) {
                auto *cell = qobject_cast<RpMemoFix *>(object);
                if (!cell || cell->memo() != memo)
                    continue;
                ++cells;
                QCOMPARE(cell->text(), QStringList{text});
                recorded += QObject::disconnect(cell, SIGNAL(destroyed(QObject *)), engine, nullptr) ? 1 : 0;
            }
        }
        QCOMPARE(cells, 100);
        QCOMPARE(recorded, 0);
    }

    void brokenScriptsAreLoggedAndRunawaysStopped_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("generates");
        QTest::addColumn<QString>("logged");
        QTest::newRow("syntax error") << "if (" << true << "Ошибка в скрипте ячейки RowText";
        QTest::newRow("run-time error") << "nothing.here();" << true << "Ошибка в скрипте ячейки RowText";
        QTest::newRow("endless loop") << "while (true) {}" << false << "остановлен. :: RowText";
    }

    void brokenScriptsAreLoggedAndRunawaysStopped()
    {
        QFETCH(QString, script);
        QFETCH(bool, generates);
        QFETCH(QString, logged);
        ScriptWatchdog::setBudgetMs(30);
        GenerateFixture fixture(3);
        fixture.memoNamed(QStringLiteral("RowText"))->setScript({script});
        QSignalSpy log(classLogger(), &ClassLogger::saveToLog);
        QVERIFY(fixture.prepare());
        QCOMPARE(fixture.report->generate(), generates);
        bool found = false;
        for (const QList<QVariant> &entry : log)
            found = found || entry.first().toString().contains(logged);
        QVERIFY2(found, qPrintable(logged));
        if (generates) {
            QVERIFY(reportTexts(fixture.report.get()).contains(QStringLiteral("Строка 2")));
            return;
        }
        QVERIFY2(fixture.report->errorString().contains(QStringLiteral(":: RowText")),
                 qPrintable(fixture.report->errorString()));
        QCOMPARE(fixture.report->pageCount(), 0);
        QCOMPARE(fixture.rows->closed, 1);
        // The template is fine again once the script is: nothing of the stopped run stays.
        fixture.memoNamed(QStringLiteral("RowText"))->setScript({});
        QVERIFY(fixture.report->generate());
    }

    void memoFixHelpers_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<float>("precision");
        QTest::addColumn<QString>("text");
        QTest::newRow("half steps") << 12.34f << 0.5f << "12.5";
        QTest::newRow("hundredths") << 7.777f << 0.01f << " 7.78";
        QTest::newRow("integer") << 5.0f << 0.0f << "  5";
        QTest::newRow("halves away from zero") << -2.5f << 0.0f << " -3";
        QTest::newRow("tens") << 1234.0f << 10.0f << "1230";
    }

    void memoFixHelpers()
    {
        QFETCH(float, value);
        QFETCH(float, precision);
        QFETCH(QString, text);
        RpMemoFix fix;
        QCOMPARE(fix.getPrecisionValue(value, precision), text);
    }

    void memoFixTextAndValues()
    {
        RpMemoFix fix;
        fix.setText(QStringList{QStringLiteral("12"), QStringLiteral("5")});
        QCOMPARE(fix.result(), 125.0);
        fix.setText(QStringLiteral("1 500"));
        QCOMPARE(fix.result(), 0.0);
        fix.setText(QStringLiteral("a\nb"));
        QCOMPARE(fix.text(), QStringList{QStringLiteral("a\nb")});
        QVERIFY(!fix.getValue(QStringLiteral("PAGE")).isValid());
        QString error;
        FakeCalcStorage storage;
        QVERIFY(!fix.firstPass(&storage, false, nullptr, error));
        QVERIFY(!fix.secondPass(&storage, false, nullptr, error));
        RpShapeFix shape;
        QVERIFY(!shape.secondPass(&storage, false, nullptr, error));
    }

    void paintsFramesFillsAndClip()
    {
        ReportDrawBox drawBox;
        RpPageFix page;
        page.setWidth(200);
        page.setHeight(200);
        std::unique_ptr<RpMemo> memo(reportbuild::memo(QStringLiteral("M"), QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW")));
        memo->setFrameLime(RpMemo::Left | RpMemo::RightToLeft);
        memo->setAutoFillBackground(true);
        memo->setBackgroundColor(QColor(0, 200, 0));
        memo->setTextColor(Qt::black);
        auto *fix = new RpMemoFix;
        fix->setGraphicObject(memo.get());
        QString error;
        fix->setTextColor(QColor(Qt::black));
        fix->setBackgroundColor(QColor(0, 200, 0));
        fix->setText(QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWW"));
        fix->setPos(QPointF(20, 20));
        fix->setSize(QSizeF(100, 40));
        // The band strip ends 30 pixels down: the memo is cut there.
        fix->createDrawAreaRect(QRectF(0, 20, 200, 30), QRectF(20, 20, 100, 40));
        page.appendObject(fix);

        std::unique_ptr<RpShape> circle(shape(QStringLiteral("C"), RpShape::circle, {0, 0}, {1, 1}));
        circle->setBackgroundColor(QColor(0, 0, 255));
        circle->setAutoFillBackground(false);
        std::unique_ptr<RpShape> box(shape(QStringLiteral("R"), RpShape::rectangle, {0, 0}, {1, 1}));
        box->setBackgroundColor(QColor(255, 0, 0));
        box->setAutoFillBackground(false);
        std::unique_ptr<RpShape> line(shape(QStringLiteral("H"), RpShape::horizontalLine, {0, 0}, {1, 1}));
        const QList<QPair<RpShape *, QRectF>> shapes{{circle.get(), QRectF(20, 100, 40, 40)},
                                                      {box.get(), QRectF(80, 100, 40, 40)},
                                                      {line.get(), QRectF(140, 100, 40, 40)}};
        for (const auto &placed : shapes) {
            auto *shapeFix = new RpShapeFix;
            shapeFix->setGraphicObject(placed.first);
            QVERIFY(shapeFix->generate(nullptr, true, &drawBox, error));
            shapeFix->setPos(placed.second.topLeft());
            shapeFix->setSize(placed.second.size());
            shapeFix->createDrawAreaRect(placed.second, placed.second);
            page.appendObject(shapeFix);
        }

        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        page.paint(&painter, &drawBox);
        painter.end();

        // The left edge and the bottom-left to top-right diagonal; no top edge.
        QVERIFY(generateDark(image, 20, 25));
        QVERIFY(generateDark(image, 20, 45));
        QVERIFY(!generateDark(image, 70, 20));
        // The diagonal runs from (20, 60) to (120, 20): at x = 110 it is at y = 24, inside
        // the strip; at x = 30 at y = 56, below the strip (and its 1 pixel), so cut.
        QVERIFY(generateDark(image, 110, 24));
        QCOMPARE(image.pixelColor(30, 56), QColor(Qt::white));
        // Filled in green inside the strip, nothing below it.
        QCOMPARE(image.pixelColor(60, 22).green(), 200);
        QCOMPARE(image.pixelColor(60, 55), QColor(Qt::white));
        // Wrapped text stays inside the clip: nothing right of the memo's edge.
        for (int y = 20; y < 50; ++y)
            QCOMPARE(image.pixelColor(130, y), QColor(Qt::white));

        // The circle is filled though autoFillBackground is off; the rectangle is not.
        QCOMPARE(image.pixelColor(40, 120), QColor(0, 0, 255));
        QCOMPARE(image.pixelColor(100, 120), QColor(Qt::white));
        QVERIFY(generateDark(image, 80, 120));
        // A horizontal line is only the top edge.
        QVERIFY(generateDark(image, 160, 100));
        QCOMPARE(image.pixelColor(160, 139), QColor(Qt::white));
        QCOMPARE(image.pixelColor(140, 120), QColor(Qt::white));
    }

    void pageWidgetShowsThePage()
    {
        RpPageWidget empty;
        QCOMPARE(empty.size(), QSize(600, 400));
        const QImage blank = empty.grab().toImage();
        QCOMPARE(blank.pixelColor(300, 200), QColor(Qt::white));

        GenerateFixture fixture(3);
        QVERIFY(fixture.prepare());
        QVERIFY(fixture.report->generate());
        std::unique_ptr<RpPageWidget> widget(fixture.report->createPageWidget(0));
        QVERIFY(widget);
        QCOMPARE(widget->size(), QSize(777, 1099));
        QVERIFY(!fixture.report->createPageWidget(1));
        const QImage shown = widget->grab().toImage();
        // The frame of the title memo: its left edge at the left margin.
        QVERIFY(generateDark(shown, 74, 90));
        QCOMPARE(shown.pixelColor(30, 30), QColor(Qt::white));
    }
};

WEM_TEST_MAIN(TestReportGenerate)
#include "tst_reportgenerate.moc"
