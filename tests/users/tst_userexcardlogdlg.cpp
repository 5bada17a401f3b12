// The card log dialog on a real extended user store: the log newest first, choosing a
// code from it or from the reader, the reader's state line, emptying the log after a
// question, and a dialog without a store or a reader. Runs embedded and, as
// users/userexcardlogdlg@server, through a Firebird server.

#include "core/filetext.h"
#include "tests/support/captioncheck.h"
#include "tests/support/fakecardreader.h"
#include "tests/support/fakeuserexstore.h"
#include "tests/support/modalscript.h"
#include "tests/support/screenfit.h"
#include "tests/support/wemtest.h"
#include "tests/support/windowansweredatarefresh.h"
#include "tests/users/userexfixture.h"

#include "core/classlogger.h"
#include "core/processcontroller.h"
#include "core/vismessagedialog.h"
#include "core/wemclock.h"
#include "users/userexcardlogdlg.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

QStringList logRows(UserExCardLogDlg &dialog)
{
    QStringList rows;
    for (int r = 0; r < dialog.table()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < dialog.table()->columnCount(); ++c)
            cells << dialog.table()->item(r, c)->text();
        rows << cells.join('|');
    }
    return rows;
}

// The dialog's work goes to the store and comes back from its worker.
bool settled(UserExCardLogDlg &dialog)
{
    return wemtest::waitUntil([&dialog] { return !dialog.isBusy(); });
}

} // namespace

