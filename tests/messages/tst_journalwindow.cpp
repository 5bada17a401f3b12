// The message journal on a real message database made from our schema files: the
// automatic window on the last 7.5 hours, following the clock, stepping, the period and
// time-point dialogs, the filter row, and the panel component that opens it. Runs
// embedded and, as messages/journalwindow@server, through a Firebird server.

#include "tests/support/captioncheck.h"
#include "tests/support/dialogprobe.h"
#include "tests/support/fakemessagestore.h"
#include "tests/support/fbtestdb.h"
#include "tests/support/modalscript.h"
#include "tests/support/silentserver.h"
#include "tests/support/stallingproxy.h"
#include "tests/support/stallmeter.h"
#include "tests/support/wemtest.h"

#include "core/classregistry.h"
#include "core/wemclock.h"
#include "core/wemfunctions.h"
#include "messages/helpwidget.h"
#include "messages/historyloader.h"
#include "messages/journalwindow.h"
#include "messages/perioddialog.h"
#include "messages/settimedialog.h"
#include "messages/visjournaleditor.h"
#include "providers/db/dpibppdb.h"
#include "providers/db/fbjournalreader.h"
#include "providers/db/fb/exception.h"
#include "providers/db/fb/statement.h"
#include "providers/db/fb/transaction.h"
#include "visual/viseditorsgroup.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTextBrowser>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// The test clock starts here in each case, and the events in journalRows are placed around it. The
// automatic window is 7.5 hours long, so at this moment it runs from 04:30:00 to 12:00:00 on the
// 10th. Moving this time means moving the rows and most expected intervals with it.
const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0, 0));

// A moment in March 2026, the month of the rows and of the clock, so that at(9, 21, 0) is 21:00:00
// on the 9th.
QDateTime at(int day, int h, int m, int s = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(h, m, s));
}

// Executes the statements in one transaction and commits it at the end. The commit matters,
// because the window reads through the provider's own connection and would not see uncommitted
// rows. A failing statement throws, and those before it stay uncommitted with it.
void run(const IBPP::Database &database, const QStringList &sql)
{
    IBPP::Transaction transaction(database);
    transaction.start();
    IBPP::Statement statement(database, transaction);
    for (const QString &text : sql)
        statement.execute(text);
    transaction.commit();
}

// The rows of the database every case reads. The clock stands at 12:00 on the 10th.
const QStringList journalRows = {
    "INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (1, 'Авария', 1)",
    "INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (2, 'Предупреждение', 1)",
    "INSERT INTO MESLIST (IDMSG, NAME, ALARM) VALUES (100000, 'Действия оператора', 0)",
    "INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR) VALUES (1, 1, 'N1.Sost', 'Нория 1')",
    "INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR) VALUES (2, 2, 'N2.Sost', 'Нория ''A'' 50%')",
    "INSERT INTO MESTAGS (IDTAG, IDMSG, TAGNAME, DESCR) VALUES (3, 100000, '#Пульт', '<b>Пульт</b> & Co')",
    "INSERT INTO USERS (IDUSER, NAME) VALUES (1, 'Иванов')",
    "INSERT INTO USERS (IDUSER, NAME) VALUES (2, 'Петров')",
    "INSERT INTO PLACES (ID, NAME) VALUES (1, 'Пульт 1')",
    "INSERT INTO PLACES (ID, NAME) VALUES (2, 'Склад')",
    // A second before the automatic window, with neither user nor place.
    "INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, ACT, CLB, CLF) VALUES (1, '2026-03-10 04:29:59', 1, 1, 'A', 0, 0)",
    "INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, ACT, CLB, CLF, IDUSER, IDPLACE) "
    "VALUES (2, '2026-03-10 04:30:00', 1, 1, 'I', 255, 16777215, 1, 1)",
    "INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, ACT, CLB, CLF, IDUSER, IDPLACE) "
    "VALUES (3, '2026-03-10 08:00:00', 2, 2, 'O', 255, 65280, 2, 2)",
    "INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, DATA, ACT, CLB, CLF, IDUSER, IDPLACE) "
    "VALUES (4, '2026-03-10 11:59:59', 100000, 3, 'Пуск ''линии'' 100% <i>', 'M', 16777215, 0, 1, 2)",
    "INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, ACT, CLB, CLF, IDUSER, IDPLACE) "
    "VALUES (5, '2026-03-10 12:00:00', 1, 1, 'A', 65535, 0, 2, 1)",
    // The day before: the first at the start of the interval one step back, the
    // second a second before it.
    "INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, ACT, CLB, CLF, IDUSER, IDPLACE) "
    "VALUES (6, '2026-03-09 21:00:00', 2, 2, 'A', 0, 0, 1, 1)",
    "INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, ACT, CLB, CLF, IDUSER, IDPLACE) "
    "VALUES (7, '2026-03-09 20:59:59', 2, 2, 'A', 0, 0, 1, 1)",
    // A second in the future.
    "INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, ACT, CLB, CLF, IDUSER, IDPLACE) "
    "VALUES (8, '2026-03-10 12:00:01', 1, 1, 'I', 0, 0, 1, 1)",
};

// Waits (real time, short) until the window's read of its rows has come; the rows are
// read off the GUI thread.
void settle(const JournalWindow &window)
{
    // The result of the wait is dropped on purpose of the signature: after ten seconds without an
    // answer the caller goes on, and its next comparison shows the failure.
    wemtest::waitUntil([&] { return !window.isLoading(); }, 10000);
}

// A journal reader that answers when the test lets it: as a database that does not
// answer until then.
class HeldJournalReader : public JournalReader
{
public:
    // Runs on the loader's worker, so blocking here does not hold the GUI thread. The predicate
    // covers a release that came before the read as well as a spurious wake-up. The rows are
    // filled in even when the answer is a failure, which lets a case check that the window leaves
    // the rows of a failed read out.
    bool read(const WemJournalQuery &, QList<WemJournalRecord> &records) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_released.wait(lock, [this] { return m_free; });
        records = m_rows;
        return m_ok;
    }
    // Sets the answer and opens the gate under the mutex, then wakes the waiting reads after the
    // lock is dropped. It may be called again: a later call replaces the answer for reads that
    // have not returned yet, which is why the rescue and the scope guards can call it without
    // knowing whether the case already did.
    void release(bool ok, const QList<WemJournalRecord> &rows)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ok = ok;
            m_rows = rows;
            m_free = true;
        }
        m_released.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    // Stays true once set. A refresh that was queued behind the held read therefore gets the same
    // answer at once instead of blocking again.
    bool m_free = false;
    bool m_ok = false;
    QList<WemJournalRecord> m_rows;
};

