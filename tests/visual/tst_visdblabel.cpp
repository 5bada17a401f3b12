// The database label on a production database made from our schema file: the value it
// shows and how failures clear it, its script, and its integer, product and batch
// editors with what they change in the database. Runs embedded and, as
// visual/visdblabel@server, through a Firebird server.

#include "tests/support/basedbanswer.h"
#include "tests/support/clockdrive.h"
#include "tests/support/classlogspy.h"
#include "tests/support/fbproviderfixture.h"
#include "tests/support/fbrows.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/indicatorscreen.h"
#include "tests/support/modalscript.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"
#include "tests/support/windowansweredatarefresh.h"

#include "app/visinputdialog.h"
#include "app/visselectfromlistdialog.h"
#include "core/classregistry.h"
#include "core/processcontroller.h"
#include "core/componentfilexml.h"
#include "core/vismessagedialog.h"
#include "core/wemclock.h"
#include "providers/db/dbfaults.h"
#include "providers/db/dpbasedb.h"
#include "visual/visdblabel.h"
#include "visual/vislabelwdg.h"

#include <QInputDialog>
#include <QListWidget>

namespace {

using FbRows::one;
using FbRows::rows;
using FbRows::run;

const QString moduleBatch = QStringLiteral("SELECT IDBATCH FROM MODULES WHERE NAME = 'Силос 1'");
const QString moduleProduct =
    QStringLiteral("SELECT P.NAME FROM MODULES M JOIN PRODUCT P ON P.IDPROD = M.IDPROD WHERE M.NAME = 'Силос 1'");

// A running screen with one database label on a production database holding two
// products, one batch and the module "Силос 1" on both firsts. The user "Иванов" is
// logged in.
struct DbLabelScreen
{
    FbProviderFixture<DpBaseDB> production{FbTestDb::productionSchema(), QStringLiteral("production.fdb")};
    IndicatorScreen screen;
    VisDbLabel *label = nullptr;
    bool ready = false;

    DbLabelScreen()
    {
        if (!production.open(&DpBaseDB::setDataBase))
            return;
        try {
            run(production.db,
                QStringList{"INSERT INTO PRODUCT (NAME) VALUES ('Пшеница 3 класса')",
                            "INSERT INTO PRODUCT (NAME) VALUES ('Рожь \"озимая\" ''А''')",
                            "INSERT INTO BATCHES (IDBATCH, DT, DESCR) VALUES (1, '01.03.2026 08:00:00', 'Партия 1/26')",
                            "ALTER SEQUENCE GEN_BATCHES_ID RESTART WITH 1",
                            "INSERT INTO MODULES (NAME, IDBATCH, IDPROD) VALUES ('Силос 1', 1, 1)",
                            "INSERT INTO MODULES (NAME, IDBATCH, IDPROD) VALUES ('СИЛОС 1', 7, 7)"});
        } catch (const IBPP::Exception &) {
            return;
        }
        label = screen.add(new VisDbLabel, "D1");
        label->setDb(WemLink(production.provider.get()));
        ready = true;
    }
    QString shown() const { return label->labelWdg()->text(); }

    // The label's select runs off the GUI thread: each refresh here also waits for its
    // answer, which shows the value.
    void settle() const { QVERIFY(wemtest::waitUntil([this] { return !label->isReading(); })); }
    void start()
    {
        screen.run();
        settle();
    }
    void tick(int cycles = 1) const
    {
        for (int i = 0; i < cycles; ++i) {
            IndicatorScreen::tick();
            settle();
        }
    }
};

#define DB_LABEL_SCREEN(s)                                                                                      \
    DbLabelScreen s;                                                                                            \
    QVERIFY2(s.ready, qPrintable(s.production.file.errorText() + s.production.provider->faultText()))

// Answers the integer dialog with the value.
std::function<int(QDialog *)> typeInt(int value, int *offered = nullptr)
{
    return [value, offered](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        if (!input)
            return int(QDialog::Rejected);
        if (offered)
            *offered = input->intValue();
        input->setIntValue(value);
        return int(QDialog::Accepted);
    };
}

// Answers the product list with the entry of that text.
std::function<int(QDialog *)> chooseEntry(const QString &text, QStringList *offered = nullptr)
{
    return [text, offered](QDialog *dialog) {
        auto *select = qobject_cast<VisSelectFromListDialog *>(dialog);
        if (!select)
            return int(QDialog::Rejected);
        QStringList entries;
        for (int i = 0; i < select->list()->count(); ++i) {
            entries << select->list()->item(i)->text();
            if (entries.last() == text)
                select->list()->setCurrentRow(i);
        }
        if (offered)
            *offered = entries;
        select->clickedOk();
        return int(QDialog::Accepted);
    };
}

// Answers the product list with "+"; the text dialog that follows needs its own answer.
int pressAdd(QDialog *dialog)
{
    auto *select = qobject_cast<VisSelectFromListDialog *>(dialog);
    if (!select)
        return QDialog::Rejected;
    select->clickedAdd();
    return select->result();
}

// Answers a text dialog with the text.
std::function<int(QDialog *)> typeText(const QString &text, QString *offered = nullptr)
{
    return [text, offered](QDialog *dialog) {
        auto *input = qobject_cast<VisInputDialog *>(dialog);
        if (!input)
            return int(QDialog::Rejected);
        if (offered)
            *offered = input->text();
        input->setText(text);
        return int(QDialog::Accepted);
    };
}

// Clicks the label and waits until what the click asked for has ended: stored off the
// GUI thread, refused or cancelled.
void click(VisDbLabel *label)
{
    QTest::mouseRelease(label->widget(), Qt::LeftButton);
    QVERIFY(wemtest::waitUntil([label] { return !label->isEditing(); }));
}

} // namespace