class TestUserExCardLogDlg : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        QVERIFY(QDir().mkpath("logs"));
        initClassLogger("./logs/");
    }

    void init() { WemClock::useTestClock(); }

    void theLogShowsTheNewestFirst()
    {
        OPEN_USEREX_DB(db);
        const QDateTime first(QDate(2024, 3, 1), QTime(8, 5, 30));
        db.look.logCardNumber("AA11", first, "Пульт 1");
        db.look.logCardNumber("BB22", first.addSecs(3600), QString());
        db.look.bindCardLogCode("AA11");
        db.store.connectUserDb();
        UserExCardLogDlg dialog;
        dialog.setServices(&db.store, nullptr);
        QVERIFY(settled(dialog));
        const QString bound = WemClock::now().toString("dd.MM.yyyy hh:mm");
        QCOMPARE(logRows(dialog), QStringList({"|BB22|01.03.2024 09:05|", "Пульт 1|AA11|01.03.2024 08:05|" + bound}));
        QCOMPARE(dialog.table()->item(0, 1)->textAlignment(), int(Qt::AlignCenter));
        QCOMPARE(dialog.table()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(dialog.windowTitle(), QString("Пользователь"));
        QCOMPARE(dialog.size(), QSize(600, 300));
        QCOMPARE(dialog.codeLabel()->text(), QString("Карта не выбрана"));
        QVERIFY(screenfit::fits(&dialog));
        QCOMPARE(screenfit::cutCaptions(&dialog), QStringList());
    }

    void aCodeIsChosenFromTheLog()
    {
        OPEN_USEREX_DB(db);
        db.store.connectUserDb();
        db.look.logCardNumber("AA11", WemClock::now(), QString());
        db.look.logCardNumber("BB22", WemClock::now(), QString());
        UserExCardLogDlg dialog;
        dialog.setServices(&db.store, nullptr);
        QVERIFY(settled(dialog));
        // "Выбрать" without a current row leaves the dialog open.
        dialog.selectButton()->click();
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(dialog.codeLabel()->text(), QString());
        dialog.table()->setCurrentCell(1, 0);
        QCOMPARE(dialog.codeLabel()->text(), QString("AA11"));
        // A double-click on any cell of a row chooses its code.
        dialog.table()->setCurrentCell(0, 3);
        emit dialog.table()->cellDoubleClicked(0, 3);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.cardCode(), QString("BB22"));
    }

    void aCardPresentedToTheReaderIsTakenOnce()
    {
        OPEN_USEREX_DB(db);
        db.store.connectUserDb();
        FakeCardReader reader;
        reader.presentCard("before");
        UserExCardLogDlg dialog;
        dialog.setServices(&db.store, &reader);
        QVERIFY(settled(dialog));
        QCOMPARE(dialog.statusLine()->text(), QString("Считыватель карт включен"));
        WemClock::advance(UserExCardLogDlg::pollIntervalMs);
        // The card that lay there before the dialog opened was dropped.
        QCOMPARE(dialog.result(), 0);
        QVERIFY(db.look.getCardLogList().isEmpty());
        QCOMPARE(dialog.statusLine()->palette().color(QPalette::Window), QColor(Qt::green));
        reader.presentCard("ab12");
        WemClock::advance(UserExCardLogDlg::pollIntervalMs);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.cardCode(), QString("AB12"));
        // The card goes to the log from the store's worker. The log is read once the store
        // has answered: a read that meets the write still under way is a conflict the
        // store reports, and the fourth in a row opens its alarm.
        QVERIFY(wemtest::waitUntil([&] { return db.store.jobsOut == 0; }));
        const WemCardLogRecordList log = db.look.getCardLogList();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().code, QString("AB12"));
        QCOMPARE(log.first().place, QString());
        QVERIFY(qAbs(log.first().readTime.secsTo(WemClock::now())) <= 1);
    }

    void aReaderNotConnectedOnlyChangesTheStatusLine()
    {
        OPEN_USEREX_DB(db);
        db.store.connectUserDb();
        db.look.logCardNumber("AA11", WemClock::now(), QString());
        FakeCardReader reader;
        reader.connected = false;
        UserExCardLogDlg dialog;
        dialog.setServices(&db.store, &reader);
        QVERIFY(settled(dialog));
        reader.presentCard("ab12");
        WemClock::advance(UserExCardLogDlg::pollIntervalMs);
        QCOMPARE(dialog.statusLine()->text(), QString("Считыватель карт не подключен"));
        QCOMPARE(dialog.statusLine()->palette().color(QPalette::Window), QColor(Qt::red));
        QCOMPARE(dialog.result(), 0);
        dialog.table()->setCurrentCell(0, 0);
        dialog.selectButton()->click();
        QCOMPARE(dialog.cardCode(), QString("AA11"));
    }

    void withoutAReaderThereIsNoStatusLineAndNoPolling()
    {
        UserExCardLogDlg dialog;
        FakeCardReader reader;
        dialog.setServices(nullptr, nullptr);
        QVERIFY(dialog.statusLine()->isHidden());
        WemClock::advance(5 * UserExCardLogDlg::pollIntervalMs);
        QVERIFY(reader.calls.isEmpty());
        // Without a store the log stays empty and "Удалить все" asks nothing.
        ModalScript modals;
        dialog.clearButton()->click();
        QCOMPARE(modals.seen().size(), 0);
        QCOMPARE(dialog.table()->rowCount(), 0);
    }

    void withoutAStoreANewCardIsStillChosen()
    {
        FakeCardReader reader;
        UserExCardLogDlg dialog;
        dialog.setServices(nullptr, &reader);
        WemClock::advance(UserExCardLogDlg::pollIntervalMs);
        reader.presentCard("cd34");
        WemClock::advance(UserExCardLogDlg::pollIntervalMs);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.cardCode(), QString("CD34"));
    }

    // The reader's code is shown to the administrator within the display bound and chosen
    // whole (the store keeps 64 characters of a code; the reader sends what it reads).
    void aLongCodeIsShownCutAndChosenWhole_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("the bound") << filetext::maxCaption;
        QTest::newRow("a megabyte") << (1 << 20);
    }
    void aLongCodeIsShownCutAndChosenWhole()
    {
        QFETCH(int, length);
        const QString code = QStringLiteral("AB12").repeated(length / 4 + 1).left(length);
        FakeCardReader reader;
        UserExCardLogDlg dialog;
        dialog.setServices(nullptr, &reader);
        WemClock::advance(UserExCardLogDlg::pollIntervalMs);
        reader.presentCard(code);
        WemClock::advance(UserExCardLogDlg::pollIntervalMs);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.cardCode(), code);
        QCOMPARE(dialog.codeLabel()->text(), filetext::caption(code));
        QVERIFY(wemtest::longestHeldText(&dialog).length <= filetext::maxCaption + 1);
    }

    void emptyingTheLogAsksFirst()
    {
        OPEN_USEREX_DB(db);
        db.store.connectUserDb();
        db.look.logCardNumber("AA11", WemClock::now(), QString());
        UserExCardLogDlg dialog;
        dialog.setServices(&db.store, nullptr);
        QVERIFY(settled(dialog));
        ModalScript modals;
        modals.answer(3);
        dialog.clearButton()->click();
        QVERIFY(settled(dialog));
        QCOMPARE(modals.seen().last().text, QString("Удалить все записи журнала карт?"));
        QCOMPARE(db.look.getCardLogList().size(), 1);
        QCOMPARE(dialog.table()->rowCount(), 1);
        modals.answer(2);
        dialog.clearButton()->click();
        QVERIFY(settled(dialog));
        QVERIFY(db.look.getCardLogList().isEmpty());
        QCOMPARE(dialog.table()->rowCount(), 0);
    }

    // The store's answer to emptying the log may come while a step of the controller lets
    // events through; the refusal it tells opens after the step, and the refreshes go on
    // while the operator reads it.
    void aRefusalAnsweredInsideARefreshIsToldOutsideIt()
    {
        FakeUserExStore store;
        QVERIFY(store.connectUserDb());
        QVERIFY(store.logCardNumber("AA11", WemClock::now(), QString()));
        UserExCardLogDlg dialog;
        dialog.setServices(&store, nullptr);
        QVERIFY(settled(dialog));
        store.writesSucceed = false;

        ProcessController controller;
        WindowAnsweredAtARefresh watch(controller);
        QVERIFY(watch.startWorking());
        ModalScript modals;
        modals.answer(VisMessageDialog::ResultYes).answer(watch.window(VisMessageDialog::ResultOk));
        dialog.clearButton()->click();
        // The answer waits in the event loop for the step's state text.
        WindowAnsweredAtARefresh::tick();
        QVERIFY(wemtest::waitUntil([&] { return !dialog.isBusy() && modals.pending() == 0; }));
        QCOMPARE(modals.seen().size(), 2);
        QCOMPARE(modals.seen().at(1).text, QString("База пользователей не приняла изменение: оно не сохранено."));
        QVERIFY(!watch.openedInTick);
        QCOMPARE(watch.refreshesWhileOpen, 3);
        QCOMPARE(dialog.table()->rowCount(), 1);
        controller.stop();
    }
};

WEM_TEST_MAIN(TestUserExCardLogDlg)
#include "tst_userexcardlogdlg.moc"