// The event ids in the order the window shows them.
QList<int> shownIds(const JournalWindow &window)
{
    // The rows come from a worker, so they are looked at after the read under way has ended.
    // Without this the list would be the one from before the last click or clock step.
    settle(window);
    QList<int> ids;
    for (const MessageJournalRow &row : window.rows())
        ids << row.id;
    return ids;
}

// One table row as its cell texts joined by "|", in column order: time, place, user, type, object,
// text, status. An empty cell leaves two bars side by side, as in "Нория 1||A" for an event
// without text.
QString tableRow(const JournalWindow &window, int row)
{
    settle(window);
    QStringList cells;
    for (int column = 0; column < window.table()->columnCount(); ++column) {
        const QTableWidgetItem *item = window.table()->item(row, column);
        // A cell without an item is told apart from an item with an empty text, which would
        // otherwise look the same in the joined row.
        cells << (item ? item->text() : QStringLiteral("<none>"));
    }
    return cells.join(QLatin1Char('|'));
}

// The open message boxes as "title|text"; they are closed.
QStringList takeMessageBoxes()
{
    QStringList boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget)) {
            // A box that deletes itself on closing and is already hidden has been dealt with and
            // just waits for its deletion. Counting it would report the same message twice.
            if (box->testAttribute(Qt::WA_DeleteOnClose) && !box->isVisible())
                continue;
            boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            box->hide();
            box->deleteLater();
        }
    }
    // Carries out the deletions posted above now, without waiting for the event loop, so that the
    // next call does not find these boxes among the top-level widgets again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return boxes;
}

// Lets the cases loop over buttons by name and print the name when a check fails. A name other
// than the first three gives the end button, so a misspelt one goes unnoticed here.
QPushButton *toolButton(JournalWindow &window, const char *name)
{
    const QByteArray which(name);
    if (which == "automatic")
        return window.automaticButton();
    if (which == "left")
        return window.leftButton();
    if (which == "right")
        return window.rightButton();
    return window.endButton();
}

// Changes a cell of the single filter row the way an edit by the operator ends. The window reads
// again by itself; callers go through settle() or shownIds() before they look at the result.
void setFilter(JournalWindow &window, int column, const QString &text)
{
    window.filterTable()->item(0, column)->setText(text);
}

} // namespace

// The cases share two databases, one opened provider and one direct connection, all made once in
// initTestCase(), while each builds its own window. Data goes in through the direct connection and
// comes back through the provider and the window's worker read, so a case changes something, waits
// for the read and then compares ids or cells. The rows are shared too: a case that adds one has
// to remove it. Cases on the loading and layout behaviour use a fake store instead, where the
// answer or its absence is under the test's control.
class TstJournalWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<FbTestDb> messages;
    // The provider is given a tag archive beside the message database. The journal cases put no
    // rows into it.
    std::unique_ptr<FbTestDb> tags;
    // Opened once for the whole run, since attaching takes real time; the windows get it as their
    // message store.
    std::unique_ptr<DpIBPPDB> provider;
    // A second connection to the message database, used to write rows past the provider.
    IBPP::Database own;