class TestVisDbLabel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        QVERIFY(FbTestDb::writeStationLogin());
        registerComponentClasses();
    }
    void init() { WemClock::useTestClock(QDateTime(QDate(2026, 3, 4), QTime(10, 0, 0))); }

    // --- what it shows ---

    void withoutADatabaseShowsQuestionAndIgnoresClicks()
    {
        IndicatorScreen screen;
        auto *label = screen.add(new VisDbLabel, "D1");
        QCOMPARE(label->labelWdg()->text(), QString("TEXT"));
        screen.run();
        QCOMPARE(label->labelWdg()->text(), QString("?"));
        ModalScript modals; // a dialog would fail the test
        click(label);
        QVERIFY(modals.seen().isEmpty());
    }

    void showsTheFirstValueOfTheFirstRow_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << "SELECT IDBATCH, IDPROD FROM MODULES WHERE NAME = 'Силос 1'" << "1";
        QTest::newRow("first of several rows") << "SELECT NAME FROM PRODUCT ORDER BY IDPROD" << "Пшеница 3 класса";
        QTest::newRow("quotes and cyrillic") << "SELECT NAME FROM PRODUCT WHERE IDPROD = 2" << "Рожь \"озимая\" 'А'";
        QTest::newRow("NULL is empty") << "SELECT DESCR FROM PRODUCT WHERE IDPROD = 1" << "";
        QTest::newRow("no row keeps the text") << "SELECT NAME FROM PRODUCT WHERE IDPROD = 99" << "?";
        QTest::newRow("names differing in case") << "SELECT IDBATCH FROM MODULES WHERE NAME = 'СИЛОС 1'" << "7";
    }
    void showsTheFirstValueOfTheFirstRow()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        DB_LABEL_SCREEN(s);
        // Split over lines as an engineer writes it.
        s.label->setQuery(query.split(QStringLiteral(" FROM ")).join(QStringLiteral("\nFROM ")).split('\n'));
        s.start();
        QCOMPARE(s.shown(), text);
        QCOMPARE(s.label->failureCount(), 0);
    }

    void aRowGoneKeepsTheLastValue()
    {
        DB_LABEL_SCREEN(s);
        s.label->setQuery({moduleBatch});
        s.start();
        QCOMPARE(s.shown(), QString("1"));
        run(s.production.db, QStringLiteral("DELETE FROM MODULES WHERE NAME = 'Силос 1'"));
        s.tick(5);
        QCOMPARE(s.shown(), QString("1"));
    }

    void failuresClearTheValueAtTheFourth_data()
    {
        QTest::addColumn<QString>("pattern"); // per refresh after the first: g good, f failing
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("three failures keep it") << "fff" << "1" << 3;
        QTest::newRow("the fourth clears it") << "ffff" << "?" << 3;
        QTest::newRow("five stay cleared") << "fffff" << "?" << 3;
        QTest::newRow("a success restarts the count") << "fffgfff" << "1" << 3;
        QTest::newRow("and shows again") << "ffffg" << "1" << 0;
    }
    void failuresClearTheValueAtTheFourth()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(int, count);
        DB_LABEL_SCREEN(s);
        s.label->setQuery({moduleBatch});
        s.start();
        QCOMPARE(s.shown(), QString("1"));
        for (QChar step : pattern) {
            s.label->setQuery({step == 'g' ? moduleBatch : QStringLiteral("SELECT NOTHING FROM NOWHERE")});
            s.tick();
        }
        QCOMPARE(s.shown(), text);
        QCOMPARE(s.label->failureCount(), count);
        // No dialog for a failed refresh, and the provider is not put in fault.
        QVERIFY(!s.production.provider->isFault());
    }

    void aClosedDatabaseCountsAsFailure()
    {
        DB_LABEL_SCREEN(s);
        s.label->setQuery({moduleBatch});
        s.start();
        s.production.provider->close();
        s.tick(3);
        QCOMPARE(s.shown(), QString("1"));
        s.tick();
        QCOMPARE(s.shown(), QString("?"));
    }

    void aSlowSelectNeverHoldsTheScreen()
    {
        DB_LABEL_SCREEN(s);
        s.label->setQuery({moduleBatch});
        s.start();
        // Millions of rows counted: a select the server takes its time over.
        const QString slow = QStringLiteral("SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, "
                                            "(SELECT FIRST 180 1 AS X FROM RDB$FIELDS) C");
        s.label->setQuery({slow});
        // What the refresh would hold the screen for, were the select made there.
        QString counted;
        const qint64 bound = StallMeter::boundBelow(StallMeter::timeOf([&] { counted = one(s.production.db, slow); }));
        StallMeter meter;
        s.tick();
        QVERIFY2(meter.longestMs() < bound, qPrintable(QStringLiteral("%1 of %2 ms").arg(meter.longestMs()).arg(bound)));
        QCOMPARE(s.shown(), counted);
        QCOMPARE(s.label->failureCount(), 0);
    }

    void aSilentServerNeverHoldsTheScreenAndTheLabelSaysSo()
    {
        SilentServer server;
        QVERIFY(server.isListening());
        DpBaseDB provider;
        provider.setHost(QStringLiteral("127.0.0.1/%1").arg(server.port()));
        provider.setDataBase(QStringLiteral("silent.fdb"));
        IndicatorScreen screen;
        auto *label = screen.add(new VisDbLabel, "D1");
        label->setQuery({moduleBatch});
        label->setDb(WemLink(&provider));
        StallMeter meter;
        provider.open();
        screen.run();
        for (int second = 0; second < 6; ++second) {
            QTest::qWait(5);
            IndicatorScreen::tick();
        }
        QTest::qWait(20);
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        QCOMPARE(label->labelWdg()->text(), QString("?"));
        // The station's state line names the database that does not answer.
        QVERIFY(provider.isFault());
        QCOMPARE(provider.faultText(), DbFaults::connectionFailed());
        provider.close();
    }

    // The server falls silent while the label reads from it every second: the screen goes
    // on, each read left without answer counts as failed, and from the fourth the label
    // says it has no value.
    void aServerFallingSilentWhileAttachedNeverHoldsTheScreen()
    {
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        DB_LABEL_SCREEN(s);
        auto proxy = std::make_unique<StallingProxy>(s.production.serverPort());
        QVERIFY(proxy->isListening());
        QVERIFY2(s.production.attachThrough(proxy->firebirdHost()), qPrintable(s.production.provider->faultText()));
        s.label->setQuery({moduleBatch});
        s.start();
        QCOMPARE(s.shown(), QString("1"));
        QVERIFY(!s.production.provider->isFault());

        ClassLogSpy log;
        proxy->stall();
        StallMeter meter;
        QStringList shown;
        for (int second = 0; second < 8; ++second) {
            QTest::qWait(5);
            // A second on the test clock, and the label's refresh.
            IndicatorScreen::tick();
            shown << s.shown();
        }
        QTest::qWait(20);
        QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        meter.stop();
        // The value read last stands for three refreshes without answer, then goes.
        QCOMPARE(shown, (QStringList{"1", "1", "1", "1", "?", "?", "?", "?"}));
        QCOMPARE(s.label->failureCount(), 3);
        // The station's state line names the database, as for a server silent from the start.
        QVERIFY(s.production.provider->isFault());
        QCOMPARE(s.production.provider->faultText(), DbFaults::connectionFailed());
        QCOMPARE(s.production.provider->stateText(), s.production.file.path());
        // A label that starts now, while the provider's reader still waits for the server:
        // its reads are refused at once, inside the refresh, and each refresh counts one.
        auto *late = s.screen.add(new VisDbLabel, "D2");
        late->setQuery({moduleBatch});
        late->setDb(WemLink(s.production.provider.get()));
        late->start(&s.screen.plant.controller);
        late->refreshState();
        QCOMPARE(late->failureCount(), 1);
        late->refreshState();
        QCOMPARE(late->failureCount(), 2);
        // The log has it once, not once a refresh.
        const QString reads = QStringLiteral("<< bool DpBaseDB::queryFirstValue(QString, QObject*, bool) >>");
        QCOMPARE(log.count(reads), 1);
        QCOMPARE(log.count(reads, QStringLiteral("Ошибка выполнения запроса.")), 1);

        // Once the server answers again, so does the label, and the log says so once.
        proxy->resume();
        wemtest::refreshUntil([&] { return s.shown() == QLatin1String("1"); }, [] { IndicatorScreen::tick(); });
        QCOMPARE(s.shown(), QString("1"));
        QVERIFY(!s.production.provider->isFault());
        QCOMPARE(log.count(reads, DbFaults::answersAgain(QStringLiteral("База данных"))), 1);
        QCOMPARE(log.count(reads), 2);
        // Its connections closed, the server's workers let go.
        proxy.reset();
    }

    // The server falls silent after the attach, and the operator changes the label: the
    // screen goes on, the operator reads which database does not answer, and the change is
    // kept and stored once the server answers again.
    void aChangeOnAServerFallingSilentIsKeptAndStoredWhenItAnswers_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a value") << int(VisDbLabel::etInt) << "Значение 42 будет записано, когда база данных ответит."
                                 << "SELECT IDBATCH FROM MODULES WHERE NAME = 'Силос 1'|42";
        QTest::newRow("a new batch")
            << int(VisDbLabel::etBatches)
            << "Партия \"Партия 9\" модуля \"Силос 1\" будет записана, когда база данных ответит."
            << "SELECT B.DESCR, B.DT FROM MODULES M JOIN BATCHES B ON B.IDBATCH = M.IDBATCH WHERE M.NAME = 'Силос 1'"
               "|Партия 9|%entered";
    }
    void aChangeOnAServerFallingSilentIsKeptAndStoredWhenItAnswers()
    {
        QFETCH(int, editor);
        QFETCH(QString, told);
        QFETCH(QString, stored);
        if (!FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        DB_LABEL_SCREEN(s);
        auto proxy = std::make_unique<StallingProxy>(s.production.serverPort());
        QVERIFY(proxy->isListening());
        QVERIFY2(s.production.attachThrough(proxy->firebirdHost()), qPrintable(s.production.provider->faultText()));
        s.label->setQuery({moduleBatch});
        s.label->setQueryUpdate({"UPDATE MODULES SET IDBATCH = %1 WHERE NAME = 'Силос 1'"});
        s.label->setEditorType(VisDbLabel::EditorType(editor));
        s.label->setEditorOptions({"Силос 1"});
        s.start();
        QCOMPARE(s.shown(), QString("1"));

        ClassLogSpy log;
        proxy->stall();
        const QString entered = WemClock::now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"));
        StallMeter meter;
        ModalScript modals;
        {
            // Should the click wait on the server after all, the test fails on its stall.
            StallingProxyRescue rescue(proxy, 3000);
            if (editor == VisDbLabel::etInt)
                modals.answer(typeInt(42));
            else
                modals.answer(typeText("Партия 9"));
            modals.answer(QDialog::Accepted);
            QTest::mouseRelease(s.label->widget(), Qt::LeftButton);
            // The server has its time to answer; the refreshes go on meanwhile.
            for (int second = 0; second < 6 && modals.pending() > 0; ++second) {
                QTest::qWait(5);
                IndicatorScreen::tick();
            }
            QTest::qWait(20);
            QVERIFY2(meter.longestMs() < StallMeter::silentPeerBoundMs, qPrintable(QString::number(meter.longestMs())));
        }
        meter.stop();
        QVERIFY(proxy);
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().last().className, QString("VisMessageDialog"));
        const QString alarm = modals.seen().last().text;
        // Which database, where, and what becomes of the change.
        QVERIFY2(alarm.contains(QStringLiteral("База данных \"База данных\" (%1:%2) не отвечает.")
                                    .arg(proxy->firebirdHost(), s.production.file.path())),
                 qPrintable(alarm));
        QVERIFY2(alarm.contains(told), qPrintable(alarm));
        QVERIFY(s.label->isEditing());
        QCOMPARE(log.count(told), 1);

        // Kept while the server is silent, without telling the operator again.
        IndicatorScreen::tick(3);
        QCOMPARE(modals.seen().size(), 2);
        proxy->resume();
        wemtest::refreshUntil([&] { return !s.label->isEditing(); }, [] { IndicatorScreen::tick(); });
        QVERIFY(!s.label->isEditing());
        QCOMPARE(modals.seen().size(), 2);
        const QString query = stored.section('|', 0, 0);
        QCOMPARE(one(s.production.db, query), stored.section('|', 1).replace(QStringLiteral("%entered"), entered));
        QCOMPARE(log.count(told.section(QStringLiteral(" будет"), 0, 0) + QStringLiteral(" записан")), 1);
        // One batch of that description, however often it was asked for.
        QCOMPARE(one(s.production.db, "SELECT COUNT(*) FROM BATCHES"),
                 QString(editor == VisDbLabel::etBatches ? "2" : "1"));
        proxy.reset();
    }

    // A change asked for while the provider is not attached is kept, stored once it is,
    // and one still kept at the end of work is logged as not stored.
    void aChangeWhileTheDatabaseIsClosedWaitsForIt()
    {
        DB_LABEL_SCREEN(s);
        s.label->setQuery({"SELECT B.DESCR FROM MODULES M JOIN BATCHES B ON B.IDBATCH = M.IDBATCH",
                           "WHERE M.NAME = 'Силос 1'"});
        s.label->setEditorType(VisDbLabel::etBatches);
        s.label->setEditorOptions({"Силос 1"});
        s.start();
        QCOMPARE(s.shown(), QString("Партия 1/26"));
        s.production.provider->close();
        ClassLogSpy log;
        {
            ModalScript modals;
            modals.answer(typeText("Партия 2")).answer(QDialog::Accepted);
            QTest::mouseRelease(s.label->widget(), Qt::LeftButton);
            QCOMPARE(modals.pending(), 0);
            QVERIFY2(modals.seen().last().text.contains(QStringLiteral("Партия \"Партия 2\" модуля \"Силос 1\" будет "
                                                                       "записана, когда база данных ответит.")),
                     qPrintable(modals.seen().last().text));
        }
        QVERIFY(s.label->isEditing());
        IndicatorScreen::tick();
        QVERIFY(s.label->isEditing());
        s.production.provider->open();
        QVERIFY(wemtest::waitUntil([&] { return s.production.provider->isOpen(); }));
        s.tick();
        QVERIFY(wemtest::waitUntil([&] { return !s.label->isEditing(); }));
        QCOMPARE(one(s.production.db, moduleBatch), QString("2"));
        QCOMPARE(one(s.production.db, "SELECT DESCR FROM BATCHES WHERE IDBATCH = 2"), QString("Партия 2"));

        // The next one is still kept when the work ends: the log says it was not stored.
        s.production.provider->close();
        {
            ModalScript modals;
            modals.answer(typeText("Партия 3")).answer(QDialog::Accepted);
            QTest::mouseRelease(s.label->widget(), Qt::LeftButton);
            QCOMPARE(modals.pending(), 0);
        }
        // The product list cannot be read: the operator reads why; nothing was chosen to keep.
        s.label->setEditorType(VisDbLabel::etSelectionList);
        {
            ModalScript modals;
            modals.answer(QDialog::Accepted);
            QTest::mouseRelease(s.label->widget(), Qt::LeftButton);
            QCOMPARE(modals.seen().size(), 1);
            QVERIFY2(modals.seen().last().text.contains(QStringLiteral("не отвечает.\n\nЗапрос названий продуктов.")),
                     qPrintable(modals.seen().last().text));
        }
        s.screen.stop();
        QCOMPARE(log.count(QStringLiteral("Партия \"Партия 3\" модуля \"Силос 1\" не записана")), 1);
        QVERIFY(!s.label->isEditing());
    }

    // A kept change is stored anew at a refresh, inside the controller's tick, and its
    // answer may come while the tick's state text lets events through. The refusal's alarm
    // opens after the tick, and the refreshes go on while the operator reads it.
    void aRefusalOfAChangeStoredAtARefreshIsToldOutsideTheTick()
    {
        DB_LABEL_SCREEN(s);
        s.label->setQuery({moduleBatch});
        s.label->setQueryUpdate({"UPDATE NO_SUCH_TABLE SET IDBATCH = %1"});
        s.label->setEditorType(VisDbLabel::etInt);
        s.start();
        WindowAnsweredAtARefresh watch(s.screen.plant.controller);
        s.production.provider->close();
        {
            ModalScript modals;
            modals.answer(typeInt(42)).answer(QDialog::Accepted);
            QTest::mouseRelease(s.label->widget(), Qt::LeftButton);
            QCOMPARE(modals.pending(), 0);
        }
        QVERIFY(s.label->isEditing());
        IndicatorScreen::tick(3);
        QCOMPARE(watch.controller.state(), int(ProcessController::Working));
        s.production.provider->open();
        QVERIFY(wemtest::waitUntil([&] { return s.production.provider->isOpen(); }));

        // The refresh asks for the change.
        watch.holdEachRefresh();
        ModalScript modals;
        modals.answer(watch.window(QDialog::Accepted));
        IndicatorScreen::tick();
        QVERIFY(wemtest::waitUntil([&] { return !s.label->isEditing(); }));
        QCOMPARE(modals.seen().size(), 1);
        QVERIFY2(modals.seen().last().text.contains(QStringLiteral("Изменение значения.")),
                 qPrintable(modals.seen().last().text));
        QVERIFY(!watch.openedInTick);
        QCOMPARE(watch.refreshesWhileOpen, 3);
    }

    // A click asks for the product names, and their answer may come inside the
    // controller's next step, whose state text lets it through: the list opens after the
    // step, and the refreshes go on while the operator chooses.
    void theProductListAnsweredAtARefreshOpensOutsideTheTick()
    {
        DB_LABEL_SCREEN(s);
        s.label->setQuery({moduleProduct});
        s.label->setEditorType(VisDbLabel::etSelectionList);
        s.label->setEditorOptions({"Силос 1"});
        s.start();
        WindowAnsweredAtARefresh watch(s.screen.plant.controller);
        IndicatorScreen::tick(3);
        QCOMPARE(watch.controller.state(), int(ProcessController::Working));

        watch.holdEachRefresh();
        ModalScript modals;
        modals.answer(watch.window(QDialog::Rejected));
        QTest::mouseRelease(s.label->widget(), Qt::LeftButton);
        IndicatorScreen::tick();
        QVERIFY(wemtest::waitUntil([&] { return modals.pending() == 0; }));
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().last().title, QString("Продукт"));
        QVERIFY(!watch.openedInTick);
        QCOMPARE(watch.refreshesWhileOpen, 3);
        QCOMPARE(one(s.production.db, moduleProduct), QString("Пшеница 3 класса"));
    }

    // The work ends while the product names are being read: their answer, the names or
    // the close's "not answered", opens no window once the label has stopped.
    void theProductNamesAnsweredAfterTheWorkEndedOpenNothing_data()
    {
        QTest::addColumn<bool>("closes");
        QTest::newRow("the names come") << false;
        QTest::newRow("the database closes") << true;
    }
    void theProductNamesAnsweredAfterTheWorkEndedOpenNothing()
    {
        QFETCH(bool, closes);
        DB_LABEL_SCREEN(s);
        s.label->setQuery({moduleProduct});
        s.label->setEditorType(VisDbLabel::etSelectionList);
        s.label->setEditorOptions({"Силос 1"});
        s.start();
        // No answer queued: any window fails the test.
        ModalScript modals;
        QTest::mouseRelease(s.label->widget(), Qt::LeftButton);
        QVERIFY(s.label->isEditing());
        s.screen.stop();
        if (closes) {
            s.production.provider->close();
        } else {
            // The operations answer in the order asked: the label's has come before this one.
            const BaseDbAnswer later = BaseDbAnswer::of([&](QObject *context, DpBaseDB::Answer answer) {
                return s.production.provider->productGetNames(true, context, std::move(answer));
            });
            QVERIFY(later.done());
        }
        QCoreApplication::processEvents();
        QCOMPARE(modals.seen().size(), 0);
        QVERIFY(!s.label->isEditing());
    }

    void theScriptRunsAfterTheValue()
    {
        DB_LABEL_SCREEN(s);
        s.label->setQuery({moduleBatch});
        s.label->setScript({"lbl.text = 'Партия № ' + lbl.text;", "obj.setBackgroundColor(0x00ff00);"});
        s.start();
        QCOMPARE(s.shown(), QString("Партия № 1"));
        QCOMPARE(s.label->backgroundColor(), QColor(0, 255, 0));
        s.tick();
        QCOMPARE(s.shown(), QString("Партия № 1"));
    }

    // --- the integer editor ---

    void integerIsBoundInPlaceOfTheMarker_data()
    {
        QTest::addColumn<QStringList>("update");
        QTest::addColumn<int>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("one marker") << QStringList{"UPDATE MODULES SET IDBATCH = %1", "WHERE NAME = 'Силос 1'"} << 42
                                    << "42|1";
        QTest::newRow("two markers") << QStringList{"UPDATE MODULES SET IDBATCH = %1, IDPROD = %1 - 1",
                                                    "WHERE NAME = 'Силос 1'"}
                                     << 5 << "5|4";
        QTest::newRow("smallest") << QStringList{"UPDATE MODULES SET IDBATCH = %1 WHERE NAME = 'Силос 1'"}
                                  << -2147483647 << "-2147483647|1";
    }
    void integerIsBoundInPlaceOfTheMarker()
    {
        QFETCH(QStringList, update);
        QFETCH(int, typed);
        QFETCH(QString, stored);
        DB_LABEL_SCREEN(s);
        s.label->setQuery({moduleBatch});
        s.label->setQueryUpdate(update);
        s.start();
        int offered = 0;
        ModalScript modals;
        modals.answer(typeInt(typed, &offered));
        click(s.label);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(offered, 1);
        QCOMPARE(one(s.production.db, "SELECT IDBATCH, IDPROD FROM MODULES WHERE NAME = 'Силос 1'"), stored);
        // The label shows it at the next refresh.
        s.tick();
        QCOMPARE(s.shown(), stored.section('|', 0, 0));
    }

    void theMarkerIsNeverPastedIntoTheStatement()
    {
        int markers = 0;
        QCOMPARE(VisDbLabel::boundUpdateText({"UPDATE T SET A = %1,", "B = %1"}, &markers),
                 QString("UPDATE T SET A = ?,\nB = ?"));
        QCOMPARE(markers, 2);
    }

    void integerDialogRangeAndStart()
    {
        DB_LABEL_SCREEN(s);
        s.label->setQuery({"SELECT NAME FROM PRODUCT WHERE IDPROD = 1"});
        s.label->setQueryUpdate({"UPDATE MODULES SET IDBATCH = %1 WHERE NAME = 'Силос 1'"});
        s.start();
        ModalScript modals;
        modals.answer([](QDialog *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            if (!input || input->intMinimum() != -2147483647 || input->intMaximum() != 2147483647)
                return int(QDialog::Rejected);
            // A text that is no number starts at 0.
            return input->intValue() == 0 ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        click(s.label);
        QCOMPARE(one(s.production.db, moduleBatch), QString("0"));
    }

    void cancelledOrFailedIntegerEdits()
    {
        DB_LABEL_SCREEN(s);
        s.label->setQuery({moduleBatch});
        s.label->setQueryUpdate({"UPDATE MODULES SET IDBATCH = %1 WHERE NAME = 'Силос 1'"});
        s.start();
        {
            ModalScript modals;
            modals.answer(QDialog::Rejected);
            click(s.label);
        }
        QCOMPARE(one(s.production.db, moduleBatch), QString("1"));
        QCOMPARE(s.label->failureCount(), 0);
        s.label->setQueryUpdate({"UPDATE NOWHERE SET X = %1"});
        {
            ModalScript modals;
            modals.answer(typeInt(3));
            modals.answer(1);
            click(s.label);
            // The operator reads that the value typed was not stored.
            QCOMPARE(modals.seen().size(), 2);
            QCOMPARE(modals.seen().last().className, QString("VisMessageDialog"));
            QVERIFY2(modals.seen().last().text.contains("Ошибка выполнения запроса!\n\n Изменение значения."),
                     qPrintable(modals.seen().last().text));
        }
        QCOMPARE(s.label->failureCount(), 1);
        QCOMPARE(one(s.production.db, moduleBatch), QString("1"));
    }

    void editorsNeedALoggedInUser_data()
    {
        QTest::addColumn<int>("editor");
        QTest::newRow("integer") << int(VisDbLabel::etInt);
        QTest::newRow("product") << int(VisDbLabel::etSelectionList);
        QTest::newRow("batch") << int(VisDbLabel::etBatches);
        QTest::newRow("text has no editor") << int(VisDbLabel::etString);
    }
    void editorsNeedALoggedInUser()
    {
        QFETCH(int, editor);
        DB_LABEL_SCREEN(s);
        s.label->setQuery({moduleBatch});
        s.label->setEditorType(VisDbLabel::EditorType(editor));
        s.label->setEditorOptions({"Силос 1"});
        s.start();
        s.screen.screens.user()->clear();
        ModalScript modals;
        click(s.label);
        QVERIFY(modals.seen().isEmpty());
    }

    void noEditorWithoutAModuleName()
    {
        DB_LABEL_SCREEN(s);
        s.label->setQuery({moduleBatch});
        s.start();
        ModalScript modals;
        for (auto type : {VisDbLabel::etSelectionList, VisDbLabel::etBatches}) {
            s.label->setEditorType(type);
            s.label->setEditorOptions({});
            click(s.label);
            s.label->setEditorOptions({""});
            click(s.label);
        }
        QVERIFY(modals.seen().isEmpty());
    }

    // --- the product editor ---

    void productOfTheModule_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("typedIn");
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("products");
        QTest::newRow("an existing one") << "Рожь \"озимая\" 'А'" << false << "Рожь \"озимая\" 'А'" << 2;
        QTest::newRow("a new one is added") << "Ячмень 'пивной'" << true << "Ячмень 'пивной'" << 3;
        QTest::newRow("typed in but known") << "Рожь \"озимая\" 'А'" << true << "Рожь \"озимая\" 'А'" << 2;
        QTest::newRow("an empty name writes nothing") << "" << true << "Пшеница 3 класса" << 2;
        QTest::newRow("blanks write nothing") << "  " << true << "Пшеница 3 класса" << 2;
    }
    void productOfTheModule()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, typedIn);
        QFETCH(QString, product);
        QFETCH(int, products);
        DB_LABEL_SCREEN(s);
        s.label->setQuery({moduleProduct});
        s.label->setEditorType(VisDbLabel::etSelectionList);
        s.label->setEditorOptions({"Силос 1", "ignored"});
        s.start();
        QCOMPARE(s.shown(), QString("Пшеница 3 класса"));
        QStringList offered;
        ModalScript modals;
        if (typedIn)
            modals.answer(pressAdd).answer(typeText(chosen));
        else
            modals.answer(chooseEntry(chosen, &offered));
        click(s.label);
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(modals.seen().first().title, QString("Продукт"));
        if (!typedIn)
            QCOMPARE(offered, (QStringList{"Пшеница 3 класса", "Рожь \"озимая\" 'А'"}));
        QCOMPARE(one(s.production.db, moduleProduct), product);
        QCOMPARE(one(s.production.db, "SELECT COUNT(*) FROM PRODUCT"), QString::number(products));
        // The other module, named the same but for the case, keeps its product.
        QCOMPARE(one(s.production.db, "SELECT IDPROD FROM MODULES WHERE NAME = 'СИЛОС 1'"), QString("7"));
    }

    void productEditorCancelled()
    {
        DB_LABEL_SCREEN(s);
        s.label->setQuery({moduleProduct});
        s.label->setEditorType(VisDbLabel::etSelectionList);
        s.label->setEditorOptions({"Силос 1"});
        s.start();
        ModalScript modals;
        modals.answer(QDialog::Rejected);
        click(s.label);
        QCOMPARE(one(s.production.db, moduleProduct), QString("Пшеница 3 класса"));
    }

    void productFailuresAreTold_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<bool>("typedIn");
        QTest::addColumn<QString>("alarm");
        QTest::newRow("names cannot be read") << "DROP TABLE PRODUCT" << false
                                              << "Ошибка выполнения запроса!\n\n Запрос названий продуктов.";
        QTest::newRow("the new one cannot be stored")
            << "ALTER TABLE PRODUCT ADD CONSTRAINT NO_NEW_PRODUCT CHECK (IDPROD < 3)" << true
            << "Ошибка выполнения запроса!\n\n Добавление нового продукта.";
        QTest::newRow("the module cannot be changed") << "DROP TABLE MODULES" << false
                                                      << "Ошибка выполнения запроса!\n\n Изменение текущего продукта.";
    }
    void productFailuresAreTold()
    {
        QFETCH(QString, breakage);
        QFETCH(bool, typedIn);
        QFETCH(QString, alarm);
        DB_LABEL_SCREEN(s);
        s.label->setQuery({"SELECT 'Пшеница 3 класса' FROM RDB$DATABASE"});
        s.label->setEditorType(VisDbLabel::etSelectionList);
        s.label->setEditorOptions({"Силос 1"});
        s.start();
        run(s.production.db, breakage);
        ModalScript modals;
        if (!alarm.contains("названий")) {
            if (typedIn)
                modals.answer(pressAdd).answer(typeText("Овёс"));
            else
                modals.answer(chooseEntry("Пшеница 3 класса"));
        }
        modals.answer(QDialog::Accepted);
        click(s.label);
        QCOMPARE(modals.pending(), 0);
        QCOMPARE(modals.seen().last().className, QString("VisMessageDialog"));
        QVERIFY2(modals.seen().last().text.contains(alarm), qPrintable(modals.seen().last().text));
        QCOMPARE(modals.seen().last().title, QStringLiteral("Внимание"));
    }

    // --- the batch editor ---

    void batchOfTheModule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("batches");
        QTest::addColumn<QString>("moduleBatch");
        QTest::newRow("an existing one is reused") << "Партия 1/26" << QStringList{"1|01.03.2026 08:00:00.000|Партия 1/26"}
                                                   << "1";
        // The time of the click: one refresh after the start at 10:00.
        QTest::newRow("a new one gets a fresh id and the time")
            << "Партия \"2\" 'Б'" << QStringList{"1|01.03.2026 08:00:00.000|Партия 1/26",
                                                "2|04.03.2026 10:00:01.000|Партия \"2\" 'Б'"}
            << "2";
        QTest::newRow("an empty one writes nothing") << "" << QStringList{"1|01.03.2026 08:00:00.000|Партия 1/26"}
                                                     << "1";
    }
    void batchOfTheModule()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, batches);
        QFETCH(QString, moduleBatch);
        DB_LABEL_SCREEN(s);
        s.label->setQuery({"SELECT B.DESCR FROM MODULES M JOIN BATCHES B ON B.IDBATCH = M.IDBATCH",
                           "WHERE M.NAME = 'Силос 1'"});
        s.label->setEditorType(VisDbLabel::etBatches);
        s.label->setEditorOptions({"Силос 1"});
        s.start();
        QString offered;
        ModalScript modals;
        modals.answer(typeText(typed, &offered));
        click(s.label);
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().title, QString("Партия"));
        QCOMPARE(offered, QString("Партия 1/26"));
        QCOMPARE(rows(s.production.db, "SELECT IDBATCH, DT, DESCR FROM BATCHES ORDER BY IDBATCH"), batches);
        QCOMPARE(one(s.production.db, "SELECT IDBATCH FROM MODULES WHERE NAME = 'Силос 1'"), moduleBatch);
        QCOMPARE(one(s.production.db, "SELECT IDBATCH FROM MODULES WHERE NAME = 'СИЛОС 1'"), QString("7"));
    }

    void aModuleWithoutBatchCanBeGivenOne()
    {
        DB_LABEL_SCREEN(s);
        run(s.production.db, QStringLiteral("UPDATE MODULES SET IDBATCH = NULL WHERE NAME = 'Силос 1'"));
        s.label->setQuery({moduleBatch});
        s.label->setEditorType(VisDbLabel::etBatches);
        s.label->setEditorOptions({"Силос 1"});
        s.start();
        QCOMPARE(s.shown(), QString(""));
        ModalScript modals;
        modals.answer(typeText("Партия 1/26"));
        click(s.label);
        QCOMPARE(one(s.production.db, moduleBatch), QString("1"));
    }

    void aFailedLookUpAddsNoBatch()
    {
        DB_LABEL_SCREEN(s);
        s.label->setQuery({"SELECT 'x' FROM RDB$DATABASE"});
        s.label->setEditorType(VisDbLabel::etBatches);
        s.label->setEditorOptions({"Силос 1"});
        s.start();
        // The batches behind a view whose select fails on every row while an insert
        // into it still works: the look-up fails, an insert would not.
        run(s.production.db, QStringLiteral("DROP TABLE BATCHES"));
        run(s.production.db, QStringLiteral("CREATE TABLE BATCHES_T (IDBATCH INTEGER NOT NULL, DT TIMESTAMP,"
                                            " DESCR VARCHAR(255) CHARACTER SET WIN1251)"));
        run(s.production.db, QStringLiteral("CREATE VIEW BATCHES (IDBATCH, DT, DESCR) AS"
                                            " SELECT IDBATCH, DT, DESCR FROM BATCHES_T WHERE IDBATCH / 0 = 1"));
        run(s.production.db, QStringLiteral("INSERT INTO BATCHES (IDBATCH, DT, DESCR) VALUES (1, NULL, 'Партия 1/26')"));
        ModalScript modals;
        // The batch exists: a look-up that had worked would have found it.
        modals.answer(typeText("Партия 1/26")).answer(QDialog::Accepted);
        click(s.label);
        QCOMPARE(modals.pending(), 0);
        QVERIFY(modals.seen().last().text.contains("Ошибка выполнения запроса!\n\n Добавление партии."));
        QCOMPARE(one(s.production.db, "SELECT COUNT(*) FROM BATCHES_T"), QString("1"));
        QCOMPARE(one(s.production.db, moduleBatch), QString("1"));
    }

    void batchFailuresAreTold_data()
    {
        QTest::addColumn<QStringList>("breakage");
        QTest::addColumn<QString>("alarm");
        QTest::newRow("no new id") << QStringList{"DROP SEQUENCE GEN_BATCHES_ID"}
                                   << "Ошибка выполнения запроса!\n\n Добавление партии.";
        QTest::newRow("the batch cannot be stored") << QStringList{"ALTER TABLE BATCHES ADD CONSTRAINT NO_NEW_BATCH CHECK (IDBATCH < 2)"}
                                                    << "Ошибка выполнения запроса!\n\n Добавление партии.";
        QTest::newRow("the module cannot be changed") << QStringList{"DROP TABLE MODULES"}
                                                      << "Ошибка выполнения запроса!\n\n Изменение партии.";
    }
    void batchFailuresAreTold()
    {
        QFETCH(QStringList, breakage);
        QFETCH(QString, alarm);
        DB_LABEL_SCREEN(s);
        s.label->setQuery({"SELECT 'x' FROM RDB$DATABASE"});
        s.label->setEditorType(VisDbLabel::etBatches);
        s.label->setEditorOptions({"Силос 1"});
        s.start();
        run(s.production.db, breakage);
        ModalScript modals;
        modals.answer(typeText("Партия 9")).answer(QDialog::Accepted);
        click(s.label);
        QCOMPARE(modals.pending(), 0);
        QVERIFY2(modals.seen().last().text.contains(alarm), qPrintable(modals.seen().last().text));
        if (!alarm.contains("Изменение"))
            QCOMPARE(rows(s.production.db, "SELECT DESCR FROM BATCHES WHERE DESCR = 'Партия 9'"), QStringList());
    }

    // --- copy and file ---

    void copyTakesTheLookNotTheDatabase()
    {
        DpBaseDB provider;
        VisDbLabel label;
        label.setText("abc");
        label.setPos(QPoint(3, 4));
        label.setSize(QSize(70, 21));
        label.setWordWrap(true);
        label.setScript({"lbl.text = 1;"});
        label.setCtrlInfo("info");
        label.setDb(WemLink(&provider));
        label.setQuery({"SELECT 1 FROM RDB$DATABASE"});
        label.setQueryUpdate({"UPDATE X SET A = %1"});
        label.setEditorType(VisDbLabel::etBatches);
        label.setEditorOptions({"Силос 1"});
        VisDbLabel copy;
        label.copyContentTo(&copy);
        QCOMPARE(copy.text(), QString("abc"));
        QCOMPARE(copy.pos(), QPoint(3, 4));
        QCOMPARE(copy.size(), QSize(70, 21));
        QVERIFY(copy.wordWrap());
        QCOMPARE(copy.script(), label.script());
        QCOMPARE(copy.ctrlInfo(), QString("info"));
        QVERIFY(!copy.db().object());
        QVERIFY(copy.query().isEmpty());
        QVERIFY(copy.queryUpdate().isEmpty());
        QCOMPARE(copy.editorType(), VisDbLabel::etInt);
        QVERIFY(copy.editorOptions().isEmpty());
    }

    void labelSurvivesTheProjectFile()
    {
        IndicatorScreen screen;
        auto *label = screen.add(new VisDbLabel, "D1");
        label->setQuery({"SELECT NAME", "FROM PRODUCT"});
        label->setQueryUpdate({"UPDATE X SET A = %1"});
        label->setQueryOptions({"o"});
        label->setEditorType(VisDbLabel::etSelectionList);
        label->setEditorOptions({"Силос 1"});
        label->setScript({"lbl.text = 1;"});
        {
            ComponentFileXml writer;
            QVERIFY(writer.save(QStringLiteral("page.xml"), screen.page, -1));
        }
        VisPanel read;
        {
            ComponentFileXml reader;
            QVERIFY(reader.load(QStringLiteral("page.xml"), &read));
        }
        auto *back = qobject_cast<VisDbLabel *>(read.child(0));
        QVERIFY(back);
        QCOMPARE(back->query(), label->query());
        QCOMPARE(back->queryUpdate(), label->queryUpdate());
        QCOMPARE(back->queryOptions(), label->queryOptions());
        QCOMPARE(back->editorType(), VisDbLabel::etSelectionList);
        QCOMPARE(back->editorOptions(), label->editorOptions());
        QCOMPARE(back->script(), label->script());
    }
};

WEM_TEST_MAIN(TestVisDbLabel)
#include "tst_visdblabel.moc"