private slots:
    void initTestCase()
    {
        WEM_FB_INIT_TEST_CASE();
        registerComponentClasses();
        messages = std::make_unique<FbTestDb>(QStringList{FbTestDb::messagesSchema()}, QStringLiteral("messages.fdb"));
        tags = std::make_unique<FbTestDb>(QStringList{FbTestDb::tagArchiveSchema()}, QStringLiteral("tags.fdb"));
        QVERIFY2(messages->isValid(), qPrintable(messages->errorText()));
        QVERIFY2(tags->isValid(), qPrintable(tags->errorText()));
        // IBPP reports errors by exception. Caught here, the database's own message becomes the
        // failure text of the set-up.
        try {
            own = messages->database();
            own.connect();
            run(own, journalRows);
        } catch (const IBPP::Exception &e) {
            QFAIL(e.what());
        }
        provider = std::make_unique<DpIBPPDB>();
        provider->setHost(messages->host());
        provider->setDbMessages(messages->path());
        provider->setDbTags(tags->path());
        provider->setDbUserName(messages->user());
        provider->setDbPassword(messages->password());
        // Returns before the attachment stands. The wait that follows ends on success or when the
        // provider goes offline, so a refused attachment fails at once with its fault text instead
        // of using up the whole minute.
        provider->open();
        // Attaching runs on a worker thread; its end arrives as an event.
        QVERIFY(QTest::qWaitFor([&] { return provider->isOpen() || !provider->isOnline(); }, 60000));
        QVERIFY2(provider->isOpen(), qPrintable(provider->faultText() + provider->stateText()));
        // Asked through the interface the window reads by, as an open provider is of no use to the
        // journal unless its message store is active as well.
        QVERIFY(static_cast<IWemMessageStore *>(provider.get())->isActive());
    }

    // Runs even when initTestCase() failed half way, hence the tests for a missing provider and a
    // connection that was never made. The provider is closed and destroyed first, then the direct
    // connection is dropped, and the databases go last with the members.
    void cleanupTestCase()
    {
        if (provider)
            provider->close();
        provider.reset();
        if (!own.isNull() && own.connected())
            own.disconnect();
    }

    // Runs before each case and each data row, so clock steps made by one do not carry over into
    // the next.
    void init() { WemClock::useTestClock(noon); }
    // A case that expects a message box takes it itself. One left over here is an unexpected
    // message and fails the case.
    void cleanup() { QCOMPARE(takeMessageBoxes(), QStringList()); }

    // --- what it shows ---

    void opensOnTheLastHoursNewestFirst()
    {
        // The interval is set by the constructor, before the window is shown: 12:00 less 7:30 is
        // 04:30. Stepping and moving the end are disabled while the clock drives the interval.
        JournalWindow window(provider.get());
        QCOMPARE(window.windowTitle(), QStringLiteral("Журнал"));
        QCOMPARE(window.intervalBegin(), at(10, 4, 30));
        QCOMPARE(window.intervalEnd(), noon);
        QVERIFY(window.isAutomatic());
        QVERIFY(window.automaticButton()->isChecked());
        for (const char *name : {"left", "right", "end"})
            QVERIFY2(!toolButton(window, name)->isEnabled(), name);

        window.show();
        // Both ends belong to the interval: event 5 lies exactly on 12:00:00 and event 2 exactly
        // on 04:30:00. Event 1, a second before the begin, and event 8, a second after the end,
        // are left out.
        QCOMPARE(shownIds(window), (QList<int>{5, 4, 3, 2}));
        QCOMPARE(window.table()->rowCount(), 4);
        QCOMPARE(tableRow(window, 0), QStringLiteral("10.03.26 12:00:00|Пульт 1|Петров|Авария|Нория 1||A"));
        QCOMPARE(tableRow(window, 2), QStringLiteral("10.03.26 08:00:00|Склад|Петров|Предупреждение|Нория 'A' 50%||O"));
        QCOMPARE(tableRow(window, 3), QStringLiteral("10.03.26 04:30:00|Пульт 1|Иванов|Авария|Нория 1||I"));
        QCOMPARE(window.table()->horizontalHeaderItem(6)->text(), QStringLiteral("Статус"));
    }

    void rowsCarryTheirColours()
    {
        JournalWindow window(provider.get());
        window.show();
        // Makes sure that row 2 holds event 3 before its colours are compared. That event has CLB
        // 255 for the background and CLF 65280 for the text, two different values, so swapped
        // colours would show.
        QCOMPARE(shownIds(window).value(2), 3);
        for (int column = 0; column < 7; ++column) {
            const QTableWidgetItem *item = window.table()->item(2, column);
            QCOMPARE(item->background().color(), intToColor(255));
            QCOMPARE(item->foreground().color(), intToColor(65280));
            QVERIFY(item->font().bold());
        }
        QCOMPARE(window.table()->item(2, 0)->textAlignment(), int(Qt::AlignCenter));
    }

    // Event 4 has markup, an ampersand, quotes and a percent sign in its texts. They have to reach
    // the cells character for character, neither rendered as rich text nor taken as a format. The
    // doubled quotes in the INSERT are SQL's way of writing one.
    void databaseTextsShowAsWritten()
    {
        JournalWindow window(provider.get());
        window.show();
        QCOMPARE(shownIds(window).value(1), 4);
        QCOMPARE(window.table()->item(1, 4)->text(), QStringLiteral("<b>Пульт</b> & Co"));
        QCOMPARE(window.table()->item(1, 5)->text(), QStringLiteral("Пуск 'линии' 100% <i>"));
        QCOMPARE(window.table()->item(1, 3)->text(), QStringLiteral("Действия оператора"));
    }

    void followsTheClockEveryFourSeconds()
    {
        JournalWindow window(provider.get());
        window.show();
        QCOMPARE(shownIds(window), (QList<int>{5, 4, 3, 2}));
        // One millisecond short of the period nothing may move; the next millisecond completes
        // 4000 and brings the refresh.
        WemClock::advance(3999);
        QCOMPARE(window.intervalEnd(), noon);
        QCOMPARE(shownIds(window), (QList<int>{5, 4, 3, 2}));
        WemClock::advance(1);
        QCOMPARE(window.intervalBegin(), at(10, 4, 30, 4));
        QCOMPARE(window.intervalEnd(), at(10, 12, 0, 4));
        // The interval is now 04:30:04 to 12:00:04. Event 2 at 04:30:00 has dropped out at the old
        // end and event 8 at 12:00:01 has come in at the new one, so the refresh moves both ends
        // and reads again.
        QCOMPARE(shownIds(window), (QList<int>{8, 5, 4, 3}));
        WemClock::advance(4000);
        QCOMPARE(window.intervalEnd(), at(10, 12, 0, 8));
    }

    void aStoreGoneWhileTheWindowIsOpenIsAskedNoMore()
    {
        // The project, and its message store with it, is stopped under the open journal;
        // the journal's clock goes on.
        auto *store = new FakeMessageStore;
        JournalWindow window(store);
        window.show();
        delete store;
        // Fires the refresh after the store is gone. The window has to notice the deletion by
        // itself, since nothing here tells it, and is left with an empty table.
        WemClock::advance(4000);
        QCOMPARE(window.table()->rowCount(), 0);
    }

    // The database does not answer the window's read: the screen waits for nothing, the
    // window says it is loading and then that the database does not answer, keeping the
    // rows it shows; when the answer comes late it shows the rows, when the read failed it
    // says so.
    void aDatabaseThatDoesNotAnswerLeavesTheScreenFreeAndSaysSo_data()
    {
        QTest::addColumn<bool>("readWorks");
        QTest::newRow("answers late") << true;
        QTest::newRow("read fails") << false;
    }
    // Takes the window through loading, no answer and the late end of the same wait. The reader
    // blocks until released, so the first two states last as long as the test needs them.
    void aDatabaseThatDoesNotAnswerLeavesTheScreenFreeAndSaysSo()
    {
        QFETCH(bool, readWorks);
        FakeMessageStore store;
        auto reader = std::make_shared<HeldJournalReader>();
        store.reader = reader;
        // However the case ends, the worker is let go.
        const std::shared_ptr<void> releaseAtEnd(nullptr, [reader](void *) { reader->release(false, {}); });
        // Lets the held read fail if the GUI thread stalls. A window that waited on the database
        // would then come back and fail the checks instead of blocking the run.
        const auto rescue = [reader] { reader->release(false, {}); };
        // The window is built and shown under the rescue too, lest one that waited on the
        // read hang the test, but only what follows is measured: building and showing a
        // window holds a loaded machine's GUI thread for a second by itself, no wait on
        // the database. A window that waited on the read there stands only once the
        // rescue has failed the read, and then says so rather than that it loads.
        std::unique_ptr<JournalWindow> shown;
        StallMeter::longestStallOf(
            [&] {
                shown = std::make_unique<JournalWindow>(&store);
                shown->show();
            },
            rescue);
        JournalWindow &window = *shown;
        // Keeps the event loop turning for 100 ms while the read is still held. A window that
        // waits on the database in the GUI thread shows up here as one long stall.
        const qint64 stall = StallMeter::longestStallOf([] { QTest::qWait(100); }, rescue);
        QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
        QVERIFY(window.isLoading());
        QCOMPARE(window.stateText(), JournalWindow::loadingText());
        // The store records the queries it is asked directly. None is expected, because the window
        // must take the reader the store offers and leave the GUI-thread way alone.
        QVERIFY(store.journalQueries.isEmpty());

        // Passing the answer time on the test clock also fires any refresh due within it. These
        // must not start the wait anew, or the window would go on saying that it loads.
        WemClock::advance(HistoryLoader::answerTimeoutMs);
        QCOMPARE(window.stateText(), JournalWindow::noAnswerText());
        QVERIFY(window.isVisible());

        WemJournalRecord row;
        row.id = 42;
        row.ruleName = QStringLiteral("Авария");
        // The row is handed over in both data rows. When the read is reported as failed the window
        // must show the failure and no rows, even though one came along.
        reader->release(readWorks, {row});
        settle(window);
        QCOMPARE(window.stateText(), readWorks ? QString() : JournalWindow::failedText());
        QCOMPARE(shownIds(window), readWorks ? QList<int>{42} : QList<int>());
    }

    // The message server is silent while the window follows the clock: the refreshes come
    // every four seconds and none of them gets an answer. The window says within the
    // answer time that the database does not answer and goes on saying so at every
    // refresh after; the screen waits for nothing meanwhile.
    void aSilentServerIsSaidWithinTheAnswerTime_data()
    {
        QTest::addColumn<bool>("afterAttach");
        QTest::newRow("silent server") << false;
        QTest::newRow("falls silent after the attach") << true;
    }
    // The two data rows differ in where the silence begins: a server that does not answer the
    // connection at all, or a working attachment through a proxy that then stops passing data on.
    // In both, the texts are noted second by second on the test clock and compared with a list
    // built from the two periods.
    void aSilentServerIsSaidWithinTheAnswerTime()
    {
        QFETCH(bool, afterAttach);
        if (afterAttach && !FbTestDb::serverRun())
            QSKIP("only through a Firebird server");
        // The reads hang on these until they go: the server at the test's end, or the
        // rescue should the screen wait on them.
        auto silent = std::make_unique<SilentServer>();
        QVERIFY(silent->isListening());
        std::unique_ptr<StallingProxy> proxy;
        std::unique_ptr<DpIBPPDB> station;
        FakeMessageStore fake;
        IWemMessageStore *store = &fake;
        if (afterAttach) {
            // The host is written as name/port, and section 1 after the slash is the port:
            // "name/3050" gives 3050. The proxy needs the number to pass the traffic on to the
            // real server.
            proxy = std::make_unique<StallingProxy>(quint16(messages->host().section(QLatin1Char('/'), 1).toUInt()));
            QVERIFY(proxy->isListening());
            station = std::make_unique<DpIBPPDB>();
            station->setHost(proxy->firebirdHost());
            station->setDbMessages(messages->path());
            station->setDbTags(tags->path());
            station->setDbUserName(messages->user());
            station->setDbPassword(messages->password());
            station->open();
            QVERIFY(QTest::qWaitFor([&] { return station->isOpen() || !station->isOnline(); }, 60000));
            QVERIFY2(station->isOpen(), qPrintable(station->faultText()));
            // Stalled after the provider has opened, since an attachment needs the answers of the
            // server. From here on its reads go out and get nothing back.
            proxy->stall();
            store = station.get();
        } else {
            // Points the reader straight at the silent server's port, so the connection attempt
            // made by the read is already what hangs.
            fake.reader = std::make_shared<FbJournalReader>(QStringLiteral("127.0.0.1/%1").arg(silent->port()),
                                                            QStringLiteral("silent.fdb"), messages->user(),
                                                            messages->password(), QStringLiteral("WIN1251"), true,
                                                            QStringLiteral("journal"));
        }
        QStringList said;
        {
            JournalWindow window(store);
            const qint64 stall = StallMeter::longestStallOf(
                [&] {
                    window.show();
                    // Steps the clock by a second over three answer times and lets queued results
                    // in after each step. A text is noted at each refresh and at the answer time
                    // itself; a moment that is both gives one entry. At 0 the clock is not moved,
                    // so the first entry is the text right after showing.
                    for (int ms = 0; ms <= 3 * HistoryLoader::answerTimeoutMs; ms += 1000) {
                        if (ms > 0)
                            WemClock::advance(1000);
                        QCoreApplication::processEvents();
                        if (ms % JournalWindow::automaticPeriodMs == 0 || ms == HistoryLoader::answerTimeoutMs)
                            said << QStringLiteral("%1 s: %2").arg(ms / 1000).arg(window.stateText());
                    }
                },
                [&] {
                    // Dropping both peers breaks the connections, which ends the reads that hang
                    // on them and frees a GUI thread that waited.
                    silent.reset();
                    proxy.reset();
                });
            QVERIFY2(stall < StallMeter::silentPeerBoundMs, qPrintable(QString::number(stall)));
            QVERIFY(window.isVisible());
            QVERIFY(window.isLoading());
        }
        // Walks the same moments with the same condition as the loop above, so the two lists have
        // equal length. Before the answer time the text is the loading one; from that moment on,
        // included, it is the one for no answer, with no return to loading at a later refresh.
        QStringList expected;
        for (int ms = 0; ms <= 3 * HistoryLoader::answerTimeoutMs; ms += 1000) {
            if (ms % JournalWindow::automaticPeriodMs == 0 || ms == HistoryLoader::answerTimeoutMs)
                expected << QStringLiteral("%1 s: %2")
                                .arg(ms / 1000)
                                .arg(ms < HistoryLoader::answerTimeoutMs ? JournalWindow::loadingText()
                                                                         : JournalWindow::noAnswerText());
        }
        QCOMPARE(said, expected);
    }

    // --- stepping and the dialogs ---

    void stepsByItsLengthWhenAutomaticIsOff()
    {
        JournalWindow window(provider.get());
        window.show();
        window.automaticButton()->click();
        QVERIFY(!window.isAutomatic());
        QVERIFY(!window.automaticButton()->isChecked());
        for (const char *name : {"left", "right", "end"})
            QVERIFY2(toolButton(window, name)->isEnabled(), name);
        // Two whole periods pass with automatic off, and the interval stays where it was.
        WemClock::advance(8000);
        QCOMPARE(window.intervalEnd(), noon);

        // A step moves both ends by the length of the interval: 04:30 less 7:30 is 21:00 the day
        // before, and the old begin becomes the new end. Event 2 on the shared edge 04:30:00 is
        // shown in both intervals, and event 6 at exactly 21:00:00 is in while event 7 a second
        // earlier is not.
        window.leftButton()->click();
        QCOMPARE(window.intervalBegin(), at(9, 21, 0));
        QCOMPARE(window.intervalEnd(), at(10, 4, 30));
        QCOMPARE(shownIds(window), (QList<int>{2, 1, 6}));
        // Event 1 has neither user nor place. It must still be listed, with those cells empty,
        // rather than be lost for want of a matching name.
        QCOMPARE(tableRow(window, 1), QStringLiteral("10.03.26 04:29:59|||Авария|Нория 1||A"));

        // The first click goes back to 04:30 to 12:00, the second on to 12:00 to 19:30. The
        // interval may reach past the clock: event 8 lies a second in the future and is shown.
        window.rightButton()->click();
        window.rightButton()->click();
        QCOMPARE(window.intervalBegin(), noon);
        QCOMPARE(window.intervalEnd(), at(10, 19, 30));
        QCOMPARE(shownIds(window), (QList<int>{8, 5}));
    }

    void automaticAgainTakesTheLastHours()
    {
        JournalWindow window(provider.get());
        window.show();
        window.automaticButton()->click();
        // An interval of 24 hours, longer than the automatic one. Event 4 at 11:59:59 lies after
        // its end and is missing from the list.
        window.applyInterval(at(9, 11, 0), at(10, 11, 0));
        QCOMPARE(shownIds(window), (QList<int>{3, 2, 1, 6, 7}));
        WemClock::advance(60000);
        // Switching back drops the chosen interval and its length and starts from the present
        // clock: 12:01 less 7:30 is 04:31. It does so at the click and not at the first refresh,
        // which comes four seconds later.
        window.automaticButton()->click();
        QVERIFY(window.isAutomatic());
        QCOMPARE(window.intervalBegin(), at(10, 4, 31));
        QCOMPARE(window.intervalEnd(), at(10, 12, 1));
        for (const char *name : {"left", "right", "end"})
            QVERIFY2(!toolButton(window, name)->isEnabled(), name);
        WemClock::advance(4000);
        QCOMPARE(window.intervalEnd(), at(10, 12, 1, 4));
        QCOMPARE(shownIds(window), (QList<int>{8, 5, 4, 3}));
    }

    void periodDialogInBothModes_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QDateTime>("begin");
        QTest::addColumn<QDateTime>("end");
        // Both rows add one day to a length of 7:30, which makes 31:30. With the end fixed at
        // 12:00 on the 10th the begin goes to 04:30 on the 9th; with the begin fixed at 04:30 on
        // the 10th the end goes to 12:00 on the 11th.
        QTest::newRow("automatic: the end stays") << true << 1 << at(9, 4, 30) << noon;
        QTest::newRow("manual: the begin stays") << false << 0 << at(10, 4, 30) << at(11, 12, 0);
    }
    void periodDialogInBothModes()
    {
        QFETCH(bool, automatic);
        QFETCH(int, mode);
        QFETCH(QDateTime, begin);
        QFETCH(QDateTime, end);
        JournalWindow window(provider.get());
        window.show();
        if (!automatic)
            window.automaticButton()->click();
        ModalScript modals;
        // Called while the dialog is open within the click on the interval button, so this is the
        // place to check its starting values and change them. The returned code is the dialog's
        // result.
        modals.answer([&](QDialog *dialog) {
            auto *period = qobject_cast<PeriodDialog *>(dialog);
            if (!period)
                return int(QDialog::Rejected);
            // QCOMPARE returns without a value when it fails, which does not compile in a function
            // that returns int. The inner lambda gives it a void function to leave; a failure is
            // still recorded for the case.
            [&] {
                QCOMPARE(period->mode(), mode);
                QVERIFY(!period->parent());
                QCOMPARE(period->endEdit()->isEnabled(), !automatic);
                QCOMPARE(period->beginDateTime(), at(10, 4, 30));
                QCOMPARE(period->endDateTime(), noon);
                QCOMPARE(period->dayCount()->value(), 0);
                QCOMPARE(period->durationTime()->time(), QTime(7, 30));
            }();
            period->dayCount()->setValue(1);
            return int(QDialog::Accepted);
        });
        window.intervalButton()->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(modals.seen().first().className, QStringLiteral("PeriodDialog"));
        QCOMPARE(window.intervalBegin(), begin);
        QCOMPARE(window.intervalEnd(), end);
        // From 04:30 on the 9th to noon on the 10th lie seven events, all but event 8. From 04:30
        // on the 10th to noon on the 11th lie five: 8, 5, 4, 3 and 2.
        QCOMPARE(shownIds(window).size(), automatic ? 7 : 5);
    }

    void cancelledDialogsQueryTheSameInterval_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("period") << "interval";
        QTest::newRow("position") << "end";
    }
    void cancelledDialogsQueryTheSameInterval()
    {
        QFETCH(QString, button);
        JournalWindow window(provider.get());
        window.show();
        window.automaticButton()->click();
        QCOMPARE(shownIds(window), (QList<int>{5, 4, 3, 2}));
        // Event 9 is added after the window has read its rows and with automatic off. It can
        // appear only if the cancelled dialog is followed by a new read of the same interval.
        run(own, {"INSERT INTO MESSAGES (IDM, DT, IDMSG, IDTAG, ACT, CLB, CLF) "
                  "VALUES (9, '2026-03-10 10:00:00', 1, 1, 'A', 0, 0)"});
        ModalScript modals;
        modals.answer(QDialog::Rejected);
        (button == "interval" ? window.intervalButton() : window.endButton())->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(window.intervalBegin(), at(10, 4, 30));
        QCOMPARE(window.intervalEnd(), noon);
        // The ids are kept and the event is deleted before they are compared, because a failing
        // QCOMPARE leaves the function and would leave event 9 behind for the later cases. At
        // 10:00 it belongs between event 4 at 11:59:59 and event 3 at 08:00.
        const QList<int> shown = shownIds(window);
        run(own, {"DELETE FROM MESSAGES WHERE IDM = 9"});
        QCOMPARE(shown, (QList<int>{5, 4, 9, 3, 2}));
    }

    void nonPositiveIntervalIsRefused_data()
    {
        QTest::addColumn<QDateTime>("begin");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("empty") << noon << noon;
        QTest::newRow("reversed") << noon << at(10, 8, 0);
        QTest::newRow("invalid") << QDateTime() << noon;
    }
    // Gives the window the bad intervals directly, without a dialog. An invalid begin is refused
    // with the same message as an empty or reversed interval, and the interval and rows in force
    // stay as they were.
    void nonPositiveIntervalIsRefused()
    {
        QFETCH(QDateTime, begin);
        QFETCH(QDateTime, end);
        JournalWindow window(provider.get());
        window.show();
        window.automaticButton()->click();
        window.applyInterval(begin, end);
        QCOMPARE(takeMessageBoxes(), QStringList{QStringLiteral("JournalWindow|Интервал должен быть положительным.")});
        QCOMPARE(window.intervalBegin(), at(10, 4, 30));
        QCOMPARE(window.intervalEnd(), noon);
        QCOMPARE(shownIds(window), (QList<int>{5, 4, 3, 2}));
    }

    void emptyIntervalFromTheDialogIsRefused()
    {
        JournalWindow window(provider.get());
        window.show();
        window.automaticButton()->click();
        ModalScript modals;
        // Zero days and a duration of 00:00 make begin and end equal. The dialog is accepted with
        // that, so the refusal has to come from the window.
        modals.answer([](QDialog *dialog) {
            auto *period = qobject_cast<PeriodDialog *>(dialog);
            if (period) {
                period->dayCount()->setValue(0);
                period->durationTime()->setTime(QTime(0, 0));
            }
            return int(QDialog::Accepted);
        });
        window.intervalButton()->click();
        QCOMPARE(takeMessageBoxes(), QStringList{QStringLiteral("JournalWindow|Интервал должен быть положительным.")});
        QCOMPARE(window.intervalBegin(), at(10, 4, 30));
        QCOMPARE(window.intervalEnd(), noon);
        QCOMPARE(shownIds(window), (QList<int>{5, 4, 3, 2}));
    }

    void endButtonMovesTheInterval()
    {
        JournalWindow window(provider.get());
        window.show();
        window.automaticButton()->click();
        ModalScript modals;
        modals.answer([](QDialog *dialog) {
            auto *time = qobject_cast<SetTimeDialog *>(dialog);
            if (!time)
                return int(QDialog::Rejected);
            [&] { QCOMPARE(time->dateTime(), noon); }();
            // Only the end is chosen; the length of 7:30 is kept, so the begin becomes 22:30 on
            // the 9th. Events 2 and 1 lie inside, event 6 at 21:00 before it and event 3 at 08:00
            // after it.
            time->setDateTime(at(10, 6, 0));
            return int(QDialog::Accepted);
        });
        window.endButton()->click();
        QCOMPARE(modals.seen().size(), 1);
        QCOMPARE(window.intervalBegin(), at(9, 22, 30));
        QCOMPARE(window.intervalEnd(), at(10, 6, 0));
        QCOMPARE(shownIds(window), (QList<int>{2, 1}));
    }

    // --- filters ---

    void filters_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("ids");
        // The columns are numbered as in the table: 1 place, 2 user, 3 type, 4 object, 5 text. The
        // ids are what remains of 5, 4, 3, 2, newest first. This row needs a comparison that
        // ignores case for Cyrillic letters too.
        QTest::newRow("type, other case") << 3 << "авария" << QList<int>{5, 2};
        QTest::newRow("type, blanks around") << 3 << "  Предупр  " << QList<int>{3};
        QTest::newRow("object with a quote") << 4 << "'A'" << QList<int>{3};
        QTest::newRow("object with a percent") << 4 << "50%" << QList<int>{3};
        // As a wildcard the sign would match all four events. Taken literally it finds the one
        // whose object contains it, event 3; the percent sign of event 4 is in its text, another
        // column.
        QTest::newRow("a lone percent is no wildcard") << 4 << "%" << QList<int>{3};
        QTest::newRow("an underscore is no wildcard") << 4 << "_" << QList<int>{};
        QTest::newRow("object markup as text") << 4 << "<b>" << QList<int>{4};
        QTest::newRow("text with quotes") << 5 << "'линии'" << QList<int>{4};
        // Finds the "1" of "100%" in event 4. The other events in the interval have no text, and a
        // filter on this column leaves them out.
        QTest::newRow("text of alarms is empty") << 5 << "1" << QList<int>{4};
        QTest::newRow("user") << 2 << "ПЕТРОВ" << QList<int>{5, 3};
        QTest::newRow("place") << 1 << "склад" << QList<int>{4, 3};
        // The quote and the words after it are looked for as text in the place names, where they
        // do not occur. Were they to become part of the statement, rows would come back or the
        // read would fail.
        QTest::newRow("statement text") << 1 << "' OR 1=1 --" << QList<int>{};
        // Blanks around a filter are cut off, so one of blanks alone counts as no filter and does
        // not look for spaces.
        QTest::newRow("only blanks") << 4 << "   " << QList<int>{5, 4, 3, 2};
    }
    void filters()
    {
        QFETCH(int, column);
        QFETCH(QString, filter);
        QFETCH(QList<int>, ids);
        JournalWindow window(provider.get());
        window.show();
        setFilter(window, column, filter);
        QCOMPARE(shownIds(window), ids);
        QCOMPARE(window.table()->rowCount(), ids.size());
        // Clearing the cell must read again and bring back the full list, not just filter the rows
        // already shown.
        setFilter(window, column, QString());
        QCOMPARE(shownIds(window), (QList<int>{5, 4, 3, 2}));
    }

    // Filters in several cells must all hold. The place leaves events 5 and 2, and the user then
    // leaves 2. After the clock step that event is older than the begin at 04:30:04, while event
    // 8, with the same place and user, has come into the interval.
    void filtersCombine()
    {
        JournalWindow window(provider.get());
        window.show();
        setFilter(window, 1, QStringLiteral("Пульт"));
        QCOMPARE(shownIds(window), (QList<int>{5, 2}));
        setFilter(window, 2, QStringLiteral("Иванов"));
        QCOMPARE(shownIds(window), (QList<int>{2}));
        // The filters stay with the clock.
        WemClock::advance(4000);
        QCOMPARE(shownIds(window), (QList<int>{8}));
    }

    void filterCellsReachTheStoreInOrder()
    {
        FakeMessageStore store;
        JournalWindow window(&store);
        window.show();
        settle(window);
        QCOMPARE(store.journalQueries.size(), 1);
        const QStringList texts{"место", " пользователь ", "тип", "объект", "текст"};
        // Fills the cells one at a time and waits for each read. Without the wait a newer read
        // could replace one not yet started, and the count of one first query plus five edits
        // would not hold.
        for (int column = 1; column <= 5; ++column) {
            setFilter(window, column, texts.at(column - 1));
            settle(window);
        }
        QCOMPARE(store.journalQueries.size(), 6);
        // The last query carries all five filters. Each cell got a different word, so two swapped
        // columns would show, and the blanks around the user's word must be gone.
        const FakeMessageStore::JournalQuery &query = store.journalQueries.last();
        QCOMPARE(query.from, at(10, 4, 30));
        QCOMPARE(query.to, noon);
        QCOMPARE(query.ruleFilter, QStringLiteral("тип"));
        QCOMPARE(query.descriptionFilter, QStringLiteral("объект"));
        QCOMPARE(query.dataFilter, QStringLiteral("текст"));
        QCOMPARE(query.userFilter, QStringLiteral("пользователь"));
        QCOMPARE(query.placeFilter, QStringLiteral("место"));
    }

    void filterRowCaptionIsFixed()
    {
        FakeMessageStore store;
        JournalWindow window(&store);
        QTableWidget *filters = window.filterTable();
        QCOMPARE(filters->rowCount(), 1);
        QCOMPARE(filters->columnCount(), 7);
        QCOMPARE(filters->item(0, 0)->text(), QStringLiteral("Фильтр: "));
        // Enabled and nothing else: the caption cell and the cell over the status can be neither
        // selected nor edited. The five between them can be edited but not selected.
        QCOMPARE(filters->item(0, 0)->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
        QCOMPARE(filters->item(0, 6)->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
        for (int column = 1; column <= 5; ++column)
            QCOMPARE(filters->item(0, column)->flags(), Qt::ItemIsEnabled | Qt::ItemIsEditable);
        // The filter cells stand over their columns; the status cell also covers the
        // journal's scroll bar.
        QHeaderView *header = window.table()->horizontalHeader();
        QVERIFY(header->sectionSize(6) >= 50);
        QVERIFY(header->sectionSize(1) >= 120);
        // The 16 pixels make up for the scroll bar, which the journal has and the filter row
        // lacks. Without them the two tables would differ in total width and their columns could
        // drift apart.
        QCOMPARE(filters->horizontalHeader()->sectionSize(6), header->sectionSize(6) + 16);
        for (int column = 0; column < 3; ++column)
            QCOMPARE(filters->horizontalHeader()->sectionSize(column), header->sectionSize(column));
    }

    // Each heading, in the bold font the journal gives them, is whole at the window's
    // default size.
    void headingsAreWholeAtTheDefaultSize()
    {
        FakeMessageStore store;
        JournalWindow window(&store);
        window.show();
        settle(window);
        QVERIFY(window.width() <= 1280 && window.height() <= 1024);
        QHeaderView *header = window.table()->horizontalHeader();
        // The bold font is confirmed before the measuring, as the same headings in a regular font
        // generally need less room and would prove less.
        QVERIFY(header->font().bold());
        const QStringList cut = wemtest::clippedHeadings(header);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The state line speaks while the window is open (loading, a silent server, a failed
    // read): the window keeps its width, "Закрыть" stays in it, and at the default size the
    // text shows whole, wrapped if it must. The narrowest row is the window as small as its
    // layout lets it be with the line silent, where any text would push it wider.
    void theStateLineDoesNotWidenTheWindow_data()
    {
        QTest::addColumn<bool>("narrowest");
        QTest::newRow("default size") << false;
        QTest::newRow("narrowest") << true;
    }
    void theStateLineDoesNotWidenTheWindow()
    {
        QFETCH(bool, narrowest);
        FakeMessageStore store;
        auto reader = std::make_shared<HeldJournalReader>();
        store.reader = reader;
        // A shared_ptr calls its deleter even for a null pointer, so this works as a scope guard
        // on each way out of the function. It is declared before the window and therefore runs
        // after the window is gone.
        const std::shared_ptr<void> releaseAtEnd(nullptr, [reader](void *) { reader->release(false, {}); });
        JournalWindow window(&store);
        window.move(0, 0);
        window.show();
        if (narrowest)
            window.resize(window.minimumSizeHint().width(), window.height());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Taken once the window is on screen in its final size. The texts that follow are all
        // measured against it.
        const int width = window.width();
        QPushButton *close = nullptr;
        for (QPushButton *button : window.findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Закрыть"))
                close = button;
        }
        QVERIFY(close);
        QLabel *state = nullptr;
        // Checks the window with one text in the state line. A comparison that fails leaves just
        // this lambda, so the remaining states are still tried and reported in the same run.
        const auto check = [&](const QString &text) {
            QCOMPARE(window.stateText(), text);
            QCoreApplication::processEvents();
            // A changed label text normally reaches the layout through a posted event. Activating
            // the layout here makes sure that the sizes read next already belong to the new text.
            window.layout()->activate();
            QCOMPARE(window.width(), width);
            QVERIFY2(window.rect().contains(QRect(close->mapTo(&window, QPoint(0, 0)), close->size())),
                     qPrintable(text));
            // The label has no accessor, so it is found by the text it shows at the first check
            // and kept for the later ones, when that text has changed.
            if (!state) {
                for (QLabel *label : window.findChildren<QLabel *>()) {
                    if (label->text() == text)
                        state = label;
                }
            }
            QVERIFY(state);
            // A wrapped label breaks between words, so the text shows whole if the label is as
            // wide as its longest word and as tall as heightForWidth() asks for that width. The
            // narrowest window is exempt from this and just has to keep its width and the button.
            int widestWord = 0;
            for (const QString &word : text.split(QLatin1Char(' ')))
                widestWord = qMax(widestWord, state->fontMetrics().horizontalAdvance(word));
            if (!narrowest)
                QVERIFY2(state->height() >= state->heightForWidth(state->width()) && state->width() >= widestWord,
                         qPrintable(QStringLiteral("%1: %2x%3").arg(text).arg(state->width()).arg(state->height())));
        };
        check(JournalWindow::loadingText());
        WemClock::advance(HistoryLoader::answerTimeoutMs);
        check(JournalWindow::noAnswerText());
        // Ends the held read as failed, which is the way to the third text. The refreshes of the
        // clock may have queued another read; it gets the same answer.
        reader->release(false, {});
        settle(window);
        check(JournalWindow::failedText());
    }

    // A blank button tells the operator nothing: each shows a picture or a text, and the
    // tool buttons, which show pictures, say in a tooltip what they do.
    void everyButtonShowsAPictureOrAText()
    {
        FakeMessageStore store;
        JournalWindow window(&store);
        const QList<QPushButton *> buttons = window.findChildren<QPushButton *>();
        // The seven tool buttons listed below together with "Закрыть" and "Справка" make nine. The
        // bound keeps the checks from passing on an empty or partial list.
        QVERIFY(buttons.size() >= 9);
        const QStringList blank = wemtest::blankButtons(&window);
        QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QStringLiteral("; "))));
        for (QPushButton *button : buttons) {
            if (button->text().isEmpty())
                QVERIFY2(!button->toolTip().isEmpty(), "a picture button without a tooltip");
        }
        const QList<QPushButton *> tools{window.automaticButton(), window.refreshButton(), window.printButton(),
                                         window.leftButton(),      window.rightButton(),   window.intervalButton(),
                                         window.endButton()};
        // A set drops duplicates, so equal sizes mean that no two tool buttons share a tooltip.
        QSet<QString> tips;
        for (QPushButton *button : tools)
            tips.insert(button->toolTip());
        QCOMPARE(tips.size(), tools.size());
        // WEM_SCREENSHOT_DIR=/tmp keeps a picture of the window to look at.
        const QString shots = qEnvironmentVariable("WEM_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            window.grab().save(QDir(shots).filePath(QStringLiteral("journal.png")));
    }

    // --- closing, help and the mode check ---

    void closingStopsTheClock()
    {
        FakeMessageStore store;
        JournalWindow window(&store);
        window.show();
        // Gives the store one record and asks for a new read, so that there is a row for the
        // closing to clear. With an empty journal that check would prove nothing.
        store.journal = {WemJournalRecord()};
        window.fillMessageList();
        settle(window);
        QCOMPARE(window.rows().size(), 1);
        dialogprobe::button(&window, QStringLiteral("Закрыть"))->click();
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QVERIFY(!window.isAutomatic());
        QVERIFY(window.rows().isEmpty());
        // The count is taken after closing, and then two refresh periods pass. An unchanged count
        // and end show that the timer has stopped, not merely that the window is hidden.
        const int queries = store.journalQueries.size();
        WemClock::advance(8000);
        QCOMPARE(store.journalQueries.size(), queries);
        QCOMPARE(window.intervalEnd(), noon);
    }

    // The station has no help pages beside it: the window names the page it did not find.
    void helpOpensTheJournalPage()
    {
        // An empty directory with "run" as the current one below it. The page is looked for beside
        // the current directory, under the parent, so this makes sure that no help pages are found
        // wherever the tests are started.
        const QString root = wemtest::workDir() + QStringLiteral("/nohelp");
        QVERIFY(QDir(root).mkpath(QStringLiteral("run")));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(root + QStringLiteral("/run")));
        // The current directory belongs to the whole process and is restored on leaving the
        // function, including by a failed check. Later cases would otherwise run in the wrong
        // place.
        const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
        FakeMessageStore store;
        JournalWindow window(&store);
        window.show();
        dialogprobe::button(&window, QStringLiteral("Справка"))->click();
        const QList<HelpWidget *> help = window.findChildren<HelpWidget *>();
        QCOMPARE(help.size(), 1);
        QVERIFY(help.first()->browser()->source().toString().endsWith(QStringLiteral("Help_WEM/MesView.htm")));
        QCOMPARE(help.first()->size(), QSize(700, 400));
        QCOMPARE(help.first()->windowTitle(), QStringLiteral("Справка: MesView.htm"));
        const QString shown = help.first()->browser()->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("Ошибка! Сраница помощи не найдена.")), qPrintable(shown));
        // The window prints the path with links resolved, hence canonicalPath() for the part that
        // exists.
        QVERIFY2(shown.contains(QDir(root).canonicalPath() + QStringLiteral("/Help_WEM/MesView.htm")), qPrintable(shown));
    }

    void modeCheckOnAnUnexpectedCall()
    {
        FakeMessageStore store;
        JournalWindow window(&store);
        // Called without a click, so the timer and the check mark agree where the method expects
        // them to differ. The box ends in "11" when both are on and "00" when both are off. The
        // mode is switched in spite of the message: off after the first call and on again after
        // the second.
        window.AutoUpdMode();
        QCOMPARE(takeMessageBoxes(),
                 QStringList{QStringLiteral("JournalWindow::AutoUpdMode|Kak tak timer i galochka ne sovpadaut!!! 11")});
        QVERIFY(!window.isAutomatic());
        window.AutoUpdMode();
        QCOMPARE(takeMessageBoxes(),
                 QStringList{QStringLiteral("JournalWindow::AutoUpdMode|Kak tak timer i galochka ne sovpadaut!!! 00")});
        QVERIFY(window.isAutomatic());
    }

    // --- the panel component ---

    void panelOpensTheJournal_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("opens");
        QTest::newRow("active store") << "store" << true << false << true;
        QTest::newRow("inactive store") << "store" << false << false << false;
        QTest::newRow("no link") << "" << true << false << false;
        QTest::newRow("no store behind the link") << "group" << true << false << false;
        QTest::newRow("after the stop") << "store" << true << true << false;
        QTest::newRow("store gone") << "gone" << true << false << false;
    }
    // The panel opens the journal if its link leads to a living, active message store and the
    // panel has not been stopped. Each further data row breaks one of these conditions and expects
    // no dialog at all.
    void panelOpensTheJournal()
    {
        QFETCH(QString, link);
        QFETCH(bool, active);
        QFETCH(bool, stopped);
        QFETCH(bool, opens);
        VisEditorsGroup group;
        auto *store = new FakeMessageStore;
        store->active = active;
        auto *panel = new VisJournalEditor;
        QVERIFY(group.addChild(panel));
        if (link == "store" || link == "gone")
            panel->setFirbirdDB(WemLink(store));
        else if (link == "group")
            panel->setFirbirdDB(WemLink(&group));
        panel->start(nullptr);
        if (stopped)
            panel->workStop();
        // Deleted after the panel has been linked and started, so the link has to notice that its
        // target is gone. The null pointer turns the delete at the end into nothing.
        if (link == "gone") {
            delete store;
            store = nullptr;
        }

        ModalScript modals;
        JournalWindow *opened = nullptr;
        // Shows the window and waits for its first read while the dialog is open, so that the
        // store has recorded the query by the time the panel gets its answer.
        modals.answer([&](QDialog *dialog) {
            opened = qobject_cast<JournalWindow *>(dialog);
            if (opened) {
                opened->show();
                settle(*opened);
            }
            return int(QDialog::Rejected);
        });
        panel->ShowJournal();
        QCOMPARE(modals.seen().size(), opens ? 1 : 0);
        if (opens) {
            QVERIFY(opened);
            QVERIFY(!opened->parent());
            QCOMPARE(modals.seen().first().title, QStringLiteral("Журнал"));
            QCOMPARE(store->journalQueries.size(), 1);
            QCOMPARE(store->journalQueries.first().from, at(10, 4, 30));
            QCOMPARE(store->journalQueries.first().to, noon);
            // The window outlives ShowJournal() by a posted deletion, which is why it could still
            // be looked at above. Sending the deferred deletions must destroy it and clear the
            // guard; otherwise a window would pile up with each opening. From here on the plain
            // pointer is dangling.
            QPointer<JournalWindow> guard(opened);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(guard.isNull());
        }
        delete store;
    }

    void panelIsAProjectClass()
    {
        // Creating the component by its class name works because initTestCase() has registered the
        // classes. The property is looked up in exactly this spelling, and the panel accepts a
        // group of visual editors as its parent but not a message store.
        std::unique_ptr<Component> made(createComponent("VisJournalEditor"));
        QVERIFY(qobject_cast<VisJournalEditor *>(made.get()));
        QVERIFY(made->metaObject()->indexOfProperty("firbirdDB") >= 0);
        VisEditorsGroup group;
        QVERIFY(made->canBeChildOf(&group, 0));
        FakeMessageStore other;
        QVERIFY(!made->canBeChildOf(&other, 0));
    }
};

// The moc file is included after this because the Q_OBJECT class is defined in a source file and
// not in a header; without it the meta-object code would be missing at link time.
WEM_TEST_MAIN(TstJournalWindow)
#include "tst_journalwindow.moc"
